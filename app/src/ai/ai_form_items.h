// The AI form's picker entries: agents, models and efforts, each equal to
// another by its label's bytes, titled and matched by what the user reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/models.h"
#include "model/agent.h"

namespace lumivore::ai {

// The model list's last entry, which switches to typing a name: a control
// character first, so no real model name equals it.
inline constexpr std::string_view kOtherModel = "\x01other";
inline constexpr std::string_view kOtherModelTitle = "其他模型…";

// The title, lower-cased, holds the query, trimmed and lower-cased.
bool title_matches(std::string_view title, std::string_view query);

struct AgentItem {
  std::string label;  // the agent's id
  lumivore_core::model::Agent agent;

  std::string title() const { return std::string(agent.display_name()); }
  bool matches(std::string_view query) const { return title_matches(title(), query); }
  friend bool operator==(const AgentItem& a, const AgentItem& b) { return a.label == b.label; }
};

struct ModelItem {
  std::optional<std::int64_t> uses;  // recent figure, none for entries not from the options
  std::string label;

  bool other() const { return label == kOtherModel; }
  std::string title() const { return other() ? std::string(kOtherModelTitle) : label; }
  bool matches(std::string_view query) const { return title_matches(title(), query); }
  // "· " and the figure when it is at least 1, else empty.
  std::string detail() const;
  friend bool operator==(const ModelItem& a, const ModelItem& b) { return a.label == b.label; }
};

struct EffortItem {
  std::string label;

  const std::string& title() const { return label; }
  bool matches(std::string_view query) const { return title_matches(label, query); }
  friend bool operator==(const EffortItem& a, const EffortItem& b) { return a.label == b.label; }
};

// One item per option, in the options' order.
std::vector<AgentItem> ai_form_agent_items(const std::vector<lumivore_core::engine::AgentOption>& options);
// The first option of `agent`, none when it was not probed.
const lumivore_core::engine::AgentOption* find_agent_models(
    const std::vector<lumivore_core::engine::AgentOption>& options, lumivore_core::model::Agent agent);
// The option's models with their figures, in order.
std::vector<ModelItem> ai_form_model_items(const std::vector<std::pair<std::string, std::int64_t>>& models);

// The positions of the items that match `query`, in item order.
template <class Item>
std::vector<int> matching(const std::vector<Item>& items, std::string_view query) {
  std::vector<int> out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].matches(query)) out.push_back(static_cast<int>(i));
  }
  return out;
}

}  // namespace lumivore::ai
