#include "scan/scanner.h"

#include <algorithm>

#include "archive/archive.h"
#include "archive/fallback.h"
#include "index/agents_off.h"
#include "index/path.h"
#include "scan/lock.h"
#include "scan/writer.h"
#include "base/memory.h"
#include "base/utf8.h"

namespace lumivore_core::scan {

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

void Scanner::plan_gone_files(const index::FileRows& rows, const std::vector<std::string>& off,
                              std::vector<ScanJob>& jobs, ScanStats& stats) const {
  // A missing or unreadable archive simply contributes nothing. The
  // connection is closed again before the parses start.
  Result<archive::Archive> archive = archive::Archive::open_ro(archive_path_);
  if (!archive) return;
  Result<std::vector<archive::GoneFile>> gone = archive->gone_files();
  if (!gone) return;
  for (archive::GoneFile& g : *gone) {
    if (rows.contains(g.path)) continue;
    const auto adapter = std::find_if(adapters_.begin(), adapters_.end(), [&](const auto& a) {
      return a->agent() == g.agent && !is_off(off, a->agent());
    });
    if (adapter == adapters_.end()) continue;
    ++stats.discovered;
    adapters::FileRef file{std::move(g.path), static_cast<std::uint64_t>(g.archived_to), g.mtime, g.agent};
    jobs.push_back(ScanJob{static_cast<std::size_t>(adapter - adapters_.begin()), std::move(file), 0, {},
                           LineOrigin::Archive});
  }
}

Result<ScanStats> Scanner::scan(const Progress& progress) {
  LV_TRY(const ScanLock lock, ScanLock::acquire(writer_.path(), on_wait_));
  // Planned after the wait, from the rows the other pass left.
  const Clock::time_point start = Clock::now();
  ScanStats stats;
  // A bulk pass killed before its end left full-text rows to build.
  LV_CHECK(index::finish_deferred(writer_.conn()));
  LV_TRY(const index::FileRows rows, writer_.file_rows());
  const std::vector<std::string> off = index::agents_off();

  std::vector<ScanJob> jobs;
  for (std::size_t p = 0; p < adapters_.size(); ++p) {
    const adapters::Adapter& adapter = *adapters_[p];
    if (is_off(off, adapter.agent())) continue;
    for (adapters::FileRef& file : adapter.discover()) {
      ++stats.discovered;
      const auto row = rows.find(utf8::lossy(file.path.native()));
      std::optional<Plan> plan = plan_file(file.size, row == rows.end() ? nullptr : &row->second);
      if (!plan) continue;
      jobs.push_back(ScanJob{p, std::move(file), plan->start, std::move(plan->state)});
    }
  }
  plan_gone_files(rows, off, jobs, stats);

  // Newest first; equal times keep the planning order.
  std::stable_sort(jobs.begin(), jobs.end(),
                   [](const ScanJob& a, const ScanJob& b) { return a.file.mtime > b.file.mtime; });
  if (!jobs.empty()) {
    const std::uint64_t total = jobs.size();
    if (progress) progress(0, total);
    const archive::ArchivedLines archived(archive_path_);
    LV_CHECK(write_deltas(writer_, adapters_, archived, *pool_, std::move(jobs), stats, progress, total));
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
