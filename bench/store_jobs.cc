// The desktop query jobs over an existing index (by default the one
// bench/scan leaves behind for its corpus): the status item's status,
// the journal's days over all time with its busiest day and that day's
// week, the sidebar's counts, the first
// session-list page, the overview page's documents and the dashboard's
// document. Each feeds one view, which should open within 100 ms.
//
//   lumivore-store-jobs <index.db> [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <string>

#include "analysis/overview/overview.h"
#include "analysis/week.h"
#include "dashboard/dash_data.h"
#include "index/reader.h"
#include "index_bench.h"
#include "store/query_jobs.h"
#include "store/tray_status.h"

namespace {

using lumivore_core::index::Reader;

using lumivore_bench::open_index;

std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

template <class Job>
void run(benchmark::State& state, Job job) {
  std::optional<Reader> db = open_index(state);
  if (!db) return;
  for (auto _ : state) {
    auto value = job(*db);
    if (!value) state.SkipWithError(value.error().to_string().c_str());
    benchmark::DoNotOptimize(value);
  }
}

void BM_TrayStatus(benchmark::State& state) {
  lumivore::store::QuotaSnapshot snapshot;
  snapshot.reads_codex = true;
  run(state, [&](Reader& db) {
    return lumivore::store::load_tray_status(db, lumivore::store::kTrayStatusWindowMs, snapshot, now_ms());
  });
}
BENCHMARK(BM_TrayStatus)->Unit(benchmark::kMillisecond);

void BM_JournalDays(benchmark::State& state) {
  run(state, [](Reader& db) { return lumivore::store::journal_days_job(db, 0); });
}
BENCHMARK(BM_JournalDays)->Unit(benchmark::kMillisecond);

// The busiest listed day, the journal's heaviest record and its week.
std::optional<lumivore_core::analysis::Date> busiest_day(benchmark::State& state) {
  std::optional<Reader> probe = open_index(state);
  if (!probe) return std::nullopt;
  auto days = lumivore::store::journal_days_job(*probe, 0);
  if (!days || days->empty()) {
    state.SkipWithError("no active day");
    return std::nullopt;
  }
  auto best = days->begin();
  for (auto it = days->begin(); it != days->end(); ++it) {
    if (it->tokens > best->tokens) best = it;
  }
  return best->date;
}

void BM_JournalLoadDay(benchmark::State& state) {
  const auto day = busiest_day(state);
  if (!day) return;
  run(state, [&](Reader& db) { return lumivore::store::day_job(db, *day); });
}
BENCHMARK(BM_JournalLoadDay)->Unit(benchmark::kMillisecond);

// The week pane's load: its own connection, no audit.
void BM_JournalLoadWeek(benchmark::State& state) {
  const auto day = busiest_day(state);
  if (!day) return;
  run(state, [&](Reader& db) { return lumivore_core::analysis::load_week(db, *day, false); });
}
BENCHMARK(BM_JournalLoadWeek)->Unit(benchmark::kMillisecond);

// The overview page's load, run on the pool: all time, 30 and 7 days.
void BM_OverviewLoad(benchmark::State& state) {
  run(state, [&](Reader& db) { return lumivore_core::overview::load(db, state.range(0)); });
}
BENCHMARK(BM_OverviewLoad)->Arg(0)->Arg(30)->Arg(7)->Unit(benchmark::kMillisecond);

void BM_SidebarCounts(benchmark::State& state) { run(state, lumivore::store::sidebar_counts_job); }
BENCHMARK(BM_SidebarCounts)->Unit(benchmark::kMillisecond);

void BM_SessionListFirstPage(benchmark::State& state) {
  lumivore_core::index::SessionFilter filter;
  filter.limit = 50;
  run(state, [&](Reader& db) { return lumivore::store::session_list_job(db, filter); });
}
BENCHMARK(BM_SessionListFirstPage)->Unit(benchmark::kMillisecond);

// The dashboard on the day of the corpus's newest call, so every list and
// series has rows, with the Codex quota read.
void BM_DashboardData(benchmark::State& state) {
  std::optional<Reader> probe = open_index(state);
  if (!probe) return;
  auto newest = probe->recent_calls(1);
  const std::int64_t at = newest && !newest->empty() ? newest->front().ts : now_ms();
  lumivore::dashboard::QuotaInputs inputs;
  inputs.read_codex = true;
  run(state, [&](Reader& db) { return lumivore::dashboard::load_dashboard_data(db, inputs, at); });
}
BENCHMARK(BM_DashboardData)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return lumivore_bench::run_index_benchmarks(argc, argv, "lumivore-store-jobs"); }
