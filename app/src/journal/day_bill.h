// The day's bill: its four tiles, the cost split over the paying agents,
// and one card per agent with its rows by model and effort. The week's
// agent cards reuse the rows and the folding rule.
#pragma once

#include <QVariantList>
#include <QVariantMap>

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "analysis/bill.h"
#include "journal/journal_source.h"

namespace lumivore::journal {

using lumivore_core::index::ModelEffort;
using lumivore_core::model::Agent;

// Which agent cards show every row: scope 0 the day's, 1 the week's.
using ExpandedCards = std::set<std::pair<int, std::size_t>>;

// (count, label) of the buckets above 0, in order.
template <class Label>
std::vector<std::pair<std::int64_t, Label>> nonzero_buckets(const std::array<std::pair<Label, std::int64_t>, 3>& buckets) {
  std::vector<std::pair<std::int64_t, Label>> out;
  for (const auto& [label, count] : buckets) {
    if (count > 0) out.emplace_back(count, label);
  }
  return out;
}
// The bills that cost something, and (agent, share) of those with a quota
// figure, both in bill order.
std::vector<const lumivore_core::analysis::AgentBill*> paying_bills(
    const std::vector<lumivore_core::analysis::AgentBill>& bills);
std::vector<std::pair<Agent, double>> quota_items(const std::vector<lumivore_core::analysis::AgentBill>& bills);
// The week's rows of one agent, in order.
std::vector<const ModelEffort*> combos_of_agent(const std::vector<ModelEffort>& rows, Agent agent);

// 0 neutral below 5, 3 warning below 20, else 4 danger (pill tones).
int quota_tone(double percent);

// A card's rows after its fold: at most six unless expanded, and what the
// "more" link then counts.
struct Fold {
  std::size_t shown = 0;
  std::int64_t hidden = 0;
  std::int64_t hidden_tokens = 0;
};
Fold fold_rows(std::span<const ModelEffort* const> rows, bool expanded);

// One row of a day card: { model, effort, segments [{part, weight}],
// barWidth, cacheRead, tokens, cost }.
QVariantMap model_bill_row(const ModelEffort& row, std::int64_t largest);
// One row of a week card: { model, effort, calls, tokens, cost }.
QVariantMap combo_bill_row(const ModelEffort& row);

// The day card of one agent bill.
QVariantMap agent_card(const lumivore_core::analysis::AgentBill& bill, const ExpandedCards& expanded);

// The bill section: { tiles, quotaChips, split [{agent, weight}], lines,
// cards }. `previous` is the day before's entry in the list, if any.
QVariantMap bill_section(const lumivore_core::analysis::DayBill& bill, const std::optional<DayEntry>& previous,
                         const ExpandedCards& expanded);

}  // namespace lumivore::journal
