/*
 * Turns probed agent options into picker entries and matches their titles against a search query.
 * Agent entries take the agent's id as label, and model entries carry the option's use figure. Any
 * query that trims to nothing matches every title, because a contained empty string is always
 * found.
 */
#include "ai/ai_form_items.h"

#include <QString>

#include "format/numbers.h"

namespace lumivore::ai {

bool title_matches(std::string_view title, std::string_view query) {
  // Both sides are lower-cased, so a query in capitals still matches a lower-case title.
  const QString t = QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())).toLower();
  // Spaces around the typed text are no part of it, as in the select's own filter.
  const QString q = QString::fromUtf8(query.data(), static_cast<qsizetype>(query.size())).trimmed().toLower();
  return t.contains(q);
}

std::string ModelItem::detail() const {
  // An absent figure and one below 1 both give an empty detail. For example, 0 gives "" and 12345
  // gives "· 1.23 万".
  if (!uses || *uses < 1) return {};
  return "· " + ui::format_count(*uses);
}

std::vector<AgentItem> ai_form_agent_items(const std::vector<lumivore_core::engine::AgentOption>& options) {
  std::vector<AgentItem> out;
  out.reserve(options.size());
  // The label is the agent's id, and items compare equal by label alone.
  for (const auto& option : options) out.push_back({std::string(option.agent.id()), option.agent});
  return out;
}

const lumivore_core::engine::AgentOption* find_agent_models(
    const std::vector<lumivore_core::engine::AgentOption>& options, lumivore_core::model::Agent agent) {
  // A linear scan that returns a pointer into `options`. The pointer is valid only while that
  // vector lives unchanged.
  for (const auto& option : options) {
    if (option.agent == agent) return &option;
  }
  return nullptr;
}

std::vector<ModelItem> ai_form_model_items(const std::vector<std::pair<std::string, std::int64_t>>& models) {
  std::vector<ModelItem> out;
  // Two spare slots, for the extra entries the form's model list can hold around these.
  out.reserve(models.size() + 2);
  // Each pair is (name, uses), while ModelItem declares uses before label, hence the swapped
  // order.
  for (const auto& [name, uses] : models) out.push_back({uses, name});
  return out;
}

}  // namespace lumivore::ai
