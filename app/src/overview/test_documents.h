// Small documents for the overview tests.
#pragma once

#include <string>

#include "overview/overview_cache.h"

namespace lumivore::overview::test {

// An all-time (days 0) or ranged document with a few figures, one agent
// row, one project, one model and one record.
inline Document small_document(std::int64_t range_days, std::int64_t tokens = 1000) {
  Document d;
  d.range_days = range_days;
  d.first_day = "2026-05-01";
  d.days = 11;
  d.agents = 1;
  d.tokens = tokens;
  d.cost = 1.5;
  d.sessions = 3;
  d.weeks = {{"2026-05-04", static_cast<std::uint64_t>(tokens)}};
  d.by_agent = {{lumivore_core::model::Agent::Codex, 3, 4, tokens, 1.5, 1, 2}};
  d.projects = {{"/w/alpha", "alpha", 3, tokens, 1.5}};
  d.models = {{"gpt-5", 4, tokens, 1.5}};
  d.records.most_subagents = lumivore_core::overview::MostSubagents{{"codex:a", "A", std::nullopt, "alpha"}, 2};
  return d;
}

}  // namespace lumivore::overview::test
