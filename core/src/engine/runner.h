// The runner that the AI features call: the preferred engine choice from the
// settings, and an optional fall-back that answers when the preferred one
// fails. A runner is built per use and is immutable; copies share the
// engine handles. Tests build one directly around an `Engine` of their own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "base/error.h"
#include "model/settings.h"

namespace lumivore_core::engine {

struct RunnerChoice {
  EngineHandle engine;
  std::string agent;  // the agent id as configured ("claude")
  std::string model;  // handed to the engine unchanged
  std::optional<std::string> effort;

  // The same choice at the engine's lowest effort level (its own effort
  // when the engine lists none): planning calls run cheaply.
  RunnerChoice at_lowest_effort() const;
};

struct RunnerReply {
  std::string text;
  std::string model;
  // Present only when the primary failed and the fall-back answered:
  // "{display name} · {model}：{error chain}".
  std::optional<std::string> fallback_note;
  std::int64_t input_tokens = 0;
  std::int64_t output_tokens = 0;
};

struct AiRunner {
  RunnerChoice primary;
  std::optional<RunnerChoice> fallback;

  // The settings' `ai` and `fallback_ai`, each replaced by a pi choice when
  // LUMIVORE_AI_MODEL / LUMIVORE_AI_FALLBACK (or the QW_ forms) name a
  // model. An unusable fall-back is dropped silently; an unusable primary
  // is the error.
  static Result<AiRunner> from_settings(const settings::Settings& settings);

  // Runs the primary and, when it fails, the fall-back once. Blocks under
  // the calling thread's limits.
  Result<RunnerReply> run(std::string_view system, std::string_view prompt) const;

  // "{display name} · {model}", with " (fallback {label})" when there is a
  // fall-back.
  std::string describe() const;
};

}  // namespace lumivore_core::engine
