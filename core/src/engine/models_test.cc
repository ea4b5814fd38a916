/*
 * Tests the model and effort offers end to end: the pi listing parser and the `--list-models`
 * call, the 30-day sums per agent and per model, the effort order, the mapping of a recorded model
 * to each tool's model option, Pi's provider lookup in its logs, and the assembled offers.
 * FakeEngine stands in for installed or missing tools, and OptionsTest writes usage rows through
 * the index writer so the reader-based queries see real rows. Each fixture points LUMIVORE_HOME,
 * KIMI_CODE_HOME and XDG_DATA_HOME into a temporary directory, so only the files each test writes
 * are read.
 */
#include "engine/models.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/call.h"
#include "base/sqlite.h"
#include "testing/fake_agents.h"
#include "testing/script.h"
#include "testing/temp_env.h"
#include "testing/test_index.h"

namespace lumivore_core::engine {
namespace {

using model::Agent;
using testing::ScopedEnv;
using testing::TempDir;
using testing::write_file;
using testing::write_script;

// A fixed "now" in epoch milliseconds keeps the window arithmetic reproducible; sessions default
// to one day before it.
constexpr std::int64_t kNow = 1'760'000'000'000;
constexpr std::int64_t kDay = 86'400'000;

// An engine that is installed or not, with fixed effort levels; it never
// runs anything.
class FakeEngine final : public Engine {
 public:
  // The levels are string views, so the tests pass string literals that outlive the engine.
  FakeEngine(Agent agent, std::vector<std::string_view> levels, bool logs_effort, bool installed = true)
      : agent_(agent), levels_(std::move(levels)), logs_(logs_effort), installed_(installed) {}
  Agent agent() const override { return agent_; }
  // Availability rests on this alone: a missing command makes the options functions leave the
  // engine out.
  std::optional<std::filesystem::path> command() const override {
    if (!installed_) return std::nullopt;
    return std::filesystem::path("/bin/true");
  }
  std::span<const std::string_view> effort_levels() const override { return levels_; }
  bool logs_effort() const override { return logs_; }
  Result<Reply> run(std::string_view, const std::optional<std::string>&, std::string_view,
                    std::string_view) const override {
    // The offers never run an engine, so any call here fails on purpose.
    return fail("not a real engine");
  }

