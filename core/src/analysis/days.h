// Local calendar days and activity runs: the day and week analyses, the
// day's bill and the journal all count time in the machine's local days.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/queries.h"
#include "base/error.h"

namespace lumivore_core::analysis {

using Date = std::chrono::year_month_day;

// "%Y-%m-%d", the year with at least four digits.
std::string format_date(Date date);
// Reads "%Y-%m-%d" (month and day of one or two digits); the error names
// what was wrong: "premature end of input", "input contains invalid
// characters", "input is out of range" or "trailing input".
Result<Date> parse_date(std::string_view text);

Date add_days(Date date, std::int64_t days);
// The local date of an epoch-ms time.
Date local_date(std::int64_t ms);
// The local hour (0 to 23) of an epoch-ms time.
unsigned local_hour(std::int64_t ms);

// The half-open epoch-ms range [start, end) of a local date: from its local
// midnight to the next date's. A midnight that occurs twice (a clock set
// back across it) is its earlier instant; one that does not occur (a clock
// set forward across it) is replaced by the first instant of the date.
std::pair<std::int64_t, std::int64_t> day_bounds(Date date);
// The Monday on or before the date.
Date week_start(Date date);

// The lengths in whole minutes of the runs of ascending times, a run ending
// wherever two neighbours lie more than `gap` ms apart.
std::vector<std::int64_t> run_minutes(const std::vector<std::int64_t>& times, std::int64_t gap);

// One root session's activity within a day: its messages and those of its
// sub-agents, in time order.
struct DaySession {
  model::SessionInfo session;
  std::vector<model::Message> msgs;
  std::vector<std::size_t> prompt_at;  // which of msgs are the user's prompts, ascending
  std::int64_t first = 0;
  std::int64_t last = 0;
  std::int64_t prompts = 0;
  std::int64_t tools = 0;
  std::int64_t failures = 0;

  // Runs of message times at most 10 minutes apart, as (start, end).
  std::vector<std::pair<std::int64_t, std::int64_t>> spans() const;
};

}  // namespace lumivore_core::analysis
