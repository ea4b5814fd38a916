#include "scan/scanner.h"

#include <algorithm>
#include <deque>
#include <string_view>

#include "archive/archive.h"
#include "archive/fallback.h"
#include "index/agents_off.h"
#include "index/path.h"
#include "scan/identity.h"
#include "scan/lock.h"
#include "scan/writer.h"
#include "base/memory.h"
#include "base/utf8.h"

namespace lumivore_core::scan {

bool resumes(std::uint64_t size, const index::FileRow& stored) {
  return size > static_cast<std::uint64_t>(stored.size) && size > static_cast<std::uint64_t>(stored.offset);
}

std::optional<Plan> plan_file(std::uint64_t size, const index::FileRow* stored) {
  if (!stored) return Plan{};
  const auto stored_size = static_cast<std::uint64_t>(stored->size);
  const auto offset = static_cast<std::uint64_t>(stored->offset);
  if (size == stored_size) return std::nullopt;
  // A log only grows. One that got shorter was rewritten, and its stored
  // offset points into other content.
  if (size < stored_size) return Plan{};
  if (size == offset) return std::nullopt;
  if (size < offset) return Plan{};
  // Without its state a resumed parse would lose what the earlier lines
  // taught it (a Codex log its session key), so such a file starts over.
  Result<adapters::ParseState> state = adapters::ParseState::from_json(stored->state);
  if (!state) return Plan{};
  return Plan{offset, std::move(state).value()};
}

Result<Scanner> Scanner::open(const std::filesystem::path& index_path) {
  LV_TRY(std::unique_ptr<ParsePool> pool, ParsePool::make());
  std::filesystem::path archive_path = index::sibling(index_path, "archive.db");
  Adapters list = adapters::adapters();
  LV_TRY(index::Writer writer, index::Writer::open(index_path));
  return Scanner(std::move(writer), std::move(list), std::move(archive_path), std::move(pool));
}

namespace {

bool is_off(const std::vector<std::string>& off, model::Agent agent) {
  return std::find(off.begin(), off.end(), agent.id()) != off.end();
}

}  // namespace

// What a pass may parse, in planning order: the files each enabled adapter
// found, then the gone files that only the archive holds.
struct Scanner::Candidates {
  struct Found {
    std::size_t adapter = 0;
    std::vector<adapters::FileRef> files;
  };
  std::vector<Found> found;
  std::vector<ScanJob> gone;
};

void Scanner::find_gone_files(const std::vector<std::string>& off, std::vector<ScanJob>& out) const {
  // A missing or unreadable archive simply contributes nothing. The
  // connection is closed again before the parses start.
  Result<archive::Archive> archive = archive::Archive::open_ro(archive_path_);
  if (!archive) return;
  Result<std::vector<archive::GoneFile>> gone = archive->gone_files();
  if (!gone) return;
  for (archive::GoneFile& g : *gone) {
    const auto adapter = std::find_if(adapters_.begin(), adapters_.end(), [&](const auto& a) {
      return a->agent() == g.agent && !is_off(off, a->agent());
    });
    if (adapter == adapters_.end()) continue;
    adapters::FileRef file{std::move(g.path), static_cast<std::uint64_t>(g.archived_to), g.mtime, g.agent};
    out.push_back(ScanJob{static_cast<std::size_t>(adapter - adapters_.begin()), std::move(file), 0, {},
                          LineOrigin::Archive});
  }
}

Result<std::vector<ScanJob>> Scanner::plan(Candidates candidates, ScanStats& stats) {
  // Only the rows of the candidates are kept, and those without their state:
  // the files table also holds every log that has since gone, and a pass
  // that finds one log grown reads one state. The candidates are looked up
  // by their path text in one sorted list (no node per file).
  struct Key {
    std::string_view text;
    std::size_t at;  // position in planning order
  };
  std::vector<Key> keys;
  std::deque<std::string> lossy;  // the texts of paths that are not valid UTF-8
  const auto add_key = [&](const std::filesystem::path& path) {
    std::string_view text = path.native();
    if (!utf8::valid(text)) text = lossy.emplace_back(utf8::lossy(text));
    keys.push_back(Key{text, keys.size()});
  };
  std::size_t count = candidates.gone.size();
  for (const auto& f : candidates.found) count += f.files.size();
  keys.reserve(count);
  for (const auto& f : candidates.found)
    for (const adapters::FileRef& file : f.files) add_key(file.path);
  for (const ScanJob& job : candidates.gone) add_key(job.file.path);
  std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.text < b.text; });

  std::vector<std::optional<index::FileProgress>> stored(count);
  LV_CHECK(writer_.each_file_progress([&](std::string_view path, index::FileProgress progress) {
    auto it = std::lower_bound(keys.begin(), keys.end(), path,
                               [](const Key& k, std::string_view p) { return k.text < p; });
    for (; it != keys.end() && it->text == path; ++it) stored[it->at] = progress;
  }));
  std::vector<std::string_view> key_of(count);
  for (const Key& k : keys) key_of[k.at] = k.text;

  std::vector<ScanJob> jobs;
  std::size_t at = 0;
  for (auto& f : candidates.found) {
    for (adapters::FileRef& file : f.files) {
      ++stats.discovered;
      const std::optional<index::FileProgress>& progress = stored[at];
      const std::string_view key = key_of[at++];
      std::optional<index::FileRow> row;
      if (progress) row = index::FileRow{.size = progress->size, .mtime = 0, .offset = progress->offset, .state = {}};
      if (row && resumes(file.size, *row)) {
        LV_TRY(std::string state, writer_.file_state(key));
        row->state = std::move(state);
      }
      std::optional<Plan> plan = plan_file(file.size, row ? &*row : nullptr);
      if (!plan) continue;
      // Only the same file resumes: another one at this path starts over.
      if (plan->start > 0) {
        const std::optional<std::string> stored_id = identity_of(row->state);
        const std::optional<LogIdentity> now = stored_id ? log_identity(file.path, plan->start) : std::nullopt;
        if (stored_id && (!now || now->text() != *stored_id)) plan = Plan{};
      }
      jobs.push_back(ScanJob{f.adapter, std::move(file), plan->start, std::move(plan->state)});
    }
  }
  // A gone file with a row is indexed up to its offset. Lines archived after
  // that parse, before the log went, exist only in the archive: the parse
  // resumes there. A log back on disk is the discovered file's to read.
  const std::size_t found_count = at;
  for (ScanJob& job : candidates.gone) {
    const std::optional<index::FileProgress>& progress = stored[at];
    const std::string_view key = key_of[at++];
    bool found = false;
    for (auto it = std::lower_bound(keys.begin(), keys.end(), key,
                                    [](const Key& k, std::string_view p) { return k.text < p; });
         it != keys.end() && it->text == key; ++it) {
      found = found || it->at < found_count;
    }
    if (found) continue;
    if (progress) {
      const auto offset = static_cast<std::uint64_t>(std::max<std::int64_t>(progress->offset, 0));
      if (job.file.size <= offset) continue;
      LV_TRY(std::string text, writer_.file_state(key));
      // Without its state the parse starts over, which the archive allows:
      // it holds the log from its first line.
      if (Result<adapters::ParseState> state = adapters::ParseState::from_json(text)) {
        job.start = offset;
        job.state = std::move(state).value();
      }
    }
    ++stats.discovered;
    jobs.push_back(std::move(job));
  }
  return jobs;
}

