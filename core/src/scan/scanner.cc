#include "scan/scanner.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "archive/archive.h"
#include "archive/fallback.h"
#include "index/agents_off.h"
#include "index/path.h"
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

// A file the pass may parse: one an adapter discovered, or one that exists
// only in the archive. Its stored progress is filled in from the files rows.
struct Scanner::Candidate {
  std::size_t adapter = 0;
  adapters::FileRef file;
  LineOrigin origin = LineOrigin::Log;
  std::string lossy;  // the path's text when its bytes are not valid UTF-8
  std::optional<index::FileProgress> stored;

  std::string_view key() const {
    return lossy.empty() ? std::string_view(file.path.native()) : std::string_view(lossy);
  }
};

void Scanner::find_gone_files(const std::vector<std::string>& off, std::vector<Candidate>& out) const {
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
    out.push_back(Candidate{static_cast<std::size_t>(adapter - adapters_.begin()), std::move(file),
                            LineOrigin::Archive, {}, {}});
  }
}

Result<std::vector<ScanJob>> Scanner::plan(std::vector<Candidate> candidates, ScanStats& stats) {
  // Only the rows of the candidates are kept, and those without their state:
  // the files table also holds every log that has since gone, and a pass
  // that finds one log grown reads one state.
  std::unordered_multimap<std::string_view, std::size_t> wanted;
  wanted.reserve(candidates.size());
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    Candidate& c = candidates[i];
    if (!utf8::valid(c.file.path.native())) c.lossy = utf8::lossy(c.file.path.native());
  }
  for (std::size_t i = 0; i < candidates.size(); ++i) wanted.emplace(candidates[i].key(), i);
  LV_CHECK(writer_.each_file_progress([&](std::string_view path, index::FileProgress progress) {
    const auto [from, to] = wanted.equal_range(path);
    for (auto it = from; it != to; ++it) candidates[it->second].stored = progress;
  }));

  std::vector<ScanJob> jobs;
  for (Candidate& c : candidates) {
    if (c.origin == LineOrigin::Archive) {
      // A gone file with a row is indexed already.
      if (c.stored) continue;
      ++stats.discovered;
      jobs.push_back(ScanJob{c.adapter, std::move(c.file), 0, {}, LineOrigin::Archive});
      continue;
    }
    ++stats.discovered;
    std::optional<index::FileRow> row;
    if (c.stored) row = index::FileRow{.size = c.stored->size, .mtime = 0, .offset = c.stored->offset, .state = {}};
    if (row && resumes(c.file.size, *row)) {
      LV_TRY(std::string state, writer_.file_state(c.key()));
      row->state = std::move(state);
    }
    std::optional<Plan> plan = plan_file(c.file.size, row ? &*row : nullptr);
    if (!plan) continue;
    jobs.push_back(ScanJob{c.adapter, std::move(c.file), plan->start, std::move(plan->state)});
  }
  return jobs;
}

Result<ScanStats> Scanner::scan(const Progress& progress) {
  LV_TRY(const ScanLock lock, ScanLock::acquire(writer_.path(), on_wait_));
  // Planned after the wait, from the rows the other pass left.
  const Clock::time_point start = Clock::now();
  ScanStats stats;
  // A bulk pass killed before its end left full-text rows to build.
  LV_CHECK(index::finish_deferred(writer_.conn()));
  const std::vector<std::string> off = index::agents_off();

  std::vector<Candidate> candidates;
  for (std::size_t p = 0; p < adapters_.size(); ++p) {
    const adapters::Adapter& adapter = *adapters_[p];
    if (is_off(off, adapter.agent())) continue;
    for (adapters::FileRef& file : adapter.discover()) candidates.push_back(Candidate{p, std::move(file), LineOrigin::Log, {}, {}});
  }
  find_gone_files(off, candidates);
  LV_TRY(std::vector<ScanJob> jobs, plan(std::move(candidates), stats));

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
