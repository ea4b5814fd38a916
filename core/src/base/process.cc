/*
 * Starts child processes with posix_spawnp and talks to them over pipes. spawn makes close-on-exec
 * pipes, file actions that put their child ends on descriptors 0 to 2, and attributes that give
 * the child a process group of its own; the Child keeps the pid and the parent's ends. StreamPump
 * polls the open ends, writing pending input and reading output until each is closed, and
 * communicate drives it against a deadline, then waits, killing the group on time-out. A pid_ of
 * -1 marks a child already reaped; otherwise destruction and move-assignment kill and reap it.
 */
#include "base/process.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <thread>
#include <utility>

extern char** environ;

namespace lumivore_core::process {
namespace {

using Clock = std::chrono::steady_clock;

// Turns an errno value into a failed Result carrying the system's text.
Unexpected os_fail(int code) { return fail(os_error_text(code)); }

struct Pipe {
  UniqueFd read;
  UniqueFd write;
};

// Both ends close on exec, so a child started concurrently by another
// thread never inherits them; the dup2 onto 0, 1 and 2 clears the flag.
Result<Pipe> make_pipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return os_fail(errno);
  return Pipe{UniqueFd(fds[0]), UniqueFd(fds[1])};
}

// Owns one of posix_spawn's opaque setting records.
template <class T, int (*Init)(T*), int (*Destroy)(T*)>
class SpawnRecord {
 public:
  SpawnRecord() { Init(&r_); }
  ~SpawnRecord() { Destroy(&r_); }
  // The record lives inside the object and is destroyed once, by its own destructor, so copies are
  // forbidden.
  SpawnRecord(const SpawnRecord&) = delete;
  SpawnRecord& operator=(const SpawnRecord&) = delete;
  T* get() { return &r_; }

