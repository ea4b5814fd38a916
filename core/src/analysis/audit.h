// The token audit: which sessions of a period spent tokens badly (huge
// contexts, many calls, poor cache use, dear prompts, unattended runs, tool
// failures, costly sub-agents) and what drove the period's cost, as short
// Chinese findings for the reports.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/agent.h"
#include "analysis/days.h"
#include "index/reader.h"
#include "base/error.h"

namespace lumivore_core::analysis {

// The audit of one root session (a sub-agent's calls count for its parent).
struct SessionAudit {
  std::string key;
  std::string title;
  std::string project;
  std::vector<std::string> flags;  // in rule order
  std::vector<std::string> tags;   // one short tag per flag
  std::int64_t calls = 0;
  double cost = 0;
  std::int64_t fresh = 0;  // input + output + cache writes
  std::int64_t cache_read = 0;
  std::int64_t peak_context = 0;
  std::int64_t avg_context = 0;
  double cache_hit = 0;  // 0 to 1
  // From the day's session record; 0 in a week's audit.
  std::int64_t prompts = 0;
  std::int64_t compactions = 0;
  std::int64_t failures = 0;
  double subagent_cost = 0;
  std::optional<model::Agent> agent;
};

struct Audit {
  std::vector<SessionAudit> sessions;  // dearest first
  std::vector<std::string> findings;
  std::int64_t calls = 0;
  double cost = 0;
  double cache_hit = 0;
  std::int64_t avg_context = 0;
  std::int64_t over_limit = 0;  // calls with a context above 150000
  double premium_share = 0;
  double subagent_share = 0;
  double top_share = 0;
  std::int64_t long_sessions = 0;
};

// Which period the findings speak of ("当天" or "本周").
enum class Period { Day, Week };

// Audits the period's calls. `day_sessions` (a day's, empty for a week)
// supply prompts, compactions and failures; other sessions' titles come
// from the index, whose error ends the audit.
Result<Audit> audit(std::span<const index::UsageCall> calls, std::span<const DaySession> day_sessions, index::Reader& db,
                    Period period);

}  // namespace lumivore_core::analysis