 private:
  Agent agent_;
  std::vector<std::string_view> levels_;
  bool logs_;
  bool installed_;
};

// Builds one usage row as recent_use and recent_models read them, without an index.
index::ModelEffort row(Agent agent, std::string model, std::string effort, std::int64_t tokens) {
  index::ModelEffort e;
  e.agent = agent;
  e.model = std::move(model);
  e.effort = std::move(effort);
  e.tokens = tokens;
  return e;
}

// Renders each model as "text=tokens" followed by a space, so the expected strings keep a trailing
// space.
std::string models_text(const std::vector<std::pair<std::string, std::int64_t>>& models) {
  std::string out;
  for (const auto& [text, tokens] : models) out += text + "=" + std::to_string(tokens) + " ";
  return out;
}

// Joins with single spaces and no trailing space, so empty effort lists compare as an empty
// string.
std::string joined(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& t : texts) out += (out.empty() ? "" : " ") + t;
  return out;
}

// The header row is dropped, the CR before a line feed is stripped, the four-column openai row and
// the blank line are skipped, and the row with an extra sixth column is kept.
TEST(PiModelList, KeepsRowsOfFiveColumnsOrMoreWithoutTheHeader) {
  const std::vector<PiModel> models = parse_pi_models(
      "provider  model            context  max-out  thinking\r\n"
      "anthropic claude-opus-4-5  200K     64K      yes\n"
      "openai    gpt-5            400K     128K\n"
      "\n"
      "google    gemini-3-pro     1M       64K      no   images\n");
  ASSERT_EQ(models.size(), 2u);
  EXPECT_EQ(models[0].provider, "anthropic");
  EXPECT_EQ(models[0].model, "claude-opus-4-5");
  EXPECT_EQ(models[1].provider, "google");
  EXPECT_EQ(models[1].model, "gemini-3-pro");
}

class PiToolTest : public ::testing::Test {
 protected:
  PiToolTest() {
    // The agents' PATH comes from a fake login shell, never the user's.
    testing::FakeAgents::get();
    std::filesystem::create_directories(dir_ / "tmp");
    // TMPDIR and LUMIVORE_HOME point into the temporary directory so the call machinery leaves
    // nothing outside it.
    env_.set("TMPDIR", (dir_ / "tmp").string()).set("LUMIVORE_HOME", (dir_ / "home").string());
  }
  TempDir dir_;
  ScopedEnv env_;
};

// The script exits 9 unless it gets `--list-models`, writes junk to standard error and ends with
// status 3; the listing is still accepted because only standard output is parsed.
TEST_F(PiToolTest, ListsTheModelsThatTheToolPrintsWhateverItsExitStatus) {
  const auto pi = write_script(dir_ / "pi",
                               "[ \"$1\" = --list-models ] || exit 9\n"
                               "echo 'provider model context max-out thinking'\n"
                               "echo 'zai glm-4.6 200K 128K yes'\n"
                               "echo 'broken line here' >&2\n"
                               "exit 3\n");
  auto models = list_pi_models(pi);
  ASSERT_TRUE(models) << models.error().to_string();
  ASSERT_EQ(models->size(), 1u);
  EXPECT_EQ((*models)[0].provider, "zai");
  EXPECT_EQ((*models)[0].model, "glm-4.6");
}

// The 200 ms limit of the calling thread is tighter than the call's 30 s, so the sleeping script
// is stopped and the error text carries the stop marker.
TEST_F(PiToolTest, AHangingToolIsStoppedByTheLimit) {
  const auto pi = write_script(dir_ / "pi", "exec /bin/sleep 600\n");
  // The list call never waits longer than its own 30 s; a tighter limit of
  // the caller is kept.
  const auto guard = Limits::set(std::chrono::milliseconds(200));
  auto models = list_pi_models(pi);
  ASSERT_FALSE(models);
  EXPECT_NE(models.error().to_string().find("已停止"), std::string::npos) << models.error().to_string();
}

// A path with no program behind it fails at start-up, before any output is parsed.
TEST_F(PiToolTest, AProgramThatCannotStartIsAnError) {
  auto models = list_pi_models(dir_ / "missing-pi");
  ASSERT_FALSE(models);
  EXPECT_NE(models.error().to_string().find("启动"), std::string::npos) << models.error().to_string();
}

// Codex sums to 500+300+200+150+100 = 1250, Claude to 400+50 = 450; per model gpt-5 gets
// 500+300+100 = 900 with efforts high then low (the second high is a duplicate), gpt-5-mini gets
// 200 with no efforts since its effort is empty, and the row with no model counts for the agent
// but forms no model.
TEST(RecentUse, SumsPerAgentAndModelLargestFirst) {
  const std::array rows = {
      row(Agent::Codex, "gpt-5", "high", 500),  row(Agent::Claude, "opus", "", 400),
      row(Agent::Codex, "gpt-5", "low", 300),   row(Agent::Codex, "gpt-5-mini", "", 200),
      row(Agent::Codex, "", "", 150),           row(Agent::Codex, "gpt-5", "high", 100),
      row(Agent::Claude, "sonnet", "", 50),
  };
  const RecentUse use = recent_use(rows);
  ASSERT_EQ(use.size(), 2u);
  EXPECT_EQ(use[0], std::make_pair(Agent(Agent::Codex), std::int64_t{1250}));
  EXPECT_EQ(use[1], std::make_pair(Agent(Agent::Claude), std::int64_t{450}));

  const std::vector<RecentModel> models = recent_models(rows, Agent::Codex);
  ASSERT_EQ(models.size(), 2u);
  EXPECT_EQ(models[0], (RecentModel{"gpt-5", {"high", "low"}, 900}));
  EXPECT_EQ(models[1], (RecentModel{"gpt-5-mini", {}, 200}));
}

// Codex logs efforts, so its levels come first, then minimal and turbo from the observed list,
// which already holds high, an empty effort and a duplicate minimal; Claude does not log efforts
// and gets its levels only.
TEST(Efforts, LevelsThenObservedEffortsByRankForToolsThatLogThem) {
  const std::vector<std::string> observed = {"high", "minimal", "turbo", "", "minimal"};
  const FakeEngine codex(Agent::Codex, {"low", "medium", "high", "xhigh"}, true);
  EXPECT_EQ(joined(efforts(codex, observed)), "low medium high xhigh minimal turbo");
  const FakeEngine claude(Agent::Claude, {"low", "medium", "high", "xhigh", "max"}, false);
  EXPECT_EQ(joined(efforts(claude, observed)), "low medium high xhigh max");
}

class CommandModelTest : public ::testing::Test {
 protected:
  CommandModelTest() {
    env_.set("LUMIVORE_HOME", (dir_ / "home").string())
        .set("KIMI_CODE_HOME", (dir_ / "kimi").string())
        .set("XDG_DATA_HOME", (dir_ / "xdg").string());
  }
  TempDir dir_;
  ScopedEnv env_;
};

// The first model section whose key ends in "/kimi-k2" wins, even though the indented second
// section also matches; a provider section never counts as a model key.
TEST_F(CommandModelTest, KimiTakesTheFirstConfiguredKeyEndingInTheModel) {
  write_file(dir_ / "kimi" / "config.toml",
             "default_model = \"k2\"\n"
             "[models.\"moonshot/kimi-k2\"]\n"
             "  [models.\"other/kimi-k2\"]  \n"
             "[models.\"\"]\n"
             "[providers.\"moonshot\"]\n");
  const struct {
    const char* model;
    const char* expected;
  } cases[] = {
      {"kimi-k2", "moonshot/kimi-k2"},
      {"other/kimi-k2", "other/kimi-k2"},  // already has a provider
      {"kimi-k3", "kimi-k3"},              // no key matches
      {"moonshot", "moonshot"},            // a provider section is no model key
  };
  for (const auto& c : cases) EXPECT_EQ(command_model(Agent::Kimi, c.model), c.expected) << c.model;
}

// Only Grok strips the suffix, and only the full "-build": "-build" alone becomes empty while
// "build" is kept; the OpenCode case has no database, so its model stays as it is.
TEST_F(CommandModelTest, GrokDropsTheBuildSuffixAndOthersAreUnchanged) {
  const struct {
    Agent agent;
    const char* model;
    const char* expected;
  } cases[] = {
      {Agent::Grok, "grok-code-build", "grok-code"},
      {Agent::Grok, "-build", ""},
      {Agent::Grok, "build", "build"},
      {Agent::Grok, "grok-4", "grok-4"},
      {Agent::Codex, "gpt-5-build", "gpt-5-build"},
      {Agent::OpenCode, "glm-4.6", "glm-4.6"},  // no OpenCode database at all
  };
  for (const auto& c : cases) EXPECT_EQ(command_model(c.agent, c.model), c.expected) << c.model;
}

// With only the older message table present, the row with the later time_created (provider zai)
// wins over the earlier one; a numeric providerID is not taken, and an unknown model is returned
// unchanged.
TEST_F(CommandModelTest, OpenCodeAsksItsDatabasesForTheProvider) {
  const auto dbs = dir_ / "xdg" / "opencode";
  std::filesystem::create_directories(dbs);
  {
    // The older layout only; the newer table is missing.
    auto conn = sqlite::Connection::open(dbs / "opencode.db", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE).value();
    ASSERT_TRUE(conn.exec("CREATE TABLE message (data TEXT, time_created INTEGER);"
                          "INSERT INTO message VALUES ('{\"modelID\":\"glm-4.6\",\"providerID\":\"old\"}', 1);"
                          "INSERT INTO message VALUES ('{\"modelID\":\"glm-4.6\",\"providerID\":\"zai\"}', 2);"
                          "INSERT INTO message VALUES ('{\"modelID\":\"qwen\",\"providerID\":7}', 3);"));
  }
  EXPECT_EQ(command_model(Agent::OpenCode, "glm-4.6"), "zai/glm-4.6");
  EXPECT_EQ(command_model(Agent::OpenCode, "qwen"), "qwen");  // a provider that is not text
  EXPECT_EQ(command_model(Agent::OpenCode, "unknown"), "unknown");
}

// An index with usage rows of the last days; Pi's sessions point at logs
// in the temporary directory.
class OptionsTest : public ::testing::Test {
 protected:
  OptionsTest() {
    env_.set("LUMIVORE_HOME", (dir_ / "home").string())
        .set("KIMI_CODE_HOME", (dir_ / "kimi").string())
        .set("XDG_DATA_HOME", (dir_ / "xdg").string());
    index_.emplace(dir_ / "index.db");
  }

