// The AI tests' world: a home and data directory of their own, the fake
// agent tools on the agents' PATH, and helpers to scan the repository's
// fixture logs, wait for jobs and make an entity whose seams the test sets.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "ai/ai.h"
#include "analysis/store.h"
#include "engine/models.h"
#include "index/path.h"
#include "jobs/pending.h"
#include "model/settings.h"
#include "scan/scanner.h"
#include "testing/fake_agents.h"
#include "testing/temp_env.h"

namespace lumivore::ai::testing {

// What the fake "claude" prints for an answer.
inline std::string claude_answer(const std::string& text, const std::string& model = "claude-test-1",
                                 std::int64_t input = 400, std::int64_t output = 100) {
  const nlohmann::json reply = {{"type", "result"},   {"subtype", "success"}, {"is_error", false},
                                {"result", text},     {"usage", {{"input_tokens", input}, {"output_tokens", output}}},
                                {"modelUsage", {{model, nlohmann::json::object()}}}};
  return reply.dump();
}

// An installed agent as the entity's probe reports it.
inline lumivore_core::engine::AgentOption agent_option(lumivore_core::model::Agent agent,
                                                       std::vector<std::pair<std::string, std::int64_t>> models,
                                                       std::vector<std::string> efforts) {
  lumivore_core::engine::AgentOption o;
  o.agent = agent;
  o.models = std::move(models);
  o.efforts = std::move(efforts);
  return o;
}

// A runner whose engine is never called: the tests run it through a seam.
inline lumivore_core::engine::AiRunner runner_of(const std::string& model) {
  lumivore_core::engine::AiRunner runner;
  runner.primary = lumivore_core::engine::RunnerChoice{nullptr, "claude", model, std::nullopt};
  return runner;
}

// A value the pool thread waits for until the test hands it over; a test
// that stops early still lets it go, with the value's default.
template <class T>
struct Gate {
  std::promise<T> promise;
  std::shared_future<T> future = promise.get_future().share();
  std::once_flag once;

  void open(T value) {
    std::call_once(once, [&] { promise.set_value(std::move(value)); });
  }
};

class AiFixture : public lumivore_core::testing::FakeAgentTest {
 protected:
  void SetUp() override {
    FakeAgentTest::SetUp();
    env_.set("HOME", (dir_ / "home").string())
        .set("CLAUDE_CONFIG_DIR", (dir_ / "agents/claude").string())
        .set("CODEX_HOME", (dir_ / "agents/codex").string())
        .set("PI_CODING_AGENT_DIR", (dir_ / "agents/pi/agent").string())
        .unset("LUMIVORE_AI_PICK")
        .unset("QW_AI_PICK")
        .unset("LUMIVORE_DB")
        .unset("QW_DB");
    std::filesystem::create_directories(dir_ / "data");
    std::filesystem::create_directories(dir_ / "home");
    // Without a file the first run would pick an installed agent itself.
    ASSERT_TRUE(lumivore_core::settings::Settings().save());
  }

  // Saves settings.json with `ai` (and nothing else changed).
  void choose(const std::string& agent, const std::string& model) {
    lumivore_core::settings::Settings settings = lumivore_core::settings::Settings::load();
    settings.ai = lumivore_core::settings::AiChoice{agent, model, std::nullopt};
    ASSERT_TRUE(settings.save());
  }

  // Copies the repository's fixture logs and scans them into the index.
  void scan_fixtures() {
    const std::filesystem::path fixtures = lumivore_core::testing::source_dir() / "app/testdata/fixtures";
    for (const char* agent : {"claude", "codex", "pi"}) {
      std::filesystem::create_directories(dir_ / "agents");
      std::filesystem::copy(fixtures / agent, dir_ / "agents" / agent, std::filesystem::copy_options::recursive);
    }
    auto scanner = lumivore_core::scan::Scanner::open(lumivore_core::index::default_path());
    ASSERT_TRUE(scanner) << scanner.error().to_string();
    auto scanned = scanner->scan({});
    ASSERT_TRUE(scanned) << scanned.error().to_string();
  }

  std::unique_ptr<Ai> make_ai(AiSeams seams = {}) {
    auto made = Ai::create(nullptr, std::move(seams));
    EXPECT_TRUE(made) << made.error().to_string();
    return made ? std::move(made).value() : nullptr;
  }

  // Runs the event loop until `pred` holds, 20 s at most.
  template <class Pred>
  static bool until(Pred pred) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!pred() && std::chrono::steady_clock::now() < deadline) {
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return pred();
  }

  static bool idle() { return jobs::wait_until_idle(std::chrono::seconds(20)); }

  std::optional<lumivore_core::analysis::Analysis> stored(const std::string& id) {
    auto store = lumivore_core::analysis::AnalysisStore::open(lumivore_core::analysis::AnalysisStore::default_path());
    if (!store) return std::nullopt;
    auto row = store->get(id);
    return row ? *row : std::nullopt;
  }
};

}  // namespace lumivore::ai::testing
