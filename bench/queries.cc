// Query latency over an existing index (by default the one bench/scan
// leaves behind for its corpus): the session list's first page, usage_by for
// every dimension over all time, the stats command's totals, the totals per
// model and effort, and a search for a common and a rare word.
//
//   lumivore-queries <index.db> [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include "index/reader.h"
#include "index_bench.h"

namespace {

using lumivore_core::index::Reader;

using lumivore_bench::open_index;

void BM_SessionListPage(benchmark::State& state) {
  std::optional<Reader> db = open_index(state);
  if (!db) return;
  lumivore_core::index::SessionFilter filter;
  filter.limit = 50;
  for (auto _ : state) {
    auto rows = db->sessions(filter);
    if (!rows) state.SkipWithError(rows.error().to_string().c_str());
    benchmark::DoNotOptimize(rows);
  }
}
BENCHMARK(BM_SessionListPage)->Unit(benchmark::kMillisecond);

void BM_UsageBy(benchmark::State& state) {
  std::optional<Reader> db = open_index(state);
  if (!db) return;
  const auto dim = static_cast<lumivore_core::index::UsageDim>(state.range(0));
  for (auto _ : state) {
    auto rows = db->usage_by(dim, 0, std::numeric_limits<std::int64_t>::max());
    if (!rows) state.SkipWithError(rows.error().to_string().c_str());
    benchmark::DoNotOptimize(rows);
  }
}
// Total, Agent, Model, Project, Day, Session.
BENCHMARK(BM_UsageBy)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// What `lumivore-cli stats` asks for: the total, agents, models, projects
// and days over all time in one pass.
void BM_UsageByEach(benchmark::State& state) {
  std::optional<Reader> db = open_index(state);
  if (!db) return;
  using lumivore_core::index::UsageDim;
  constexpr UsageDim dims[] = {UsageDim::Total, UsageDim::Agent, UsageDim::Model, UsageDim::Project, UsageDim::Day};
  for (auto _ : state) {
    auto rows = db->usage_by_each(dims, 0, std::numeric_limits<std::int64_t>::max());
    if (!rows) state.SkipWithError(rows.error().to_string().c_str());
    benchmark::DoNotOptimize(rows);
  }
}
BENCHMARK(BM_UsageByEach)->Unit(benchmark::kMillisecond);

void BM_UsageByModelEffort(benchmark::State& state) {
  std::optional<Reader> db = open_index(state);
  if (!db) return;
  for (auto _ : state) {
    auto rows = db->usage_by_model_effort(0, std::numeric_limits<std::int64_t>::max());
    if (!rows) state.SkipWithError(rows.error().to_string().c_str());
    benchmark::DoNotOptimize(rows);
  }
}
BENCHMARK(BM_UsageByModelEffort)->Unit(benchmark::kMillisecond);

void BM_Search(benchmark::State& state, const char* word) {
  std::optional<Reader> db = open_index(state);
  if (!db) return;
  for (auto _ : state) {
    auto hits = db->search_in(word, {}, 30);
    if (!hits) state.SkipWithError(hits.error().to_string().c_str());
    benchmark::DoNotOptimize(hits);
  }
}
BENCHMARK_CAPTURE(BM_Search, common, "session")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, rare, "zyxwvut")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return lumivore_bench::run_index_benchmarks(argc, argv, "lumivore-queries"); }
