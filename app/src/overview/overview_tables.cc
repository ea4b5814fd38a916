// The agent, project and model tables.
#include <algorithm>

#include "format/numbers.h"
#include "format/qt_text.h"
#include "format/time_labels.h"
#include "overview/overview_page.h"
#include "overview/text_cat.h"

namespace lumivore::overview {

namespace {

std::string join(const std::vector<std::string>& parts, std::string_view glue) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += glue;
    out += parts[i];
  }
  return out;
}

// Percentages below 0.05 would round to 0.0, so they read <0.1%. For example, 0.04 gives <0.1% and
// 0.05 gives 0.1%.
std::string share_text(double percent) {
  return percent < 0.05 ? std::string("<0.1%") : cat(fixed(percent, 1), "%");
}

AgentLine agent_line(const lumivore_core::overview::AgentRow& row, int index, double token_base, bool wide) {
  AgentLine line;
  line.index = index;
  line.agent = row.agent;
  line.agent_ordinal = row.agent ? static_cast<int>(row.agent->ordinal()) : -1;
  const std::string name = row.agent ? std::string(row.agent->display_name()) : std::string("其他");
  line.name = q(name);
  line.sessions = q(count_text(row.sessions));
  // Rows without calls keep tokens, cost, meter and share at their empty defaults.
  line.has_calls = row.calls >= 1;
  if (line.has_calls) {
    // The meter is the row's fraction of all the document's tokens: 96,000 of 100,000 gives 0.96
    // and the share 96.0%.
    const double fraction = static_cast<double>(row.tokens) / token_base;
    line.tokens = q(ui::format_count(row.tokens));
    line.cost = q(price_text(row.cost));
    line.meter = fraction;
    line.share = q(share_text(fraction * 100));
  }
  // Only rows with a known agent are clickable; the 其他 row is not.
  line.clickable = row.agent.has_value();
  // The four-column narrow table carries the API-equivalent cost in the tooltip instead.
  const std::string api = line.has_calls && !wide ? " · API 等价 " + price_text(row.cost) : std::string();
  line.tooltip = q(cat(name, api, " · 首次 ", ui::relative_day_label(row.first_ms), " · 最近 ",
                       ui::relative_day_label(row.last_ms)));
  return line;
}

}  // namespace

std::vector<std::string> agents_without_tokens(const std::vector<lumivore_core::overview::AgentRow>& rows) {
  std::vector<std::string> names;
  for (const auto& row : rows) {
    // Unknown-agent rows and agents without sessions are never listed.
    if (row.agent && row.sessions >= 1 && row.calls == 0) names.emplace_back(row.agent->display_name());
  }
  return names;
}

Tables build_tables(const Document& doc, double w) {
  Tables t;
  t.wide_agents = w >= 440;
  // The base is at least 1, so an empty document divides by 1 rather than 0.
  const double token_base = static_cast<double>(std::max<std::int64_t>(doc.tokens, 1));
  for (std::size_t i = 0; i < doc.by_agent.size(); ++i) {
    const auto& row = doc.by_agent[i];
    // Rows with neither sessions nor calls are skipped. The index still records the position in
    // by_agent, so the view can look the row up there.
    if (row.sessions <= 0 && row.calls <= 0) continue;
    t.agents.push_back(agent_line(row, static_cast<int>(i), token_base, t.wide_agents));
  }
  const std::vector<std::string> quiet = agents_without_tokens(doc.by_agent);
  if (!quiet.empty()) t.agents_note = q(join(quiet, "、") + " 本地不记录 token，只有会话数");

  for (std::size_t i = 0; i < doc.projects.size(); ++i) {
    const auto& row = doc.projects[i];
    ProjectLine line;
    line.index = static_cast<int>(i);
    line.name = q(row.name);
    line.sessions = q(count_text(row.sessions));
    line.tokens = q(ui::format_count(row.tokens));
    line.cost = q(price_text(row.cost));
    line.path = row.path;
    t.projects.push_back(std::move(line));
  }
  // The note appears only when a rest count is positive; a count of 0 leaves it empty even when
  // tokens remain.
  if (doc.projects_rest.count > 0) {
    t.projects_note =
        q(cat("其余 ", doc.projects_rest.count, " 个项目 · ", ui::format_count(doc.projects_rest.tokens)));
  }

  for (std::size_t i = 0; i < doc.models.size(); ++i) {
    const auto& row = doc.models[i];
    ModelLine line;
    line.index = static_cast<int>(i);
    line.name = row.model.empty() ? QStringLiteral("(未知模型)") : q(row.model);
    line.calls = q(count_text(row.calls));
    line.tokens = q(ui::format_count(row.tokens));
    line.cost = q(price_text(row.cost));
    t.models.push_back(std::move(line));
  }
  if (doc.models_rest.count > 0) {
    t.models_note =
        q(cat("其余 ", doc.models_rest.count, " 个模型 · ", ui::format_count(doc.models_rest.tokens)));
  }
  return t;
}

}  // namespace lumivore::overview
