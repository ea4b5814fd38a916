/*
 * Builds each review kind's prompt from condensed analysis data, using the kind's outline, system
 * prompt and character budget, and picks the basis for each kind.
 */
#include "analysis/review_prompts.h"

#include <algorithm>
#include <vector>

#include "analysis/condense.h"
#include "analysis/review_texts.h"

namespace lumivore_core::review {

ReviewPrompt day_prompt(const analysis::Day& day) {
  return {user_prompt(kDayOutline, analysis::condense_day(day, kDayBudget)), kDaySystemPrompt, day.last.value_or(0)};
}

std::int64_t week_basis(analysis::Date first, std::int64_t now_ms) {
  // Takes the start of the day seven days after first, which is where the week ends; a week still
  // in progress uses now_ms instead.
  return std::min(now_ms, analysis::day_bounds(analysis::add_days(first, 7)).first);
}

ReviewPrompt week_prompt(const analysis::Week& week, std::span<const std::pair<analysis::Date, std::string>> reports,
                         analysis::Date first, std::int64_t now_ms) {
  return {user_prompt(kWeekOutline, analysis::condense_week(week, reports, kWeekBudget)), kWeekSystemPrompt,
          week_basis(first, now_ms)};
}

Result<std::optional<ReviewPrompt>> session_prompt(index::Reader& db, std::string_view key) {
  LV_TRY(std::optional<model::SessionInfo> session, db.session(key));
  // An unknown key succeeds with no prompt, while read errors propagate through LV_TRY.
  if (!session) return std::optional<ReviewPrompt>();
  LV_TRY(const std::vector<model::Message> messages, db.messages(key));
  LV_TRY(const std::vector<model::SessionInfo> children, db.children(key));
  const std::string keys[] = {std::string(key)};
  LV_TRY(const auto costs, db.session_costs(keys));
  double cost = 0;
  // The cost is the sum of every entry that session_costs returns for the single key.
  for (const auto& [k, c] : costs) cost += c;
  std::string condensed = analysis::condense_session(*session, messages, children, kSessionBudget, cost);
  return std::optional<ReviewPrompt>(
      ReviewPrompt{user_prompt(kSessionOutline, condensed), kSessionSystemPrompt, session->updated_at});
}

}  // namespace lumivore_core::review
