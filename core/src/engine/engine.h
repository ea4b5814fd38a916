// Agent command-line tools used as one-shot AI engines. The program has no
// AI of its own: every AI feature hands one system prompt and one prompt to
// one of the user's installed agent tools, run once as a child process, and
// reads the answer from its output.
//
// Engines hold no state; each is an immutable value behind a shared handle,
// usable from any thread. A run blocks its thread under that thread's
// `Limits` (engine/call.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/agent.h"
#include "base/error.h"

namespace lumivore_core::engine {

// The answer of one engine run.
struct Reply {
  std::string text;  // trimmed, never empty
  // The model that answered: the one the tool reports, else the one asked for.
  std::string model;
  std::int64_t input_tokens = 0;  // cache reads and writes included where the tool reports them
  std::int64_t output_tokens = 0;
  double secs = 0;  // wall-clock seconds of the child process
};

class Engine {
 public:
  virtual ~Engine() = default;

  virtual model::Agent agent() const = 0;
  // The tool's program, or none when it cannot be found.
  virtual std::optional<std::filesystem::path> command() const = 0;
  bool available() const { return command().has_value(); }
  // The effort names the tool accepts, lowest first; may be empty.
  virtual std::span<const std::string_view> effort_levels() const = 0;
  // Whether the agent's own logs record the effort of each model call.
  virtual bool logs_effort() const = 0;
  // The part of a model text that the tool's answers name as their model
  // (what `Reply::model` holds when the tool reports one).
  virtual std::string_view reported_model(std::string_view model) const { return model; }
  // One AI call. The prompt is redacted before it reaches the tool; the
  // system prompt is passed as it is.
  virtual Result<Reply> run(std::string_view model, const std::optional<std::string>& effort,
                            std::string_view system, std::string_view prompt) const = 0;
};

using EngineHandle = std::shared_ptr<const Engine>;

// The six engines, always in the order Claude Code, Codex, Pi, Grok, Kimi,
// OpenCode.
std::vector<EngineHandle> all();
// The first engine of `all()` for the agent; none for agents without one.
EngineHandle of(model::Agent agent);
// `engine` itself, or the error "{display name} 还不能在后台运行".
Result<EngineHandle> require_engine(EngineHandle engine, model::Agent agent);

// --- errors the engines share ----------------------------------------------

inline constexpr std::string_view kModelErrorLabel = "模型返回错误";
inline constexpr std::string_view kKimiErrorLabel = "kimi 运行失败";

// An answer that the tool refused or reported as failed travels as an
// error whose root cause reads "{label}：{message}".
Error refused(std::string_view label, std::string_view message);
// The message of a refusal (without its label), none for other errors.
std::optional<std::string> refused_message(const Error& error);

// refused(kModelErrorLabel, error_text(printed)).
Error model_error(std::string_view printed);
// A readable message from what a tool printed: the text before an embedded
// JSON object followed by that object's "error"."message" or "message";
// otherwise the trimmed text.
std::string error_text(std::string_view printed);
// The text to show a user for a failed call: a refusal's message alone,
// otherwise the whole chain "outer: cause".
std::string failure_reason(const Error& error);

// --- small helpers around the runner -------------------------------------

// Runs `engine` once with the fixed connectivity-test prompts.
Result<Reply> test(const Engine& engine, std::string_view model, const std::optional<std::string>& effort);

// Expected tokens of one daily report: base plus the mean of the first 7
// samples (integer division), or twice the base without samples.
std::int64_t report_estimate(std::int64_t base, std::span<const std::int64_t> samples);

// An effort level's place from least to most effort: "off" 0 .. "ultra" 7,
// any other text 8.
unsigned effort_rank(std::string_view effort);

// One row of the pi tool's model listing.
struct PiModel {
  std::string provider;
  std::string model;
  std::string third;  // the third column, unchanged
  bool flag = false;  // the fifth column is exactly "yes"

  friend bool operator==(const PiModel&, const PiModel&) = default;
};
// None for the header, blank lines and lines of fewer than five columns.
std::optional<PiModel> parse_pi_model_line(std::string_view line);

}  // namespace lumivore_core::engine
