/*
 * Adapts the AI entity and one owned AiForm to the settings-view ports. Each port call goes
 * through a QPointer to the entity. Once the entity is destroyed, queries report nothing known and
 * requests do nothing.
 */
#include "ai/ai_form_port.h"

#include <utility>

namespace lumivore::ai {

using settings_view::AiTestState;

// Idle and any unlisted state fall through to the default-constructed state. Only a pass carries
// figures, with its token count narrowed to int64. The estimate is not reported.
AiTestState port_test_state(const AiFormTest& test) {
  if (std::holds_alternative<TestRunning>(test)) return {AiTestState::Kind::Running};
  if (std::holds_alternative<TestFailed>(test)) return {AiTestState::Kind::Failed};
  if (const auto* passed = std::get_if<TestPassed>(&test)) {
    return {AiTestState::Kind::Passed, passed->figures.secs, static_cast<std::int64_t>(passed->figures.tokens)};
  }
  return {};
}

std::optional<bool> EnginePort::engines_empty() const {
  // The result is nullopt both while the entity has no probe result yet and after it is gone. It
  // is true or false only once options exist.
  if (!ai_ || !ai_->options()) return std::nullopt;
  return ai_->options()->empty();
}

void EnginePort::ensure_loaded(bool force) {
  if (ai_) ai_->ensure_loaded(force);
}

void EnginePort::reload_settings() {
  if (ai_) ai_->reload_settings();
}

FormPort::FormPort(Ai* ai, std::optional<lumivore_core::settings::AiChoice> initial, bool allow_none)
    : ai_(ai), form_(ai, std::move(initial), allow_none) {}

void FormPort::load_choice(std::optional<lumivore_core::settings::AiChoice> choice) {
  // Reloading the choice the form holds would drop its test for nothing.
  if (choice == form_.choice()) return;
  // A differing choice replaces the form's choice and leaves its test idle.
  form_.set_choice(std::move(choice));
}

// The ids follow the probe's order. An agent the form lists only because the choice names it never
// appears here.
std::optional<std::vector<std::string>> FormPort::found_agents() const {
  if (!ai_ || !ai_->options()) return std::nullopt;
  std::vector<std::string> ids;
  ids.reserve(ai_->options()->size());
  for (const auto& option : *ai_->options()) ids.emplace_back(option.agent.id());
  return ids;
}

}  // namespace lumivore::ai