  struct Call {
    std::string model;
    std::string effort;
    std::int64_t tokens;
  };

  // Writes one main session as a full replacement; each call becomes a usage row whose tokens are
  // stored as input, and the dedup key adds a running index so calls with equal fields stay
  // separate rows.
  void session(Agent agent, const std::string& key, const std::filesystem::path& log, std::vector<Call> calls,
               std::int64_t ts = kNow - kDay) {
    model::FileDelta d;
    d.agent = agent;
    d.path = log.string();
    d.key = key;
    d.native_id = std::string(model::native_id_of(key));
    d.kind = model::SessionKind::Main;
    d.project_path = "/w/p";
    d.created_at = ts;
    d.updated_at = ts;
    d.full_replace = true;
    int n = 0;
    for (Call& c : calls) {
      model::UsageRow u;
      u.dedup_key = key + std::to_string(n++);
      u.ts = ts;
      u.model = std::move(c.model);
      u.effort = std::move(c.effort);
      u.input = c.tokens;
      d.usage.push_back(std::move(u));
    }
    const model::FileDelta batch[] = {std::move(d)};
    auto r = index_->writer().apply(batch);
    ASSERT_TRUE(r) << r.error().to_string();
  }

  TempDir dir_;
  ScopedEnv env_;
  std::optional<testing::TestIndex> index_;
  index::Reader& reader() { return index_->reader(); }
};

// The old session sits 1 ms before the window and is left out, while the Claude session at exactly
// now is inside the window's open end; Codex leads with 100 against Claude's 40.
TEST_F(OptionsTest, RecentQueriesCoverThirtyDays) {
  session(Agent::Codex, "codex:a", "/l/a", {{"gpt-5", "high", 100}});
  session(Agent::Codex, "codex:old", "/l/old", {{"gpt-4", "", 900}}, kNow - kRecentWindowMs - 1);
  session(Agent::Claude, "claude:n", "/l/n", {{"opus", "", 40}}, kNow);
  auto use = recent_use(reader(), kNow);
  ASSERT_TRUE(use) << use.error().to_string();
  ASSERT_EQ(use->size(), 2u);
  EXPECT_EQ((*use)[0], std::make_pair(Agent(Agent::Codex), std::int64_t{100}));
  auto models = recent_models(reader(), Agent::Codex, kNow);
  ASSERT_TRUE(models);
  EXPECT_EQ(*models, (std::vector<RecentModel>{{"gpt-5", {"high"}, 100}}));
}

// The header line, the line that is not JSON and the top-level array are passed over; the nested
// object naming "vendor/glm-4.6" counts as a use of glm-4.6 and gives zai, and a model the log
// never names gives no provider.
TEST_F(OptionsTest, PiProviderFromTheNewestLogThatUsedTheModel) {
  write_file(dir_ / "pi.jsonl",
             "{\"type\":\"session\"}\n"
             "not json \"provider\" glm-4.6\n"
             "[{\"provider\":\"wrong\",\"model\":\"glm-4.6\"}]\n"
             "{\"message\":{\"usage\":{},\"api\":{\"provider\":\"zai\",\"model\":\"vendor/glm-4.6\"}}}\n");
  session(Agent::Pi, "pi:a", dir_ / "pi.jsonl", {{"glm-4.6", "", 10}});
  EXPECT_EQ(pi_provider_from_log(reader(), "glm-4.6", kNow - kRecentWindowMs), "zai");
  EXPECT_EQ(pi_provider_from_log(reader(), "other", kNow - kRecentWindowMs), std::nullopt);
}

// Claude Code's session is ignored because its engine is not installed; Grok sums 600 for
// grok-code-build and 25 for grok-code under one text, and Pi's total is 300+200+50+20+5+7 = 582.
TEST_F(OptionsTest, OffersOnePerInstalledEngineWithModelsReadyForTheTool) {
  write_file(dir_ / "pi.jsonl", "{\"provider\":\"openrouter\",\"model\":\"glm-4.6\"}\n");
  session(Agent::Pi, "pi:a", dir_ / "pi.jsonl",
          {{"glm-4.6", "", 300}, {"opus", "", 200}, {"solo", "", 50}, {"pinned", "", 20}, {"gone", "", 5}});
  session(Agent::Pi, "pi:b", "/l/b", {{"kimi", "", 7}});
  session(Agent::Grok, "grok:a", "/l/g", {{"grok-code-build", "", 600}, {"grok-code", "fast", 25}});
  session(Agent::Codex, "codex:a", "/l/c", {{"gpt-5", "high", 500}, {"gpt-5", "minimal", 125}});
  session(Agent::Claude, "claude:a", "/l/cl", {{"opus", "", 1}});

  OptionSources sources;
  sources.engines = {
      std::make_shared<FakeEngine>(Agent::Claude, std::vector<std::string_view>{"low", "high"}, false, false),
      std::make_shared<FakeEngine>(Agent::Codex, std::vector<std::string_view>{"low", "high"}, true),
      std::make_shared<FakeEngine>(Agent::Pi, std::vector<std::string_view>{"off", "low"}, false),
      std::make_shared<FakeEngine>(Agent::Grok, std::vector<std::string_view>{}, true),
  };
  // glm-4.6, opus and kimi are each listed under two providers, solo under one, and pinned and
  // gone under none.
  sources.pi_models = [] {
    return Result<std::vector<PiModel>>(std::vector<PiModel>{
        {"zai", "glm-4.6", "", false},
        {"openrouter", "glm-4.6", "", false},
        {"anthropic", "opus", "", false},
        {"bedrock", "opus", "", false},
        {"one", "solo", "", false},
        {"kimi", "kimi", "", false},
        {"moonshot", "kimi", "", false},
    });
  };
  // The second choice's model is not listed, yet its provider bedrock still decides which of
  // opus's two providers is offered.
  const std::vector<settings::AiChoice> choices = {
      {"pi", "custom/pinned", std::nullopt},
      {"pi", "bedrock/whatever", "low"},
  };
  const std::vector<AgentOption> offers = options(reader(), kNow, choices, sources);
  ASSERT_EQ(offers.size(), 3u);  // Claude Code is not installed

  // Equal recent tokens (625) sort by display name: Codex before Grok Build.
  EXPECT_EQ(offers[0].agent, Agent::Codex);
  EXPECT_EQ(offers[0].recent, 625);
  EXPECT_EQ(models_text(offers[0].models), "gpt-5=625 ");
  // Codex's levels come first, then minimal; high is already a level.
  EXPECT_EQ(joined(offers[0].efforts), "low high minimal");

  EXPECT_EQ(offers[1].agent, Agent::Grok);
  EXPECT_EQ(models_text(offers[1].models), "grok-code=625 ");
  // Grok has no levels of its own, so only the observed "fast" is offered.
  EXPECT_EQ(joined(offers[1].efforts), "fast");

  EXPECT_EQ(offers[2].agent, Agent::Pi);
  EXPECT_EQ(offers[2].recent, 582);
  // glm-4.6: two providers, none configured, the log names openrouter;
  // opus: the configured provider bedrock; solo: the only one; pinned: the
  // configured choice itself; kimi: no log, so the first listed; gone: not
  // listed at all.
  EXPECT_EQ(models_text(offers[2].models),
            "openrouter/glm-4.6=300 bedrock/opus=200 one/solo=50 custom/pinned=20 kimi/kimi=7 gone=5 ");
  // Pi does not log efforts, so only its levels are offered.
  EXPECT_EQ(joined(offers[2].efforts), "off low");
}

// glm maps to zai/glm, the only listed provider, and then adds to the row already recorded as
// zai/glm: 10+5 = 15.
TEST_F(OptionsTest, ModelsThatMapToOneTextAreSummed) {
  session(Agent::Pi, "pi:a", "/l/a", {{"glm", "", 10}, {"zai/glm", "", 5}});
  OptionSources sources;
  sources.engines = {std::make_shared<FakeEngine>(Agent::Pi, std::vector<std::string_view>{}, false)};
  sources.pi_models = [] {
    return Result<std::vector<PiModel>>(std::vector<PiModel>{{"zai", "glm", "", false}});
  };
  const std::vector<AgentOption> offers = options(reader(), kNow, {}, sources);
  ASSERT_EQ(offers.size(), 1u);
  EXPECT_EQ(models_text(offers[0].models), "zai/glm=15 ");
}

// Dropping the usage table makes every index query fail and the pi listing fails too, yet the
// installed engine is still offered with no models and no recent use.
TEST_F(OptionsTest, FailingSourcesCountAsEmpty) {
  OptionSources sources;
  sources.engines = {std::make_shared<FakeEngine>(Agent::Pi, std::vector<std::string_view>{}, false)};
  sources.pi_models = [] { return Result<std::vector<PiModel>>(fail("找不到 pi")); };
  ASSERT_TRUE(index_->writer().conn().exec("DROP TABLE usage"));
  const std::vector<AgentOption> offers = options(reader(), kNow, {}, sources);
  ASSERT_EQ(offers.size(), 1u);
  EXPECT_TRUE(offers[0].models.empty());
  EXPECT_EQ(offers[0].recent, 0);
}

// With no index, Codex comes before Pi by display name, the uninstalled Claude engine is left out,
// and the pi listing contributes no models.
TEST(OptionsWithoutIndex, AvailableEnginesByNameWithTheirEfforts) {
  OptionSources sources;
  sources.engines = {std::make_shared<FakeEngine>(Agent::Pi, std::vector<std::string_view>{"off", "low"}, false),
                     std::make_shared<FakeEngine>(Agent::Claude, std::vector<std::string_view>{"low"}, true, false),
                     std::make_shared<FakeEngine>(Agent::Codex, std::vector<std::string_view>{"low", "high"}, true)};
  sources.pi_models = [] { return Result<std::vector<PiModel>>(std::vector<PiModel>{{"zai", "glm", "", false}}); };
  const std::vector<AgentOption> offers = options(sources);
  ASSERT_EQ(offers.size(), 2u);  // Claude Code is not installed
  EXPECT_EQ(offers[0].agent, Agent::Codex);
  EXPECT_EQ(joined(offers[0].efforts), "low high");
  EXPECT_EQ(offers[1].agent, Agent::Pi);
  EXPECT_EQ(joined(offers[1].efforts), "off low");
  for (const AgentOption& offer : offers) {
    EXPECT_TRUE(offer.models.empty());
    EXPECT_EQ(offer.recent, 0);
  }
}

}  // namespace
}  // namespace lumivore_core::engine
