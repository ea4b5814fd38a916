/*
 * Builds the week page as nested QVariantMaps from a WeekInputs. The parts are a token tile
 * compared with the week before, one bar per day scaled to the largest day, per-agent lists of
 * model combinations folded unless that agent is expanded, the first ten projects, and a title
 * with its relative hint.
 */
#include "journal/week_view.h"

#include <algorithm>

#include "format/numbers.h"
#include "format/qt_text.h"
#include "journal/journal_text.h"
#include "overview/text_cat.h"
#include "overview/weekday_label.h"

namespace lumivore::journal {

using overview::cat;

QVariantMap week_page(const WeekInputs& in) {
  // `in.record` is dereferenced unconditionally and must not be null.
  const auto& w = *in.record;
  const QVariantMap tokens{
      {"value", q(ui::format_count(w.tokens))},
      {"hasComparison", true},
      {"current", static_cast<double>(w.tokens)},
      {"previous", static_cast<double>(w.prev_tokens)},
      {"sub", w.prev_tokens >= 1 ? q(cat("前一周 ", ui::format_count(w.prev_tokens))) : QString()},
      {"extra", q(cat("API 等价 ", ui::format_usd(w.cost), " · ", count_text(w.prompts), " 次提问 · 活跃约 ",
                      w.active_minutes / 60, " 小时"))},
  };
  // `selected` is set only when the selected day lies in this week. Otherwise no bar is strong or
  // dim.
  std::optional<Date> selected;
  // Starting at 1 means a week with no tokens divides by 1, and every bar has height 0.
  std::int64_t largest = 1;
  for (const auto& day : w.days) {
    if (in.selected_day == day.date) selected = day.date;
    largest = std::max(largest, day.tokens);
  }
  QVariantList bars;
  int index = 0;
  for (const auto& day : w.days) {
    // With a largest day of 400 tokens, a 100-token day gets height 25.
    bars.append(QVariantMap{
        {"index", index++},
        {"value", day.tokens > 0 ? q(ui::format_count(day.tokens)) : QString()},
        {"height", static_cast<double>(day.tokens) / static_cast<double>(largest) * 100},
        {"strong", selected == day.date},
        {"dim", selected.has_value() && selected != day.date},
        {"weekday", q(overview::weekday_label(day.date))},
    });
  }
  // Without an expanded set, an empty one is used, so no agent is expanded.
  static const ExpandedCards kNone;
  const ExpandedCards& expanded = in.expanded ? *in.expanded : kNone;
  QVariantList agents;
  for (const auto& agent : w.agents) {
    const std::vector<const ModelEffort*> rows = combos_of_agent(w.models, agent.agent);
    // Only `fold.shown` rows are listed. When rows are hidden, the `more` text gives their count
    // and their tokens.
    const Fold fold = fold_rows(rows, expanded.contains({1, agent.agent.ordinal()}));
    QVariantList shown;
    for (std::size_t i = 0; i < fold.shown; ++i) shown.append(combo_bill_row(*rows[i]));
    agents.append(QVariantMap{
        {"agent", static_cast<int>(agent.agent.ordinal())},
        {"name", q(agent.agent.display_name())},
        {"tokens", q(ui::format_count(agent.tokens))},
        {"cost", q(ui::format_usd(agent.cost))},
        {"rows", shown},
        {"more", fold.hidden > 0 ? q(cat("其余 ", fold.hidden, " 个组合 · ", ui::format_count(fold.hidden_tokens)))
                                 : QString()},
    });
  }
  QVariantList projects;
  // Lists at most the first ten projects, in the order the record holds them.
  for (std::size_t i = 0; i < w.projects.size() && i < 10; ++i) {
    const auto& p = w.projects[i];
    projects.append(QVariantMap{
        {"index", static_cast<int>(i)},
        {"name", q(p.label)},
        {"tokens", q(ui::format_count(p.tokens))},
        {"cost", q(ui::format_usd(p.cost))},
        {"current", static_cast<double>(p.tokens)},
        {"previous", static_cast<double>(p.prev_tokens)},
    });
  }
  return QVariantMap{{"title", q(week_span(w.start))},
                     {"label", q(week_hint(w.start, in.today))},
                     {"busy", in.busy},
                     {"tokens", tokens},
                     {"bars", bars},
                     {"agents", agents},
                     {"projects", projects}};
}

}  // namespace lumivore::journal
