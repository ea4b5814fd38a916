// The AI entity and an AI form as the settings page and the first-run
// guide drive them, through the ports those views declare. A form port
// owns its form, which QML lays out; its owner hears the form's changes
// from the form itself.
#pragma once

#include <QPointer>

#include <optional>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "ai/ai_form.h"
#include "ai/ai_step.h"
#include "model/settings.h"

namespace lumivore::ai {

// The form's test as the ports report it.
settings_view::AiTestState port_test_state(const AiFormTest& test);

class EnginePort final : public settings_view::AiEnginePort {
 public:
  explicit EnginePort(Ai* ai) : ai_(ai) {}

  std::optional<bool> engines_empty() const override;
  void ensure_loaded(bool force) override;
  void reload_settings() override;

 private:
  QPointer<Ai> ai_;
};

class FormPort final : public settings_view::AiFormPort {
 public:
  FormPort(Ai* ai, std::optional<lumivore_core::settings::AiChoice> initial, bool allow_none);

  AiForm& form() { return form_; }

  std::optional<lumivore_core::settings::AiChoice> choice() const override { return form_.choice(); }
  settings_view::AiTestState test() const override { return port_test_state(form_.test()); }
  void start_test() override { form_.start_test(); }
  void load_choice(std::optional<lumivore_core::settings::AiChoice> choice) override;
  // The agents the entity probed: a configured agent the form lists
  // although it is absent is not among them.
  std::optional<std::vector<std::string>> found_agents() const override;

 private:
  QPointer<Ai> ai_;
  AiForm form_;
};

}  // namespace lumivore::ai
