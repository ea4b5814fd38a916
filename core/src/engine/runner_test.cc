/*
 * Tests AiRunner in two ways: building it from settings and environment overrides against
 * installed fake agent tools, and running it with scripted engines that answer or fail on demand.
 * Each case is rendered as one compact string or checked field by field, so the expected outcomes
 * can be read side by side. The cases cover choosing and dropping fall-backs, the text of
 * fall-back notes and combined errors, labels from describe, lowest-effort copies, and a cancel
 * that reaches both choices.
 */
#include "engine/runner.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/call.h"
#include "testing/fake_agents.h"

namespace lumivore_core::engine {
namespace {

using namespace std::chrono_literals;

// Renders a choice as "agent/model/effort", with "-" for no effort. For example "pi/p/m /low"
// keeps an override's trailing space visible.
std::string shown(const RunnerChoice& c) {
  return c.agent + "/" + c.model + "/" + c.effort.value_or("-");
}

// A failed build shows as "error: " plus its message. A successful one shows the primary, then " ;
// " and the fall-back when there is one.
std::string shown(const Result<AiRunner>& r) {
  if (!r) return "error: " + r.error().to_string();
  return shown(r->primary) + (r->fallback ? " ; " + shown(*r->fallback) : "");
}

class FromSettingsTest : public testing::FakeAgentTest {};

TEST_F(FromSettingsTest, ChoicesAndOverrides) {
  // Tools for claude, codex and pi are installed, so those resolve as available. grok and kimi are
  // not installed and fail the availability check.
  for (const char* tool : {"claude", "codex", "pi"}) agents_.install_recording(tool);
  using settings::AiChoice;
  struct Case {
    std::string name;
    std::optional<AiChoice> ai;
    std::optional<AiChoice> fallback_ai;
    std::vector<std::pair<std::string, std::string>> env;
    std::string expected;
  };
  // A primary with an explicit effort, which lets the cases show which effort an override carries.
  const AiChoice claude_high{"claude", "opus", "high"};
  const AiChoice codex{"codex", "gpt", std::nullopt};
  // Each case sets its variables on a fresh ScopedEnv. The cases include the new and legacy
  // variable names, an empty new variable that hides the legacy one, and fall-backs that are
  // unknown, uninstalled or without engine, which are dropped with no error.
  const Case cases[] = {
      {"nothing chosen", std::nullopt, codex, {}, "error: 还没有选择用哪个 agent 来分析"},
      {"blank override", std::nullopt, std::nullopt, {{"LUMIVORE_AI_MODEL", " \t"}},
       "error: 还没有选择用哪个 agent 来分析"},
      {"override not UTF-8", std::nullopt, std::nullopt, {{"LUMIVORE_AI_MODEL", "m\xff"}},
       "error: 还没有选择用哪个 agent 来分析"},
      {"override without settings", std::nullopt, std::nullopt, {{"LUMIVORE_AI_MODEL", "p/m "}}, "pi/p/m /low"},
      {"legacy override", std::nullopt, std::nullopt, {{"QW_AI_MODEL", "p/m"}}, "pi/p/m/low"},
      // An empty new variable is set: it hides the legacy one.
      {"empty override hides the legacy one", claude_high, std::nullopt,
       {{"LUMIVORE_AI_MODEL", ""}, {"QW_AI_MODEL", "p/m"}}, "claude/opus/high"},
      {"override keeps the effort", claude_high, std::nullopt, {{"LUMIVORE_AI_MODEL", "p/m"}}, "pi/p/m/high"},
      {"settings", claude_high, codex, {}, "claude/opus/high ; codex/gpt/-"},
      {"fallback override takes the primary's effort", claude_high, codex, {{"LUMIVORE_AI_FALLBACK", "q/n"}},
       "claude/opus/high ; pi/q/n/high"},
      {"fallback equal to the primary", claude_high, claude_high, {}, "claude/opus/high"},
      {"fallback differing in effort", claude_high, AiChoice{"claude", "opus", std::nullopt}, {},
       "claude/opus/high ; claude/opus/-"},
      {"fallback without engine", codex, AiChoice{"cursor", "x", std::nullopt}, {}, "codex/gpt/-"},
      {"fallback not installed", codex, AiChoice{"kimi", "k2", std::nullopt}, {}, "codex/gpt/-"},
      {"fallback unknown", codex, AiChoice{"Codex", "x", std::nullopt}, {}, "codex/gpt/-"},
      {"primary without engine", AiChoice{"cursor", "x", std::nullopt}, codex, {},
       "error: Cursor 还不能在后台运行"},
      {"primary unknown", AiChoice{"gpt", "x", std::nullopt}, std::nullopt, {}, "error: 不认识的 agent：gpt"},
      {"primary not installed", AiChoice{"grok", "x", std::nullopt}, std::nullopt, {},
       "error: 找不到 grok：它不在登录 shell 的 PATH 里"},
  };
  for (const Case& c : cases) {
    // Scoped per case, so the variables set for one case do not leak into the next.
    testing::ScopedEnv env;
    for (const auto& [name, value] : c.env) env.set(name, value);
    settings::Settings s;
    s.ai = c.ai;
    s.fallback_ai = c.fallback_ai;
    // The case name is streamed so that a failure points at the row that broke.
    EXPECT_EQ(shown(AiRunner::from_settings(s)), c.expected) << c.name;
  }
}

// Stands in for an agent tool: answers, or fails, as told.
class ScriptedEngine final : public Engine {
 public:
  // answer decides the outcome from the model alone, and run checks that the system text and
  // prompt arrive unchanged.
  ScriptedEngine(model::Agent agent, std::function<Result<Reply>(std::string_view model)> answer)
      : agent_(agent), answer_(std::move(answer)) {}
  model::Agent agent() const override { return agent_; }
  std::optional<std::filesystem::path> command() const override { return "/fake"; }
  // Takes the real agent's effort levels, so at_lowest_effort behaves as it would with the
  // production engine.
  std::span<const std::string_view> effort_levels() const override { return of(agent_)->effort_levels(); }
  bool logs_effort() const override { return false; }
  Result<Reply> run(std::string_view model, const std::optional<std::string>&, std::string_view system,
                    std::string_view prompt) const override {
    EXPECT_EQ(system, "SYS");
    EXPECT_EQ(prompt, "PROMPT");
    return answer_(model);
  }