 private:
  T r_;
};
using SpawnActions =
    SpawnRecord<posix_spawn_file_actions_t, ::posix_spawn_file_actions_init, ::posix_spawn_file_actions_destroy>;
using SpawnAttr = SpawnRecord<posix_spawnattr_t, ::posix_spawnattr_init, ::posix_spawnattr_destroy>;

// Exit 3 gives {3, 0}; death by SIGTERM gives {-1, SIGTERM}; any other state gives the default
// {-1, 0}.
Status decode(int wait_status) {
  if (WIFEXITED(wait_status)) return Status{WEXITSTATUS(wait_status), 0};
  if (WIFSIGNALED(wait_status)) return Status{-1, WTERMSIG(wait_status)};
  return Status{};
}

// A child that stops reading its input must not end this process: SIGPIPE
// is held back on this thread for the write and a signal it raised is
// consumed, so the write reports EPIPE instead.
ssize_t write_without_sigpipe(int fd, const char* data, std::size_t size) {
  sigset_t pipe_only;
  sigemptyset(&pipe_only);
  sigaddset(&pipe_only, SIGPIPE);
  sigset_t pending;
  sigpending(&pending);
  // A SIGPIPE already pending is not this write's; it is left alone to be delivered once the old
  // mask returns.
  const bool was_pending = sigismember(&pending, SIGPIPE) == 1;
  sigset_t old_mask;
  pthread_sigmask(SIG_BLOCK, &pipe_only, &old_mask);
  const ssize_t written = ::write(fd, data, size);
  // Kept because sigtimedwait and pthread_sigmask may change errno before the caller reads it.
  const int saved = errno;
  if (written < 0 && saved == EPIPE && !was_pending) {
    const timespec zero{};
    // With a zero timeout only a signal already pending is taken, so this consumes the write's
    // SIGPIPE without waiting; EINTR is retried.
    while (sigtimedwait(&pipe_only, nullptr, &zero) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
  errno = saved;
  return written;
}

// Appends what one read gives; closes the descriptor at end of file.
Result<void> drain_once(UniqueFd& fd, std::string& sink) {
  // One read per call, so a busy stream cannot starve the others in StreamPump::step.
  std::array<char, 65536> buf;
  const ssize_t n = ::read(fd.get(), buf.data(), buf.size());
  if (n < 0) {
    // EINTR or EAGAIN means nothing this time; the next step polls again.
    if (errno == EINTR || errno == EAGAIN) return {};
    return os_fail(errno);
  }
  if (n == 0) {
    // Resetting at end of file takes the stream out of later polls and lets StreamPump::done see
    // it closed.
    fd.reset();
  } else {
    sink.append(buf.data(), static_cast<std::size_t>(n));
  }
  return {};
}

// Milliseconds for poll: -1 without a deadline, rounded up so the loop does
// not spin in the last fraction of a millisecond.
int poll_wait_ms(const std::optional<Clock::time_point>& deadline) {
  if (!deadline) return -1;
  const auto left = *deadline - Clock::now();
  // Zero is how communicate learns the deadline has passed.
  if (left <= Clock::duration::zero()) return 0;
  // 2.3 ms left becomes 3, not 2; the cap keeps the value within int.
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return static_cast<int>(std::min<std::int64_t>(ms, 1 << 30));
}

// The inherited environment with `overrides` set over it.
std::vector<std::string> merged_environment(const std::vector<std::pair<std::string, std::string>>& overrides) {
  std::vector<std::string> out;
  for (char** e = environ; e && *e; ++e) {
    const std::string_view entry(*e);
    // The name is the text before the first '='; an entry without one is compared whole.
    const std::string_view name = entry.substr(0, entry.find('='));
    const bool replaced = std::any_of(overrides.begin(), overrides.end(),
                                      [&](const auto& kv) { return kv.first == name; });
    // An entry whose name an override carries is dropped here, so the environment holds only the
    // override's value for it.
    if (!replaced) out.emplace_back(entry);
  }
  for (const auto& [name, value] : overrides) out.push_back(name + "=" + value);
  return out;
}

}  // namespace

Result<Child> Child::spawn(const std::vector<std::string>& argv, Input input) {
  Options options;
  options.input = input;
  return spawn(argv, options);
}

Result<Child> Child::spawn(const std::vector<std::string>& argv, const Options& options) {
  if (argv.empty()) return fail("empty command");
  std::optional<Pipe> in;
  if (options.input == Input::Pipe) {
    LV_TRY(in, make_pipe());
  }
  LV_TRY(Pipe out, make_pipe());
  LV_TRY(Pipe err, make_pipe());

  SpawnActions actions;
  // dup2 onto 0, 1 and 2 clears close-on-exec on the copies, so the child keeps them while every
  // original pipe end closes at exec.
  if (in) {
    ::posix_spawn_file_actions_adddup2(actions.get(), in->read.get(), STDIN_FILENO);
  } else {
    ::posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  ::posix_spawn_file_actions_adddup2(actions.get(), out.write.get(), STDOUT_FILENO);
  ::posix_spawn_file_actions_adddup2(actions.get(), err.write.get(), STDERR_FILENO);
  if (options.cwd) ::posix_spawn_file_actions_addchdir_np(actions.get(), options.cwd->c_str());

  // A group of its own (so a time-out reaches grandchildren too), no
  // blocked signals, and SIGPIPE back to its default in case the host
  // program ignores it.
  SpawnAttr attr;
  sigset_t none;
  sigemptyset(&none);
  // setpgroup 0 below makes the child's pid its group's id, which kill_group relies on; the empty
  // mask starts the child with no blocked signals whatever this thread blocks.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  ::posix_spawnattr_setflags(attr.get(), POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  ::posix_spawnattr_setpgroup(attr.get(), 0);
  ::posix_spawnattr_setsigmask(attr.get(), &none);
  ::posix_spawnattr_setsigdefault(attr.get(), &defaults);

  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  // posix_spawnp takes non-const pointers; the strings of argv outlive the call.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  std::vector<std::string> env_texts;
  std::vector<char*> env_ptrs;
  char** envp = environ;
  if (!options.env.empty()) {
    env_texts = merged_environment(options.env);
    env_ptrs.reserve(env_texts.size() + 1);
    // These pointers point into env_texts, which must stay alive and unchanged until posix_spawnp
    // returns.
    for (std::string& e : env_texts) env_ptrs.push_back(e.data());
    env_ptrs.push_back(nullptr);
    envp = env_ptrs.data();
  }

  pid_t pid = -1;
  const int rc = ::posix_spawnp(&pid, argv[0].c_str(), actions.get(), attr.get(), args.data(), envp);
  // posix_spawnp returns its error number instead of setting errno.
  if (rc != 0) return os_fail(rc);

  Child child;
  child.pid_ = pid;
  if (in) {
    child.in_ = std::move(in->write);
    // Non-blocking, so a write to a full pipe gives EAGAIN and StreamPump can turn to the output
    // pipes.
    const int flags = ::fcntl(child.in_.get(), F_GETFL);
    ::fcntl(child.in_.get(), F_SETFL, flags | O_NONBLOCK);
  }
  // The child's ends left in in, out and err close when those go out of scope, so end of file
  // reaches the parent once the child closes its copies.
  child.out_ = std::move(out.read);
  child.err_ = std::move(err.read);
  return child;
}

// The source's pid becomes -1 so its destructor kills nothing.
Child::Child(Child&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      in_(std::move(other.in_)),
      out_(std::move(other.out_)),
      err_(std::move(other.err_)) {}

Child& Child::operator=(Child&& other) noexcept {
  if (this != &other) {
    // A child this object still holds is killed and reaped before another is taken over.
    reap_now();
    pid_ = std::exchange(other.pid_, -1);
    in_ = std::move(other.in_);
    out_ = std::move(other.out_);
    err_ = std::move(other.err_);
  }
  return *this;
}

Child::~Child() { reap_now(); }

void Child::reap_now() {
  if (pid_ <= 0) return;
  // Killing first keeps the blocking waitpid below from waiting on a running child.
  kill_group(SIGKILL);
  int st = 0;
  while (::waitpid(pid_, &st, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

void Child::kill_group(int sig) {
  // A negative pid signals the whole group whose id is pid_.
  if (pid_ > 0) ::kill(-pid_, sig);
}

Result<Status> Child::wait() {
  if (pid_ <= 0) return fail("no child to wait for");
  int st = 0;
  for (;;) {
    if (::waitpid(pid_, &st, 0) >= 0) break;
    if (errno != EINTR) return os_fail(errno);
  }
  // Once reaped the pid may name another process, so later kill_group calls and the destructor
  // must do nothing.
  pid_ = -1;
  return decode(st);
}

// Polls with a growing pause: a child normally ends right after closing its
// output, so the first short pause usually finds it gone.
Result<std::optional<Status>> Child::wait_until(Clock::time_point deadline) {
  if (pid_ <= 0) return fail("no child to wait for");
  // Pauses run 1, 2, 4 ... up to 50 ms, each cut short at the deadline.
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    int st = 0;
    const pid_t r = ::waitpid(pid_, &st, WNOHANG);
    if (r == pid_) {
      pid_ = -1;
      return std::optional<Status>(decode(st));
    }
    // r is 0 while the child runs; EINTR just goes round again.
    if (r < 0 && errno != EINTR) return os_fail(errno);
    const auto now = Clock::now();
    // An empty optional: the child keeps running and is still owned here.
    if (now >= deadline) return std::optional<Status>();
    std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
}

StreamPump::StreamPump(Child& child, std::string_view input) : child_(child), pending_(input) {
  // Closing at once lets the child see end of file on its input and keeps done from waiting on
  // standard input.
  if (pending_.empty()) child_.stdin_fd().reset();
}

bool StreamPump::done() const { return !child_.stdin_fd() && !child_.stdout_fd() && !child_.stderr_fd(); }

void StreamPump::close_input() {
  child_.stdin_fd().reset();
  pending_ = {};
}

Result<void> StreamPump::step(int wait_ms) {
  UniqueFd& in = child_.stdin_fd();
  UniqueFd& out_fd = child_.stdout_fd();
  UniqueFd& err_fd = child_.stderr_fd();
  std::array<pollfd, 3> fds{};
  std::size_t n = 0;
  // Only open descriptors are polled; the pointer to a slot is kept so its revents can be read
  // after poll.
  const auto add = [&](UniqueFd& fd, short events) -> pollfd* {
    if (!fd) return nullptr;
    fds[n] = pollfd{fd.get(), events, 0};
    return &fds[n++];
  };
  const pollfd* p_in = add(in, POLLOUT);
  const pollfd* p_out = add(out_fd, POLLIN);
  const pollfd* p_err = add(err_fd, POLLIN);
  const int rc = ::poll(fds.data(), n, wait_ms);
  if (rc < 0) {
    if (errno == EINTR) return {};
    return os_fail(errno);
  }
  // Any event, POLLERR or POLLHUP included, leads to a write, whose error then reports it.
  if (p_in && p_in->revents) {
    const ssize_t w = write_without_sigpipe(in.get(), pending_.data(), pending_.size());
    // EAGAIN or EINTR wrote nothing; the same bytes are tried at the next step.
    if (w < 0 && errno != EAGAIN && errno != EINTR) {
      write_error = errno;
      close_input();
    } else {
      // A partial write of 65536 of 100000 bytes leaves 34464 pending.
      if (w > 0) pending_.remove_prefix(static_cast<std::size_t>(w));
      // Closing after the last byte gives the child end of file.
      if (pending_.empty()) in.reset();
    }
  }
  // POLLHUP also leads to a read, which then sees end of file and closes the stream.
  if (p_out && p_out->revents) LV_CHECK(drain_once(out_fd, out));
  if (p_err && p_err->revents) LV_CHECK(drain_once(err_fd, err));
  return {};
}

Result<bool> Child::ended() const {
  if (pid_ <= 0) return fail("no child to wait for");
  for (;;) {
    siginfo_t info{};
    // WNOWAIT leaves the child to be reaped by wait; with WNOHANG a zeroed si_pid means it has not
    // ended.
    if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0) return info.si_pid != 0;
    if (errno != EINTR) return os_fail(errno);
  }
}

Result<Output> communicate(Child& child, std::string_view input, std::optional<std::chrono::milliseconds> timeout) {
  std::optional<Clock::time_point> deadline;
  if (timeout) deadline = Clock::now() + *timeout;

  Output result;
  StreamPump pump(child, input);
  bool timed_out = false;
  while (!pump.done()) {
    const int wait_ms = poll_wait_ms(deadline);
    if (wait_ms == 0) {
      timed_out = true;
      break;
    }
    LV_CHECK(pump.step(wait_ms));
    // Returning here leaves the child running; the caller's Child kills and reaps it when dropped.
    if (pump.write_error != 0) return os_fail(pump.write_error);
  }
  result.out = std::move(pump.out);
  result.err = std::move(pump.err);

  // The streams closed before the deadline, but the child may still run after closing them; it
  // gets only the time that remains.
  if (!timed_out) {
    if (deadline) {
      LV_TRY(std::optional<Status> st, child.wait_until(*deadline));
      if (st) {
        result.status = *st;
      } else {
        timed_out = true;
      }
    } else {
      LV_TRY(result.status, child.wait());
    }
  }
  // SIGKILL cannot be caught, so the blocking wait that follows returns and reports SIGKILL.
  if (timed_out) {
    child.kill_group(SIGKILL);
    LV_TRY(result.status, child.wait());
    result.timed_out = true;
  }
  return result;
}

Result<Output> run(const Command& command) {
  // Any input, even an empty one, gets a pipe, which StreamPump closes at once when the input is
  // empty.
  LV_TRY(Child child, Child::spawn(command.argv, command.input ? Child::Input::Pipe : Child::Input::Null));
  return communicate(child, command.input ? std::string_view(*command.input) : std::string_view(), command.timeout);
}

}  // namespace lumivore_core::process
