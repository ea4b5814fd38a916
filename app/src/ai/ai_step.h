// What the guide and the settings page need of an AI form and of the AI
// entity behind it. The AI form adapts itself to this; the pages read the
// choice and the test, start tests and reload choices through it, and hear
// the form's changes through `form_changed` on the page.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/settings.h"

namespace lumivore::settings_view {

struct AiTestState {
  enum class Kind : std::uint8_t { Idle, Running, Passed, Failed };
  Kind kind = Kind::Idle;
  double secs = 0;          // of a passed test
  std::int64_t tokens = 0;  // of a passed test
};

class AiFormPort {
 public:
  virtual ~AiFormPort() = default;
  virtual std::optional<lumivore_core::settings::AiChoice> choice() const = 0;
  virtual AiTestState test() const = 0;
  virtual void start_test() = 0;
  // Replaces the choice without emitting or saving anything.
  virtual void load_choice(std::optional<lumivore_core::settings::AiChoice> choice) = 0;
  // The agent ids found on this machine; none while they load.
  virtual std::optional<std::vector<std::string>> found_agents() const = 0;
};

class AiEnginePort {
 public:
  virtual ~AiEnginePort() = default;
  // None until the engine list has loaded; then whether it is empty.
  virtual std::optional<bool> engines_empty() const = 0;
  virtual void ensure_loaded(bool force) = 0;
  virtual void reload_settings() = 0;
};

}  // namespace lumivore::settings_view