 private:
  model::Agent agent_;
  std::function<Result<Reply>(std::string_view)> answer_;
};

RunnerChoice choice(model::Agent agent, std::string model, Result<Reply> answer) {
  // The lambda captures answer by copy, so every run of this engine returns the same result.
  auto engine = std::make_shared<ScriptedEngine>(agent, [answer](std::string_view) { return answer; });
  return RunnerChoice{engine, std::string(agent.id()), std::move(model), std::nullopt};
}

// Fixed token counts of 11 in and 22 out, so the test can check that they pass through to
// RunnerReply.
Reply reply(std::string text, std::string model) { return Reply{std::move(text), std::move(model), 11, 22, 1.5}; }

TEST(AiRunnerTest, FallbackAnswersWithANote) {
  const RunnerChoice ok = choice(model::Agent::Claude, "opus", reply("hi", "opus-4"));
  // An error with context, used to show that the context survives into notes and errors.
  const RunnerChoice broken = choice(model::Agent::Claude, "opus", fail(Error("boom").context("outer")));
  const RunnerChoice backup = choice(model::Agent::Codex, "gpt", reply("from codex", "gpt"));
  const RunnerChoice broken_backup = choice(model::Agent::Codex, "gpt", fail(model_error("quota")));

  // A primary that succeeds leaves the fall-back unused, and the note stays absent.
  Result<RunnerReply> r = AiRunner{ok, backup}.run("SYS", "PROMPT");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->text, "hi");
  EXPECT_EQ(r->model, "opus-4");
  EXPECT_EQ(r->fallback_note, std::nullopt);
  EXPECT_EQ(r->input_tokens, 11);
  EXPECT_EQ(r->output_tokens, 22);

