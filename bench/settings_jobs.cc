// The settings page's background jobs over an existing index and its logs
// (by default what bench/scan leaves behind for its corpus): the per-source
// walk and counts, and the archive's size. Neither may hold up the page,
// which opens without waiting for them.
//
//   lumivore-settings-jobs <index.db> [--benchmark_filter=...]
//
// The agents' log roots are the ones the environment names (CLAUDE_CONFIG_DIR,
// CODEX_HOME, ...), as for the scan.
#include <benchmark/benchmark.h>

#include "adapters/adapter.h"
#include "app_state/archive_size_job.h"
#include "index/path.h"
#include "index_bench.h"
#include "settings/data_sources.h"

namespace {

using namespace lumivore::settings_view;

void BM_SourceCounts(benchmark::State& state) {
  const auto requests = found_source_roots(collect_data_sources(lumivore_core::adapters::adapters()));
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    const auto results = source_counts_job(requests, lumivore_bench::index_path());
    bytes = 0;
    for (const CountResult& r : results) bytes += r.bytes;
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SourceCounts)->Unit(benchmark::kMillisecond);

void BM_ArchiveSize(benchmark::State& state) {
  const auto path = lumivore_core::index::sibling(lumivore_bench::index_path(), "archive.db");
  for (auto _ : state) {
    auto size = lumivore::app_state::measure_archive(path);
    benchmark::DoNotOptimize(size);
  }
}
BENCHMARK(BM_ArchiveSize)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return lumivore_bench::run_index_benchmarks(argc, argv, "lumivore-settings-jobs");
}
