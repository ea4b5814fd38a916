// The workbench's reads over an existing index (by default the one
// bench/scan leaves behind for its corpus): the largest session opened up
// to its transcript rows, a search, the 5,000-session list, and the fold of
// a 50,000-message session and its grow by one message, which must each
// fit in a frame.
//
//   lumivore-bench-workbench <index.db> [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <vector>

#include "index/reader.h"
#include "index_bench.h"
#include "store/query_jobs.h"
#include "workbench/search_rules.h"
#include "workbench/session_detail.h"
#include "workbench/session_jobs.h"

namespace {

using lumivore_core::index::Reader;
using lumivore_core::model::Message;
using lumivore_core::model::MsgKind;
using lumivore_bench::open_index;

// Picks the session with the most user plus assistant messages, hidden ones included; on a tie the
// strict comparison keeps the one listed first. Returns nullopt when the list cannot be read or is
// empty.
std::optional<std::string> largest_session(Reader& db) {
  lumivore_core::index::SessionFilter filter;
  filter.include_hidden = true;
  auto sessions = db.sessions(filter);
  if (!sessions || sessions->empty()) return std::nullopt;
  const lumivore_core::model::SessionInfo* largest = &sessions->front();
  for (const auto& s : *sessions) {
    if (s.user_msgs + s.assistant_msgs > largest->user_msgs + largest->assistant_msgs) largest = &s;
  }
  return largest->key;
}

// Each iteration reloads the largest session and builds its detail, so the time covers both the
// read and the build of the transcript rows.
void BM_OpenLargestSession(benchmark::State& state) {
  std::optional<Reader> db = open_index(state);
  if (!db) return;
  const std::optional<std::string> key = largest_session(*db);
  if (!key) {
    state.SkipWithError("no session in the index");
    return;
  }
  std::size_t rows = 0;
  for (auto _ : state) {
    auto loaded = lumivore::workbench::session_detail_job(*db, *key);
    // The load fails when the outer result is an error and also when it holds no session, so both
    // layers are checked.
    if (!loaded || !*loaded) {
      state.SkipWithError("the session did not load");
      return;
    }
    lumivore::workbench::SessionDetail detail(std::move(**loaded), false, false, -1);
    rows = detail.transcript()->rows().size();
    benchmark::DoNotOptimize(rows);
  }
  // The row count comes from the last iteration; every iteration loads the same session.
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_OpenLargestSession)->Unit(benchmark::kMillisecond);

void BM_Search(benchmark::State& state) {
  std::optional<Reader> db = open_index(state);
  if (!db) return;
  for (auto _ : state) {
    // Grouping the hits is inside the loop, so it is timed along with the search.
    auto answer = lumivore::workbench::search_job(*db, "error", {});
    if (!answer) state.SkipWithError(answer.error().to_string().c_str());
    auto groups = lumivore::workbench::group_hits(answer->hits);
    benchmark::DoNotOptimize(groups);
  }
}
BENCHMARK(BM_Search)->Unit(benchmark::kMillisecond);

void BM_SessionList5000(benchmark::State& state) {
  std::optional<Reader> db = open_index(state);
  if (!db) return;
  lumivore_core::index::SessionFilter filter;
  // The list is capped at 5,000 sessions, the size this benchmark names.
  filter.limit = 5000;
  for (auto _ : state) {
    auto page = lumivore::store::session_list_job(*db, filter);
    if (!page) state.SkipWithError(page.error().to_string().c_str());
    benchmark::DoNotOptimize(page);
  }
}
BENCHMARK(BM_SessionList5000)->Unit(benchmark::kMillisecond);

// A long agent session: prompts, replies, thinking and tool pairs.
std::vector<Message> synthetic(std::size_t n) {
  // Eight kinds repeat in order, so message i takes kind i % 8; message 9, for example, is
  // Thinking.
  static constexpr MsgKind cycle[] = {MsgKind::User,     MsgKind::Thinking,   MsgKind::Assistant, MsgKind::ToolCall,
                                      MsgKind::ToolResult, MsgKind::ToolCall, MsgKind::ToolResult, MsgKind::Assistant};
  std::vector<Message> out(n);
  for (std::size_t i = 0; i < n; ++i) {
    out[i].seq = static_cast<std::int64_t>(i);
    out[i].kind = cycle[i % std::size(cycle)];
    // Every message gets the same text, so only the count and the mix of kinds vary between runs.
    out[i].text = "message text of a moderate length, as an agent writes it";
  }
  return out;
}

void BM_FoldFiftyThousand(benchmark::State& state) {
  // The messages are built once, outside the loop, so only building the entries and folding them
  // is timed.
  const std::vector<Message> messages = synthetic(50'000);
  for (auto _ : state) {
    auto rows = lumivore::workbench::fold_turns(lumivore::workbench::build_entries(messages, false), {});
    benchmark::DoNotOptimize(rows);
  }
}
BENCHMARK(BM_FoldFiftyThousand)->Unit(benchmark::kMillisecond);

void BM_GrowByOneMessage(benchmark::State& state) {
  lumivore::workbench::LoadedSession base;
  base.session.key = "bench:s";
  base.messages = synthetic(50'000);
  // `synthetic` always gives the same output for the same index, so `grown` equals `base` plus one
  // message at seq 50,000.
  lumivore::workbench::LoadedSession grown = base;
  grown.messages = synthetic(50'001);
  for (auto _ : state) {
    // Building the starting detail and copying `grown` are kept out of the timing; each iteration
    // needs a fresh detail because `update` changes it.
    state.PauseTiming();
    lumivore::workbench::SessionDetail detail(base, true, false, -1);
    lumivore::workbench::LoadedSession next = grown;
    state.ResumeTiming();
    // Only this grow by one message is timed.
    detail.update(std::move(next), true);
    benchmark::DoNotOptimize(detail.transcript()->rows().size());
  }
}
BENCHMARK(BM_GrowByOneMessage)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Argument parsing and running the registered benchmarks are handed to the shared index
  // benchmark runner.
  return lumivore_bench::run_index_benchmarks(argc, argv, "lumivore-bench-workbench");
}
