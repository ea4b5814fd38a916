// The day analysis: everything one local day holds about the user's work
// with their agents, for the daily report and the journal.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/audit.h"
#include "analysis/bill.h"
#include "analysis/days.h"
#include "index/reader.h"
#include "base/error.h"

namespace lumivore_core::analysis {

struct LabelCost {
  std::string label;
  double cost = 0;

  friend bool operator==(const LabelCost&, const LabelCost&) = default;
};

struct Day {
  std::optional<std::int64_t> first;  // earliest message time of the day
  std::optional<std::int64_t> last;
  std::string date;                   // "%Y-%m-%d"
  std::vector<LabelCost> by_agent;    // dearest first
  std::vector<LabelCost> by_project;  // the 8 dearest
  std::int64_t session_count = 0;
  std::int64_t prompts = 0;
  std::int64_t active_minutes = 0;  // runs of prompts at most 30 min apart, + 5 each
  std::int64_t long_runs = 0;       // runs counted as 30 minutes or more
  std::int64_t longest_run = 0;
  std::int64_t agent_minutes = 0;  // runs of messages at most 10 min apart, + 1 each
  std::int64_t peak_parallel = 0;  // most root sessions within one 15-minute slot
  std::int64_t tool_calls = 0;
  std::int64_t tool_failures = 0;
  std::int64_t interruptions = 0;
  std::int64_t compactions = 0;
  double cost = 0;
  std::int64_t tokens = 0;
  std::int64_t fresh = 0;  // tokens without cache reads
  std::int64_t cache_read = 0;
  std::array<std::uint32_t, 24> hours{};  // prompts per local hour
  // Sessions with a prompt or a reply, by their first message time.
  std::vector<DaySession> sessions;
  Audit audit;
  DayBill bill;
};

// The program's own AI runs are left out whatever the connection's setting,
// which is restored on return; internal sessions and messages whose root
// session is not indexed are left out of the sessions and their figures.
Result<Day> load_day(index::Reader& db, Date date);

}  // namespace lumivore_core::analysis
