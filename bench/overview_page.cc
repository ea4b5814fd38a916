// The overview page's own work on the UI thread: its models built from a
// full all-time document (100 weeks, every heat slot, full tables, six
// records), under 100 ms; and reading a three-document overview.json at
// start, under 10 ms.
//
//   lumivore-bench-overview [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <string>

#include "analysis/days.h"
#include "overview/overview_cache.h"
#include "overview/overview_page.h"

namespace {

using lumivore::overview::Document;
using lumivore_core::model::Agent;

// Fills every part of a Document so the page's models have the most to build: 100 weeks, one row
// per agent plus one without an agent, all 7×24 heat slots, ten projects and six models with their
// remainders, and all six records. Only range_days varies between calls.
Document full_document(std::int64_t range_days) {
  Document d;
  d.range_days = range_days;
  d.first_day = "2024-06-03";
  d.days = 700;
  d.agents = 12;
  d.tokens = 9'876'543'210;
  d.cost = 12345.67;
  d.sessions = 54'321;
  d.prompts = 400'000;
  const auto first = lumivore_core::analysis::Date{std::chrono::year(2024), std::chrono::June, std::chrono::day(3)};
  // Week i starts 7*i days after 2024-06-03, so the last of the 100 starts 693 days later. Its
  // value grows by 37,000 a week from 1,000,000.
  for (int i = 0; i < 100; ++i) {
    d.weeks.push_back({lumivore_core::analysis::format_date(lumivore_core::analysis::add_days(first, 7 * i)),
                       static_cast<std::uint64_t>(1'000'000 + 37'000 * i)});
  }
  for (Agent agent : Agent::all()) {
    d.by_agent.push_back({agent, 100, 1000, 5'000'000, 12.5, 1'700'000'000'000, 1'778'000'000'000});
  }
  // A row with no agent, beside the one for each known agent.
  d.by_agent.push_back({std::nullopt, 3, 4, 5, 0.1, 0, 0});
  for (std::size_t r = 0; r < 7; ++r) {
    // Each slot gets a distinct value, row*100+hour: for example, 623 for row 6, hour 23.
    for (std::size_t h = 0; h < 24; ++h) d.heat[r][h] = r * 100 + h;
  }
  for (int i = 0; i < 10; ++i) {
    const std::string name = "project-" + std::to_string(i);
    d.projects.push_back({"/home/u/work/" + name, name, 50, 1'000'000, 3.5});
  }
  d.projects_rest = {25, 123'456};
  for (int i = 0; i < 6; ++i) d.models.push_back({"model-" + std::to_string(i), 900, 2'000'000, 4.5});
  d.models_rest = {4, 9999};
  const lumivore_core::overview::SessionRef ref{"claude:abc", "A long session title about refactoring", Agent::Claude,
                                                "project-1"};
  d.records.biggest = {ref, 12'000'000, 45.5};
  d.records.longest = {ref, 200'000'000, 340};
  d.records.busiest_day = {"2025-03-04", 30'000'000, 40, 500};
  d.records.priciest_call = {ref, 1'760'000'000'000, 180'000, 2.25};
  d.records.most_subagents = {ref, 17};
  d.records.longest_stretch = {"2025-03-05", 310, "project-2"};
  return d;
}

void BM_BuildPage(benchmark::State& state) {
  // Built once outside the loop, so only build_page is timed.
  const Document doc = full_document(0);
  for (auto _ : state) {
    auto page = lumivore::overview::build_page(doc, 872);
    benchmark::DoNotOptimize(page);
  }
}
BENCHMARK(BM_BuildPage)->Unit(benchmark::kMillisecond);

void BM_ReadCache(benchmark::State& state) {
  // Written once before timing, from documents for all time, 30 and 7 days, so each iteration
  // measures only read_cache parsing the text.
  const std::string text = lumivore::overview::cache_text(
      {{0, full_document(0)}, {30, full_document(30)}, {7, full_document(7)}});
  for (auto _ : state) {
    auto file = lumivore::overview::read_cache(text);
    // A text that fails to read reports its error and ends the benchmark instead of timing the
    // failure.
    if (!file) state.SkipWithError(file.error().to_string().c_str());
    benchmark::DoNotOptimize(file);
  }
}
BENCHMARK(BM_ReadCache)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
