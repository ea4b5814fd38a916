// The six engines, one per agent tool. Each is stateless; what it passes to
// its tool and how it reads the answer is in its own source file.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/call.h"
#include "engine/engine.h"

namespace lumivore_core::engine {

// What a tool that streams its answer printed: the answer's parts, and the
// session the run left, whose own records hold the token counts.
struct StreamedAnswer {
  std::vector<std::string> parts;  // trimmed, none empty; at least one
  std::optional<std::string> session_id;
};

// `claude -p --output-format json`, the prompt on standard input.
class ClaudeCode final : public Engine {
 public:
  model::Agent agent() const override { return model::Agent::Claude; }
  std::optional<std::filesystem::path> command() const override;
  std::span<const std::string_view> effort_levels() const override;
  bool logs_effort() const override { return false; }
  Result<Reply> run(std::string_view model, const std::optional<std::string>& effort, std::string_view system,
                    std::string_view prompt) const override;
  // The reply in the tool's output: its "result", the model in its usage
  // (else `model`) and its token counts; an error for a failed or empty
  // answer.
  static Result<Reply> read_reply(const CallOutput& output, std::string_view model);
};

// `codex exec --json`, read-only and ephemeral, the prompt on standard input.
class Codex final : public Engine {
 public:
  model::Agent agent() const override { return model::Agent::Codex; }
  std::optional<std::filesystem::path> command() const override;
  std::span<const std::string_view> effort_levels() const override;
  bool logs_effort() const override { return true; }
  Result<Reply> run(std::string_view model, const std::optional<std::string>& effort, std::string_view system,
                    std::string_view prompt) const override;
  // The reply in the tool's event stream: its last agent message and the
  // latest turn's usage; the stream's error when no message came.
  static Result<Reply> read_reply(const CallOutput& output, std::string_view model);
};

// The pi program: LUMIVORE_PI (or QW_PI), else the settings' `pi_path`,
// when that names an existing file; else "pi" on the agents' PATH.
std::optional<std::filesystem::path> pi_program();

// `pi -p --mode json` stripped to a bare question and answer, the prompt on
// standard input.
class Pi final : public Engine {
 public:
  model::Agent agent() const override { return model::Agent::Pi; }
  std::optional<std::filesystem::path> command() const override { return pi_program(); }
  std::span<const std::string_view> effort_levels() const override;
  bool logs_effort() const override { return false; }
  // "provider/id" is handed over as its two parts; pi names the id alone.
  std::string_view reported_model(std::string_view model) const override;
  Result<Reply> run(std::string_view model, const std::optional<std::string>& effort, std::string_view system,
                    std::string_view prompt) const override;
  // The reply in the tool's event stream: the last assistant message that
  // holds text; the kept error message when none does.
  static Result<Reply> read_reply(const CallOutput& output, std::string_view model);
  // The rows of `pi --list-models` (engine/models.h); "找不到 pi" without the
  // tool.
  static Result<std::vector<PiModel>> models();
};

// `grok --prompt-file FILE --output-format json`, the prompt in a private
// file of the scratch directory that is removed after the run.
class Grok final : public Engine {
 public:
  model::Agent agent() const override { return model::Agent::Grok; }
  std::optional<std::filesystem::path> command() const override;
  std::span<const std::string_view> effort_levels() const override { return {}; }
  bool logs_effort() const override { return true; }
  Result<Reply> run(std::string_view model, const std::optional<std::string>& effort, std::string_view system,
                    std::string_view prompt) const override;
  // The reply in the tool's output document: its "text", the model in its
  // usage (else `model`) and its token counts.
  static Result<Reply> read_reply(const CallOutput& output, std::string_view model);
};

// `kimi -p PROMPT --output-format stream-json`; token counts come from the
// session log the run leaves.
class Kimi final : public Engine {
 public:
  model::Agent agent() const override { return model::Agent::Kimi; }
  std::optional<std::filesystem::path> command() const override;
  std::span<const std::string_view> effort_levels() const override { return {}; }
  bool logs_effort() const override { return false; }
  Result<Reply> run(std::string_view model, const std::optional<std::string>& effort, std::string_view system,
                    std::string_view prompt) const override;
  // The assistant's parts and the session id in the tool's stream; the
  // tool's "error:" line when no part came.
  static Result<StreamedAnswer> read_answer(const CallOutput& output);
};

// `opencode run --standalone --format json`; token counts come from
// OpenCode's own databases.
class OpenCode final : public Engine {
 public:
  model::Agent agent() const override { return model::Agent::OpenCode; }
  std::optional<std::filesystem::path> command() const override;
  std::span<const std::string_view> effort_levels() const override { return {}; }
  bool logs_effort() const override { return true; }
  Result<Reply> run(std::string_view model, const std::optional<std::string>& effort, std::string_view system,
                    std::string_view prompt) const override;
  // The text parts and the session id in the tool's event stream; the
  // stream's error when no part came.
  static Result<StreamedAnswer> read_answer(const CallOutput& output);
};

}  // namespace lumivore_core::engine
