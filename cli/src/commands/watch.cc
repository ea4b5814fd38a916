/*
 * Polls the index and prints each model call once as it appears. watch runs one scan pass, then
 * sets a cursor to the timestamp of the newest call already indexed, so earlier history is not
 * printed. Each round waits on `pause`, scans again, reads the newest calls and prints those newer
 * than the cursor, oldest first. A scan error that sqlite::is_transient accepts is reported to
 * `err` once per distinct message, and watching goes on. Any other error ends the watch.
 */
#include "commands/watch.h"

#include <chrono>
#include <cinttypes>
#include <ctime>
#include <thread>

#include "index/reader.h"
#include "base/sqlite.h"
#include "format.h"
#include "output.h"
#include "scan/scanner.h"
#include "scan/writer.h"

namespace lumivore_cli {

using lumivore_core::Result;
using lumivore_core::index::RecentCall;

namespace {

// At most this many rows are read per round, so a burst of more than 50 calls prints only the 50
// newest.
constexpr std::int64_t kNewest = 50;
constexpr auto kPause = std::chrono::seconds(2);

std::string clock_time(std::int64_t ms) {
  std::int64_t secs = ms / 1000;
  // Rounds down for negative times: -1 ms gives -1 s rather than 0, so the clock reads one second
  // earlier.
  if (ms % 1000 < 0) --secs;
  const auto t = static_cast<std::time_t>(secs);
  std::tm tm{};
  if (localtime_r(&t, &tm) == nullptr) return "??:??:??";
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

}  // namespace

// The agent, model and project are padded by characters, so the columns line up. The model is
// clipped to 16 characters and the project to 18, with "…" marking a cut. An agent id longer than
// 6 is kept whole.
std::string call_line(const RecentCall& call) {
  std::string out = clock_time(call.ts);
  out += "  ";
  out += pad_right(call.agent.id(), 6);
  out += ' ';
  out += pad_right(clip_text(call.model, 16), 16);
  out += ' ';
  out += pad_right(clip_text(call.project, 18), 18);
  char numbers[160];
  std::snprintf(numbers, sizeof numbers, " in %8" PRId64 " out %7" PRId64 " cache %9" PRId64 "  $%.4f\n", call.input,
                call.output, call.cache_reads, call.cost);
  out += numbers;
  return out;
}

std::string new_call_lines(std::span<const RecentCall> newest_first, std::int64_t& cursor) {
  std::string out;
  std::size_t fresh = 0;
  while (fresh < newest_first.size() && newest_first[fresh].ts > cursor) ++fresh;
  // Rows come newest first, so the new ones lead; they print oldest first.
  for (std::size_t i = fresh; i-- > 0;) out += call_line(newest_first[i]);
  // The cursor moves only when something was printed, so an empty read keeps it where it was.
  if (fresh > 0) cursor = newest_first[0].ts;
  return out;
}

Result<void> watch(const std::filesystem::path& index_path, std::FILE* out, std::FILE* err,
                   const std::function<bool()>& pause) {
  using lumivore_core::scan::Scanner;
  const lumivore_core::scan::Progress silent = [](std::uint64_t, std::uint64_t) {};
  LV_TRY(Scanner scanner, Scanner::open(index_path));
  // A pass that failed for a reason that may pass (a full disk) is
  // reported once and tried again at the next round.
  std::string failing;
  const auto pass = [&]() -> Result<bool> {
    Result<lumivore_core::scan::ScanStats> stats = scanner.scan(silent);
    if (stats) {
      if (!failing.empty()) std::fputs("watch: indexing again\n", err);
      failing.clear();
      // The result tells whether the pass parsed at least kShrinkJobs logs.
      return stats->parsed >= lumivore_core::scan::kShrinkJobs;
    }
    // A failure that is not transient becomes the result. In the loop, LV_CHECK then ends the
    // watch with it.
    if (!lumivore_core::sqlite::is_transient(stats.error())) return lumivore_core::fail(std::move(stats).error());
    const std::string text = stats.error().to_string();
    if (text != failing) std::fprintf(err, "watch: the scan failed, trying again: %s\n", text.c_str());
    failing = text;
    std::fflush(err);
    return false;
  };
  LV_TRY(const bool large, pass());
  // Memory is handed back only after a large first pass, not after later rounds.
  if (large) scanner.return_memory();
  LV_TRY(lumivore_core::index::Reader db, lumivore_core::index::Reader::open(index_path));
  std::int64_t cursor = 0;
  {
    // If the index has no calls, the cursor stays 0 and every call with a positive timestamp is
    // printed on the first round.
    LV_TRY(const std::vector<RecentCall> newest, db.recent_calls(1));
    if (!newest.empty()) cursor = newest[0].ts;
  }
  while (pause()) {
    LV_CHECK(pass());
    // The newest calls are read even after a failed pass, so calls indexed before the failure
    // still print.
    LV_TRY(const std::vector<RecentCall> newest, db.recent_calls(kNewest));
    const std::string lines = new_call_lines(newest, cursor);
    if (lines.empty()) continue;
    write_out(out, lines);
    std::fflush(out);
  }
  return {};
}

Result<void> watch_command(const Invocation& inv) {
  // The pause always returns true, so only a failing step ends this watch.
  return watch(inv.index_path, stdout, stderr, [] {
    std::this_thread::sleep_for(kPause);
    return true;
  });
}

}  // namespace lumivore_cli
