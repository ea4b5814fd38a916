// The inputs of the AI reviews: a day record, a week record with its daily
// reports, or one session's transcript, condensed into Simplified-Chinese
// Markdown within a character budget.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "analysis/day.h"
#include "analysis/week.h"
#include "model/queries.h"

namespace lumivore_core::analysis {

// Each result has at most `budget` characters plus a final "…".
std::string condense_day(const Day& day, std::size_t budget);
std::string condense_week(const Week& week, std::span<const std::pair<Date, std::string>> reports,
                          std::size_t budget);
// The transcript is written at the most detailed of four levels that fits.
std::string condense_session(const model::SessionInfo& session, std::span<const model::Message> messages,
                             std::span<const model::SessionInfo> children, std::size_t budget, double cost);

}  // namespace lumivore_core::analysis
