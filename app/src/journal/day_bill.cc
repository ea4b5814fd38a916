/*
 * Builds the day's bill section as nested maps: three stat tiles, quota chips, the cost split and
 * legend lines over paying agents, and one card per agent. bill_section calls agent_card for each
 * AgentBill, which finds the widest fresh-token total over all of its rows, folds the list with
 * fold_rows against the ExpandedCards set, and renders the kept rows with model_bill_row. The
 * filters paying_bills, quota_items and combos_of_agent keep input order and return pointers into
 * their input.
 */
#include "journal/day_bill.h"

#include <algorithm>
#include <array>

#include "format/numbers.h"
#include "format/qt_text.h"
#include "journal/journal_text.h"
#include "overview/text_cat.h"

namespace lumivore::journal {

using lumivore_core::analysis::AgentBill;
using overview::cat;
using overview::fixed;

namespace {

// split_unit separates the number from a trailing unit of a formatted value; with no unit the unit
// field is an empty string.
QVariantMap split_tile(const char* id, const char* label, const std::string& value, const std::string& sub) {
  auto [number, unit] = ui::split_unit(value);
  return QVariantMap{{"id", id}, {"label", label}, {"value", q(number)}, {"unit", q(unit.value_or(""))},
                     {"sub", q(sub)}};
}

// An empty model name shows a placeholder label; an empty effort below shows a dash.
QString model_name(const ModelEffort& row) { return row.model.empty() ? QStringLiteral("(未知模型)") : q(row.model); }
QString effort_text(const ModelEffort& row) { return row.effort.empty() ? QStringLiteral("—") : q(row.effort); }

}  // namespace

std::vector<const AgentBill*> paying_bills(const std::vector<AgentBill>& bills) {
  std::vector<const AgentBill*> out;
  for (const AgentBill& bill : bills) {
    // Only a cost above zero counts, so zero and negative bills are left out.
    if (bill.cost > 0.0) out.push_back(&bill);
  }
  return out;
}

std::vector<std::pair<Agent, double>> quota_items(const std::vector<AgentBill>& bills) {
  std::vector<std::pair<Agent, double>> out;
  for (const AgentBill& bill : bills) {
    // Only bills whose quota_spent holds a value make a chip.
    if (bill.quota_spent) out.emplace_back(bill.agent, *bill.quota_spent);
  }
  return out;
}

std::vector<const ModelEffort*> combos_of_agent(const std::vector<ModelEffort>& rows, Agent agent) {
  std::vector<const ModelEffort*> out;
  for (const ModelEffort& row : rows) {
    if (row.agent == agent) out.push_back(&row);
  }
  return out;
}

// Boundaries as tested: 4.9 gives 0, 5 gives 3, 19.6 gives 3, 20 gives 4; any negative value gives
// 0.
int quota_tone(double percent) {
  if (percent < 5) return 0;
  if (percent < 20) return 3;
  return 4;
}

// Example with seven rows collapsed: shown 6, hidden 1, hidden_tokens the tokens of the seventh
// row; six rows or fewer never hide anything.
Fold fold_rows(std::span<const ModelEffort* const> rows, bool expanded) {
  constexpr std::size_t kShown = 6;
  Fold fold;
  fold.shown = expanded ? rows.size() : std::min(rows.size(), kShown);
  if (rows.size() > kShown) {
    fold.hidden = static_cast<std::int64_t>(rows.size() - kShown);
    for (std::size_t i = kShown; i < rows.size(); ++i) fold.hidden_tokens += rows[i]->tokens;
  }
  // Expanding zeroes hidden but keeps hidden_tokens summed, so callers must test hidden, as
  // agent_card does, before showing the link.
  if (expanded) fold.hidden = 0;
  return fold;
}

QVariantMap model_bill_row(const ModelEffort& row, std::int64_t largest) {
  // Labelled by their token-part colour: input, output, cache write.
  const std::array<std::pair<int, std::int64_t>, 3> buckets{{{0, row.input}, {1, row.output}, {2, row.cache_writes}}};
  QVariantList segments;
  // Buckets at or below zero are dropped; each segment's weight is its raw token count, and part
  // is the colour label 0, 1 or 2.
  for (const auto& [count, part] : nonzero_buckets(buckets)) {
    segments.append(QVariantMap{{"part", part}, {"weight", static_cast<double>(count)}});
  }
  // Fresh tokens are input, output and cache writes, clamped at 0 so a negative sum draws no bar.
  const std::int64_t fresh = std::max<std::int64_t>(0, row.input + row.output + row.cache_writes);
  // Bar scales fresh against `largest` up to 110 with a floor of 4: with largest 1100, fresh 10
  // gives 1 and so 4, fresh 550 gives 55. `largest` must be above zero.
  const double width = std::max(4.0, 110.0 * static_cast<double>(fresh) / static_cast<double>(largest));
  // Cache reads as a percent of all the row's tokens; fewer than 1 token gives 0.
  const double cache_share =
      row.tokens < 1 ? 0.0 : static_cast<double>(row.cache_reads) / static_cast<double>(row.tokens) * 100;
  return QVariantMap{
      {"model", model_name(row)},
      {"effort", effort_text(row)},
      {"hasEffort", !row.effort.empty()},
      {"segments", segments},
      {"barWidth", width},
      {"cacheRead", q(cat("缓存读 ", fixed(cache_share, 0), "%"))},
      {"tokens", q(ui::format_count(row.tokens))},
      {"cost", q(ui::format_usd(row.cost))},
  };
}

QVariantMap combo_bill_row(const ModelEffort& row) {
  return QVariantMap{
      {"model", model_name(row)},
      {"effort", effort_text(row)},
      {"hasEffort", !row.effort.empty()},
      {"calls", q(cat(count_text(row.calls), " 次"))},
      {"tokens", q(ui::format_count(row.tokens))},
      {"cost", q(ui::format_usd(row.cost))},
  };
}

QVariantMap agent_card(const AgentBill& bill, const ExpandedCards& expanded) {
  std::vector<const ModelEffort*> rows;
  rows.reserve(bill.models.size());
  // Starts at 1 so a bill whose rows are all empty still gives model_bill_row a nonzero divisor.
  std::int64_t largest = 1;
  for (const ModelEffort& row : bill.models) {
    rows.push_back(&row);
    // Measured over every row, folded ones included, so the visible bars keep the scale of a
    // larger hidden row.
    largest = std::max(largest, std::max<std::int64_t>(0, row.input + row.output + row.cache_writes));
  }
  // The key is scope 0, the day, with the agent's ordinal.
  const Fold fold = fold_rows(rows, expanded.contains({0, bill.agent.ordinal()}));
  QVariantList shown;
  for (std::size_t i = 0; i < fold.shown; ++i) shown.append(model_bill_row(*rows[i], largest));
  // The quota text rounds (19.6 shows "20%") while quotaTone uses the unrounded figure, so it
  // stays 3; "more" is empty unless rows are hidden.
  QVariantMap card{
      {"agent", static_cast<int>(bill.agent.ordinal())},
      {"name", q(bill.agent.display_name())},
      {"hasQuota", bill.quota_spent.has_value()},
      {"quota", bill.quota_spent ? q(cat("本周额度 ", fixed(*bill.quota_spent, 0), "%")) : QStringLiteral("无额度数据")},
      {"quotaTone", bill.quota_spent ? quota_tone(*bill.quota_spent) : 0},
      {"tokens", q(ui::format_count(bill.tokens))},
      {"sub", q(cat(ui::format_usd(bill.cost), " · ", count_text(bill.calls), " 次调用"))},
      {"rows", shown},
      {"more", fold.hidden > 0 ? q(cat("其余 ", fold.hidden, " 个组合 · ", ui::format_count(fold.hidden_tokens)))
                               : QString()},
  };
  return card;
}

QVariantMap bill_section(const lumivore_core::analysis::DayBill& bill, const std::optional<DayEntry>& previous,
                         const ExpandedCards& expanded) {
  // Cache reads are summed from the model rows but divided by the bill's own token total: 250 over
  // 1000 gives 25%.
  std::int64_t cache_reads = 0;
  for (const AgentBill& agent : bill.agents) {
    for (const ModelEffort& row : agent.models) cache_reads += row.cache_reads;
  }
  const double cache_share =
      bill.tokens < 1 ? 0.0 : static_cast<double>(cache_reads) / static_cast<double>(bill.tokens) * 100;
  QVariantList tiles{
      split_tile("bill-tokens", "Token", ui::format_count(bill.tokens), cat("缓存读 ", fixed(cache_share, 0), "%")),
      split_tile("bill-cost", "API 等价", ui::format_usd(bill.cost),
                 previous ? cat("前一天 ", ui::format_usd(previous->cost)) : std::string()),
      split_tile("bill-calls", "调用", count_text(bill.calls), cat(bill.agents.size(), " 家 agent")),
  };
  QVariantList chips;
  for (const auto& [agent, share] : quota_items(bill.agents)) {
    chips.append(QVariantMap{{"agent", static_cast<int>(agent.ordinal())},
                             {"text", q(cat(fixed(share, 0), "%"))},
                             {"tone", quota_tone(share)}});
  }
  // A floor of 1e-9 keeps the division defined when the day's cost is 0.
  const double base = std::max(bill.cost, 1e-9);
  QVariantList split;
  QVariantList lines;
  for (const AgentBill* paying : paying_bills(bill.agents)) {
    // Share of the day's cost: 3 out of 4 gives 0.75, shown as "75%" through format_share.
    const double fraction = paying->cost / base;
    split.append(QVariantMap{{"agent", static_cast<int>(paying->agent.ordinal())}, {"weight", fraction}});
    lines.append(QVariantMap{{"agent", static_cast<int>(paying->agent.ordinal())},
                             {"name", q(paying->agent.display_name())},
                             {"share", q(format_share(fraction * 100))},
                             {"cost", paying->cost}});
  }
  QVariantList cards;
  // Every agent gets a card, whether it paid or not.
  for (const AgentBill& agent : bill.agents) cards.append(agent_card(agent, expanded));
  return QVariantMap{{"tiles", tiles}, {"quotaChips", chips}, {"split", split}, {"lines", lines}, {"cards", cards}};
}

}  // namespace lumivore::journal
