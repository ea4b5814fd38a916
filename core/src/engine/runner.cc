/*
 * Builds an AiRunner from the settings plus environment overrides, and runs a prompt through the
 * primary choice, then through the fall-back once if the primary fails. Every choice is resolved
 * to an engine handle whose engine must be available. A fall-back that cannot be resolved is
 * dropped, while a primary that cannot be resolved is returned as the error. Labels of display
 * name and model prefix the fall-back note and the combined error, so the user sees which choice
 * failed.
 */
#include "engine/runner.h"

#include "base/env.h"
#include "base/utf8.h"

namespace lumivore_core::engine {
namespace {

// An override variable counts only when it is valid UTF-8 and not blank;
// its value is then the model, untrimmed.
std::optional<std::string> override_model(std::string_view name) {
  std::optional<std::string> value = env(name);
  // Whitespace counts as blank: the tests reject " \t" but keep "p/m " with its trailing space.
  if (!value || !utf8::valid(*value) || utf8::trim(*value).empty()) return std::nullopt;
  return value;
}

Result<RunnerChoice> resolve(const settings::AiChoice& choice) {
  const std::optional<model::Agent> agent = model::Agent::parse(choice.agent);
  if (!agent) return fail("不认识的 agent：" + choice.agent);
  // Failures for a known agent that has no usable engine (cursor in the tests) return as
  // require_engine reports them.
  LV_TRY(EngineHandle engine, require_engine(of(*agent), *agent));
  if (!engine->available()) return fail("找不到 " + std::string(agent->id()) + "：它不在登录 shell 的 PATH 里");
  return RunnerChoice{std::move(engine), choice.agent, choice.model, choice.effort};
}

std::string display_name(std::string_view agent_id) {
  const std::optional<model::Agent> agent = model::Agent::parse(agent_id);
  // An id that names no agent is shown as written, as in "mystery · gpt".
  return std::string(agent ? agent->display_name() : agent_id);
}

std::string label(const RunnerChoice& choice) { return display_name(choice.agent) + " · " + choice.model; }

RunnerReply reply_of(Reply reply, std::optional<std::string> note) {
  return RunnerReply{std::move(reply.text), std::move(reply.model), std::move(note), reply.input_tokens,
                     reply.output_tokens};
}

Result<Reply> run_choice(const RunnerChoice& choice, std::string_view system, std::string_view prompt) {
  return choice.engine->run(choice.model, choice.effort, system, prompt);
}

}  // namespace

RunnerChoice RunnerChoice::at_lowest_effort() const {
  RunnerChoice copy = *this;
  const std::span<const std::string_view> levels = engine->effort_levels();
  // An engine that lists no levels keeps the copy's own effort: in the tests Grok stays at "high"
  // and Kimi stays unset.
  if (!levels.empty()) copy.effort = std::string(levels.front());
  return copy;
}

Result<AiRunner> AiRunner::from_settings(const settings::Settings& settings) {
  // Read before the primary is chosen, so an override model keeps the user's configured effort and
  // only falls back to "low" when none was set.
  const std::optional<std::string> kept_effort = settings.ai ? settings.ai->effort : std::nullopt;

  settings::AiChoice primary;
  if (std::optional<std::string> model = override_model("AI_MODEL")) {
    primary = {"pi", std::move(*model), kept_effort.value_or("low")};
  } else if (settings.ai) {
    primary = *settings.ai;
  } else {
    return fail("还没有选择用哪个 agent 来分析");
  }

  std::optional<settings::AiChoice> fallback;
  if (std::optional<std::string> model = override_model("AI_FALLBACK")) {
    // Takes the primary's effort after any override, so "q/n" beside a claude primary at "high"
    // becomes pi at "high".
    fallback = settings::AiChoice{"pi", std::move(*model), primary.effort};
  } else {
    fallback = settings.fallback_ai;
  }
  // The comparison is made after the overrides. An identical fall-back would only repeat the
  // primary's failure, but one that differs only in effort is kept.
  if (fallback == primary) fallback.reset();

  AiRunner runner;
  if (fallback) {
    // The fall-back's resolve error is discarded. The primary is resolved afterwards, and only its
    // error can fail the build.
    if (Result<RunnerChoice> resolved = resolve(*fallback)) runner.fallback = std::move(*resolved);
  }
  LV_TRY(runner.primary, resolve(primary));
  return runner;
}

Result<RunnerReply> AiRunner::run(std::string_view system, std::string_view prompt) const {
  Result<Reply> first = run_choice(primary, system, prompt);
  if (first) return reply_of(std::move(*first), std::nullopt);
  // Without a fall-back, the primary's error returns unchanged, context included.
  if (!fallback) return fail(std::move(first).error());
  // Built before the fall-back runs, because it serves both as the fallback_note on success and as
  // the first line of the combined error.
  std::string note = label(primary) + "：" + first.error().to_string();
  Result<Reply> second = run_choice(*fallback, system, prompt);
  if (second) return reply_of(std::move(*second), std::move(note));
  return fail(note + "\n" + label(*fallback) + "：" + second.error().to_string());
}

std::string AiRunner::describe() const {
  if (!fallback) return label(primary);
  return label(primary) + " (fallback " + label(*fallback) + ")";
}

}  // namespace lumivore_core::engine