Result<ScanStats> Scanner::scan(const Progress& progress) {
  LV_TRY(const ScanLock lock, ScanLock::acquire(writer_.path(), on_wait_));
  // Planned after the wait, from the rows the other pass left.
  const Clock::time_point start = Clock::now();
  ScanStats stats;
  LV_CHECK(writer_.check_unfinished_pass());
  // A bulk pass killed before its end left full-text rows to build.
  LV_CHECK(index::finish_deferred(writer_.conn()));
  const std::vector<std::string> off = index::agents_off();

  Candidates candidates;
  for (std::size_t p = 0; p < adapters_.size(); ++p) {
    const adapters::Adapter& adapter = *adapters_[p];
    if (is_off(off, adapter.agent())) continue;
    candidates.found.push_back(Candidates::Found{p, adapter.discover()});
  }
  find_gone_files(off, candidates.gone);
  LV_TRY(std::vector<ScanJob> jobs, plan(std::move(candidates), stats));

  // Newest first; equal times keep the planning order.
  std::stable_sort(jobs.begin(), jobs.end(),
                   [](const ScanJob& a, const ScanJob& b) { return a.file.mtime > b.file.mtime; });
  if (!jobs.empty()) {
    const std::uint64_t total = jobs.size();
    if (progress) progress(0, total);
    const archive::ArchivedLines archived(archive_path_);
    LV_CHECK(writer_.mark_pass(true));
    Result<void> written = write_deltas(writer_, adapters_, archived, *pool_, std::move(jobs), stats, progress, total);
    // A pass that failed still ended: its transactions rolled back whole.
    (void)writer_.mark_pass(false);
    LV_CHECK(written);
  }
  stats.elapsed = Clock::now() - start;
  return stats;
}

void Scanner::shrink() {
  writer_.shrink();
  writer_.trim_wal(std::uint64_t{64} << 20);
}

void Scanner::return_memory() {
  pool_->run_on_each_thread([] { memory::release_thread_memory(); });
  shrink();
  memory::release_free_memory();
}

}  // namespace lumivore_core::scan
