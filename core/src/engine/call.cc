#include "engine/call.h"

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

#include "base/ai_scratch.h"
#include "base/login_path.h"
#include "base/process.h"
#include "base/redact.h"
#include "base/utf8.h"

namespace lumivore_core::engine {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kPollInterval{50};
constexpr milliseconds kReaderPoll{10};
constexpr milliseconds kReaderGrace{2000};

thread_local Limits current_limits;

// The process groups of the calls' children, for stop_all. An entry lives
// from the start of its child until just before the child is reaped.
struct Registry {
  std::mutex mutex;
  std::vector<pid_t> pids;
};

Registry& registry() {
  static Registry r;
  return r;
}

void register_child(pid_t pid) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  r.pids.push_back(pid);
}

void unregister_child(pid_t pid) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  std::erase(r.pids, pid);
}

int wait_ms(Clock::duration left, milliseconds cap) {
  const auto ms = std::chrono::ceil<milliseconds>(left);
  return static_cast<int>(std::clamp(ms, milliseconds(0), cap).count());
}

}  // namespace

LimitsGuard::~LimitsGuard() { current_limits = std::move(previous_); }

LimitsGuard Limits::set(std::chrono::nanoseconds timeout, std::optional<Cancel> cancel) {
  Limits previous = current_limits;
  current_limits = Limits{timeout, std::move(cancel)};
  return LimitsGuard(std::move(previous));
}

Limits Limits::current() { return current_limits; }

std::string timeout_message(const std::filesystem::path& program, std::chrono::nanoseconds timeout) {
  std::string name = program.filename().string();
  if (name.empty()) name = program.string();
  const auto secs = std::chrono::duration_cast<std::chrono::seconds>(timeout).count();
  const auto minutes = secs / 60 + (secs % 60 != 0 ? 1 : 0);
  return name + " 运行超过 " + std::to_string(minutes) + " 分钟，已停止";
}

const std::string& agent_path() { return shared_search_path(); }

std::optional<std::filesystem::path> find_in_path(std::string_view name, std::string_view search_path) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t colon = search_path.find(':', start);
    const std::string_view entry =
        search_path.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start);
    std::filesystem::path candidate = entry.empty() ? std::filesystem::path(name) : std::filesystem::path(entry) / name;
    std::error_code ec;
    if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    if (colon == std::string_view::npos) return std::nullopt;
    start = colon + 1;
  }
}

std::optional<std::filesystem::path> find_in_path(std::string_view name) { return find_in_path(name, agent_path()); }

Result<std::filesystem::path> scratch_dir() { return ai_scratch::ensure(); }

void stop_all() {
  // Signalled under the lock: an entry is removed before its child is
  // reaped, so every id signalled here still names that call's group.
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  for (pid_t pid : r.pids) ::kill(-pid, SIGKILL);
}

Result<CallOutput> call(const std::filesystem::path& program, std::span<const std::string> args,
                        std::optional<std::string_view> input) {
  const Clock::time_point start = Clock::now();
  const Limits limits = Limits::current();
  LV_TRY(const std::filesystem::path scratch, scratch_dir());

  std::vector<std::string> argv;
  argv.reserve(args.size() + 1);
  argv.push_back(program.string());
  argv.insert(argv.end(), args.begin(), args.end());
  process::Child::Options options;
  options.input = input ? process::Child::Input::Pipe : process::Child::Input::Null;
  options.cwd = scratch;
  options.env = {{"PATH", agent_path()}, {"PWD", scratch.string()}};
  Result<process::Child> spawned = process::Child::spawn(argv, options);
  if (!spawned) return fail(std::move(spawned).error().context("启动 " + program.string() + " 失败"));
  process::Child child = std::move(spawned).value();
  const pid_t pid = child.pid();
  register_child(pid);

  // Kept alive until the pump has written it all.
  const std::string redacted = input ? redact::redact(std::string(*input)) : std::string();
  process::StreamPump pump(child, redacted);
  // A tool that stops reading early does not fail the call; a stream that
  // cannot be read any more is given up.
  // With every stream closed there is nothing to wait on but the child:
  // a growing pause (up to the poll interval) finds a prompt exit quickly.
  milliseconds pause{1};
  const auto serve = [&](int ms) {
    if (pump.done()) {
      std::this_thread::sleep_for(std::min(pause, milliseconds(ms)));
      pause = std::min(pause * 2, kPollInterval);
      return;
    }
    if (!pump.step(ms)) {
      pump.close_input();
      child.stdout_fd().reset();
      child.stderr_fd().reset();
    }
  };

  std::optional<Error> stopped;
  for (;;) {
    Result<bool> ended = child.ended();
    if (!ended) {
      stopped = std::move(ended).error();
      break;
    }
    if (*ended) break;
    const Clock::duration elapsed = Clock::now() - start;
    if (elapsed >= limits.timeout) {
      stopped = Error(timeout_message(program, limits.timeout));
      break;
    }
    if (limits.cancel && limits.cancel->cancelled()) {
      stopped = Error("已取消");
      break;
    }
    serve(wait_ms(limits.timeout - elapsed, kPollInterval));
  }

  // Also after a normal exit: what the tool left running dies with it. The
  // group is signalled while its leader is unreaped, and the entry goes
  // before the reaping, so no id is ever signalled after it was freed.
  child.kill_group(SIGKILL);
  unregister_child(pid);
  Result<process::Status> status = child.wait();
  if (stopped) return fail(std::move(*stopped));

  // The group is dead, so the pipes close now, unless a process that left
  // the group holds them: then take what came within the grace time.
  pump.close_input();
  const Clock::time_point drain_start = Clock::now();
  while (!pump.done()) {
    const Clock::duration left = kReaderGrace - (Clock::now() - drain_start);
    if (left <= Clock::duration::zero()) break;
    serve(wait_ms(left, kReaderPoll));
  }

  CallOutput result;
  result.out = utf8::lossy(pump.out);
  result.err = utf8::lossy(pump.err);
  if (status && status->signal == 0) result.exit_code = status->code;
  result.secs = std::chrono::duration<double>(Clock::now() - start).count();
  return result;
}

}  // namespace lumivore_core::engine