  // Without a fall-back, the primary's error comes back unchanged.
  r = AiRunner{broken, std::nullopt}.run("SYS", "PROMPT");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), Error("boom").context("outer"));  // unchanged, context and all

  r = AiRunner{broken, backup}.run("SYS", "PROMPT");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->text, "from codex");
  // The note joins the primary's label and its full error chain, outermost context first.
  EXPECT_EQ(r->fallback_note, "Claude Code · opus：outer: boom");

  r = AiRunner{broken, broken_backup}.run("SYS", "PROMPT");
  ASSERT_FALSE(r);
  // Both errors are joined by one line feed, each preceded by its own label. The fall-back's model
  // error keeps its own prefix.
  EXPECT_EQ(r.error().to_string(), "Claude Code · opus：outer: boom\nCodex · gpt：模型返回错误：quota");
}

TEST(AiRunnerTest, Describe) {
  const RunnerChoice pi = choice(model::Agent::Pi, "p/m", reply("x", "x"));
  const RunnerChoice codex = choice(model::Agent::Codex, "gpt", reply("x", "x"));
  RunnerChoice odd = codex;
  odd.agent = "mystery";
  EXPECT_EQ((AiRunner{pi, std::nullopt}.describe()), "Pi · p/m");
  EXPECT_EQ((AiRunner{pi, codex}.describe()), "Pi · p/m (fallback Codex · gpt)");
  // An agent id that names no agent is shown as written.
  EXPECT_EQ((AiRunner{odd, std::nullopt}.describe()), "mystery · gpt");
}

TEST(AiRunnerTest, LowestEffortForPlanning) {
  // Each row pairs an agent and a starting effort with the effort expected after at_lowest_effort.
  // Engines with levels move to their first level, and the others keep what they had.
  const struct {
    model::Agent agent;
    std::optional<std::string> effort;
    std::optional<std::string> expected;
  } cases[] = {
      {model::Agent::Claude, "max", "low"},
      {model::Agent::Codex, std::nullopt, "low"},
      {model::Agent::Pi, "high", "off"},
      {model::Agent::Grok, "high", "high"},
      {model::Agent::Kimi, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    RunnerChoice original = choice(c.agent, "m", reply("x", "x"));
    original.effort = c.effort;
    const RunnerChoice low = original.at_lowest_effort();
    EXPECT_EQ(low.effort, c.expected) << c.agent.id();
    // The copy shares the engine handle instead of building a new engine.
    EXPECT_EQ(low.engine, original.engine);
    EXPECT_EQ(low.model, "m");
  }
}

// A cancelled run with a fall-back: the primary stops, the fall-back's
// tool is started all the same and stops at its first look at the flag.
TEST_F(FromSettingsTest, CancelReachesBothChoices) {
  for (const char* tool : {"claude", "codex"}) agents_.install_recording(tool);
  // Every started tool sleeps well past the test, so the expected errors can come only from the
  // cancel.
  then("PATH=/usr/bin:/bin; sleep 30\n");
  settings::Settings s;
  s.ai = settings::AiChoice{"claude", "opus", std::nullopt};
  s.fallback_ai = settings::AiChoice{"codex", "gpt", std::nullopt};
  Result<AiRunner> runner = AiRunner::from_settings(s);
  ASSERT_TRUE(runner) << runner.error().to_string();
  const Cancel cancel;
  // Cancelled before the run, so the primary stops at once and the fall-back is still started.
  cancel.cancel();
  const LimitsGuard limits = Limits::set(60s, cancel);
  Result<RunnerReply> r = runner->run("SYS", "PROMPT");
  ASSERT_FALSE(r);
  // Both choices report the cancel, joined in the same form as any other double failure.
  EXPECT_EQ(r.error().to_string(), "Claude Code · opus：已取消\nCodex · gpt：已取消");
}

}  // namespace
}  // namespace lumivore_core::engine
