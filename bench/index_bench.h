// What the benchmarks over an existing index share: the index named on the
// command line, a read-only connection to it per benchmark, and the main.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>
#include <string>

#include "index/reader.h"

namespace lumivore_bench {

inline std::string& index_path() {
  static std::string path;
  return path;
}

inline std::optional<lumivore_core::index::Reader> open_index(benchmark::State& state) {
  auto db = lumivore_core::index::Reader::open(index_path());
  if (!db) {
    state.SkipWithError(("open index: " + db.error().to_string()).c_str());
    return std::nullopt;
  }
  return std::move(db).value();
}

// `program <index.db> [benchmark options]`.
inline int run_index_benchmarks(int argc, char** argv, const char* program) {
  if (argc < 2 || argv[1][0] == '-') {
    std::fprintf(stderr, "usage: %s <index.db> [benchmark options]\n", program);
    return 2;
  }
  index_path() = argv[1];
  argv[1] = argv[0];
  ++argv;
  --argc;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace lumivore_bench
