/*
 * Builds the AI set-up samples the screenshots show. sample_ai_options fixes the agent list.
 * sample_ai makes an Ai entity whose seams give no runner choice, those options and an unfinished
 * scan, then loads it and waits for background jobs. AiSamples makes one entity, shared by all
 * dialogs but the probing one, which gets none. It then drives three dialogs into tested or
 * agent-chosen states with canned test bodies, waiting for jobs after creation and after driving.
 * ai_ is declared first, so it is destroyed after the dialogs that hold its raw pointer.
 */
#include "testing/ai_samples.h"

#include <chrono>

#include "analysis/store.h"
#include "jobs/pending.h"

namespace lumivore::testing {

namespace engine = lumivore_core::engine;
using lumivore_core::model::Agent;

namespace {

// Fills an AgentOption field by field, moving the lists in.
engine::AgentOption option(Agent agent, std::vector<std::pair<std::string, std::int64_t>> models,
                           std::vector<std::string> efforts, std::int64_t recent) {
  engine::AgentOption o;
  o.agent = agent;
  o.models = std::move(models);
  o.efforts = std::move(efforts);
  o.recent = recent;
  return o;
}

// The test body ignores all its arguments and returns the same stored result on every call, so no
// agent is run.
ai::AiForm::TestBody answering(lumivore_core::Result<ai::TestFigures> result) {
  return [result](const std::string&, const std::string&, const std::optional<std::string>&,
                  const engine::Cancel&) { return result; };
}

}  // namespace

std::vector<engine::AgentOption> sample_ai_options() {
  return {
      option(Agent::Claude, {{"claude-sonnet-4-5", 12345678}, {"claude-opus-4-1", 2345000}},
             {"low", "medium", "high", "xhigh", "max"}, 14690678),
      option(Agent::Codex, {{"gpt-5-codex", 8800000}}, {"minimal", "low", "medium", "high"}, 8800000),
      option(Agent::Pi, {{"zai/glm-4.6", 52000}},
             {"off", "minimal", "low", "medium", "high", "xhigh", "max"}, 52000),
      option(Agent::Kimi, {}, {}, 0),
  };
}

std::unique_ptr<ai::Ai> sample_ai(const std::filesystem::path& data_dir, std::vector<engine::AgentOption> options) {
  ai::AiSeams seams;
  // The runner seam yields an outcome built from a message string instead of a runner, so the
  // entity starts with no choice.
  seams.load_runner = [] { return ai::RunnerOutcome(std::string("还没有选择用哪个 agent 来分析")); };
  // The options are moved into the lambda once and returned by copy on each call.
  seams.load_options = [options = std::move(options)] { return options; };
  seams.scan_done = [] { return false; };
  seams.analyses_path = data_dir / "analyses.db";
  auto made = ai::Ai::create(nullptr, std::move(seams));
  // If creation fails, the result is null. AiSamples then passes a null entity to the dialogs it
  // builds on ai_.
  if (!made) return nullptr;
  std::unique_ptr<ai::Ai> ai = std::move(made).value();
  // Loads the entity, then waits up to 5 s for the jobs, so the probe's options are in before any
  // dialog reads them.
  ai->ensure_loaded(true);
  jobs::wait_until_idle(std::chrono::seconds(5));
  return ai;
}

AiSamples::AiSamples(const std::filesystem::path& data_dir) {
  ai_ = sample_ai(data_dir, sample_ai_options());
  ai::SettingsAccess settings;
  settings.read = [] { return lumivore_core::settings::Settings(); };
  settings.save = [](lumivore_core::settings::Settings) -> lumivore_core::Result<void> { return {}; };
  settings.now_ms = [] { return std::int64_t{0}; };
  const lumivore_core::analysis::Date day = std::chrono::year{2026} / std::chrono::May / 11;

  // The probing dialog gets no entity, unlike the four dialogs and forms after it.
  probing_ = std::make_unique<ai::AiSetupDialog>(nullptr, ai::AiPurpose::day(day), settings);
  passed_ = std::make_unique<ai::AiSetupDialog>(ai_.get(), ai::AiPurpose::day(day), settings);
  failed_ = std::make_unique<ai::AiSetupDialog>(ai_.get(), ai::AiPurpose::ask("上周做了什么？"), settings);
  efforts_ = std::make_unique<ai::AiSetupDialog>(ai_.get(), ai::AiPurpose::session("pi:demo"), settings);
  // The fallback form gets a fixed choice of agent, model and effort and a true flag, and it is
  // not driven afterwards.
  fallback_ = std::make_unique<ai::AiForm>(ai_.get(), lumivore_core::settings::AiChoice{"codex", "gpt-5-codex", "low"},
                                           true);
  // Lets the dialogs' own loading finish before their forms are driven.
  jobs::wait_until_idle(std::chrono::seconds(5));

  // The passed dialog never saves: its test answers after the picture's
  // state is set, and the save goes nowhere.
  passed_->form()->choose_agent(Agent::Claude);
  passed_->form()->set_test_body(answering(ai::TestFigures{2.4, 1840, 9200}));
  passed_->form()->start_test();
  failed_->form()->choose_agent(Agent::Claude);
  // The failed dialog's test returns a failure, so its form shows the failed state.
  failed_->form()->set_test_body(answering(lumivore_core::fail("claude 运行超过 2 分钟，已停止")));
  failed_->form()->start_test();
  efforts_->form()->choose_agent(Agent::Pi);
  // Waits so that the test results and the effort list are in place before any picture is taken.
  jobs::wait_until_idle(std::chrono::seconds(5));
}

AiSamples::~AiSamples() = default;

// Returned as a plain QObject for the view catalogue.
std::unique_ptr<QObject> AiSamples::make(const std::filesystem::path& data_dir) {
  return std::make_unique<AiSamples>(data_dir);
}

}  // namespace lumivore::testing
