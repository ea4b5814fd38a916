// What one AI review sends and stores: the prompt (outline, "---",
// condensed data), the kind's system prompt and the basis, the time up to
// which the reviewed data reached. The command-line tool and the desktop
// application build them the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "analysis/day.h"
#include "analysis/days.h"
#include "analysis/week.h"
#include "base/error.h"
#include "index/reader.h"

namespace lumivore_core::review {

// Characters of condensed data each kind may send.
inline constexpr std::size_t kDayBudget = 80000;
inline constexpr std::size_t kWeekBudget = 60000;
inline constexpr std::size_t kSessionBudget = 60000;

struct ReviewPrompt {
  std::string prompt;
  std::string_view system;
  std::int64_t basis = 0;  // epoch ms
};

// Basis: the day's last activity, 0 without one.
ReviewPrompt day_prompt(const analysis::Day& day);
// Basis: the end of the seven days from `first`, or `now_ms` when earlier.
ReviewPrompt week_prompt(const analysis::Week& week, std::span<const std::pair<analysis::Date, std::string>> reports,
                         analysis::Date first, std::int64_t now_ms);
std::int64_t week_basis(analysis::Date first, std::int64_t now_ms);
// The session, its messages, sub-agents and summed cost, condensed; basis
// the session's last update. None for an unknown key.
Result<std::optional<ReviewPrompt>> session_prompt(index::Reader& db, std::string_view key);

}  // namespace lumivore_core::review
