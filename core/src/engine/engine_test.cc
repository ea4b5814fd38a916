#include "engine/engine.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace lumivore_core::engine {
namespace {

TEST(EngineListTest, SixEnginesInFixedOrder) {
  const std::vector<EngineHandle> engines = all();
  std::vector<std::string_view> ids;
  for (const EngineHandle& e : engines) ids.push_back(e->agent().id());
  EXPECT_EQ(ids, (std::vector<std::string_view>{"claude", "codex", "pi", "grok", "kimi", "opencode"}));

  const auto levels = [](model::Agent agent) {
    const EngineHandle e = of(agent);
    return std::vector<std::string_view>(e->effort_levels().begin(), e->effort_levels().end());
  };
  using V = std::vector<std::string_view>;
  EXPECT_EQ(levels(model::Agent::Claude), (V{"low", "medium", "high", "xhigh", "max"}));
  EXPECT_EQ(levels(model::Agent::Codex), (V{"low", "medium", "high", "xhigh"}));
  EXPECT_EQ(levels(model::Agent::Pi), (V{"off", "minimal", "low", "medium", "high", "xhigh", "max"}));
  EXPECT_EQ(levels(model::Agent::Grok), V{});
  EXPECT_TRUE(of(model::Agent::Codex)->logs_effort());
  EXPECT_FALSE(of(model::Agent::Kimi)->logs_effort());

  for (model::Agent a : {model::Agent::Cursor, model::Agent::Omp, model::Agent::PopAgent, model::Agent::Dsh,
                         model::Agent::CodeBuddy, model::Agent::WorkBuddy}) {
    EXPECT_EQ(of(a), nullptr) << a.id();
    Result<EngineHandle> required = require_engine(of(a), a);
    ASSERT_FALSE(required);
    EXPECT_EQ(required.error().chain().size(), 1u);
    EXPECT_EQ(required.error().to_string(), std::string(a.display_name()) + " 还不能在后台运行");
  }
  EXPECT_EQ(require_engine(nullptr, model::Agent::Dsh).error().to_string(), "DeepSeek Harness 还不能在后台运行");
  EXPECT_TRUE(require_engine(of(model::Agent::Kimi), model::Agent::Kimi));
}

TEST(ErrorTextTest, MessageOfAnEmbeddedObject) {
  const struct {
    std::string printed;
    std::string expected;
  } cases[] = {
      {R"(  API Error: 529 {"error":{"type":"overloaded","message":"Overloaded"}}  )", "API Error: 529 Overloaded"},
      {R"(failed: {"message":"top level"})", "failed: top level"},
      {R"({"error":{"message":"inner"},"message":"outer"})", "inner"},
      {R"({"error":{"message":5},"message":"outer"})", "outer"},
      {R"(x {"error":"flat"})", R"(x {"error":"flat"})"},
      {"API Error: {\"message\":\"m\"}  \n ", "API Error: m"},
      {R"(API Error: {"message":"m"} trailing)", R"(API Error: {"message":"m"} trailing)"},
      {R"(a { broken)", "a { broken"},
      {"  plain text \n", "plain text"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_text(c.printed), c.expected) << c.printed;
}

TEST(FailureReasonTest, RefusalShowsItsMessageOnly) {
  EXPECT_EQ(model_error("  {\"message\":\"quota\"} ").to_string(), "模型返回错误：quota");
  EXPECT_EQ(failure_reason(model_error("quota")), "quota");
  EXPECT_EQ(failure_reason(refused(kKimiErrorLabel, "boom")), "boom");
  EXPECT_EQ(failure_reason(refused(kKimiErrorLabel, "")), "");
  // Context added around a refusal does not hide it.
  EXPECT_EQ(failure_reason(Error(model_error("quota")).context("规划")), "quota");
  EXPECT_EQ(failure_reason(Error("cause").context("outer")), "outer: cause");
  EXPECT_EQ(failure_reason(Error("模型返回错误 without the colon")), "模型返回错误 without the colon");
  EXPECT_EQ(refused_message(Error("已取消")), std::nullopt);
}

TEST(ReportEstimateTest, BasePlusMeanOfTheFirstSeven) {
  const struct {
    std::int64_t base;
    std::vector<std::int64_t> samples;
    std::int64_t expected;
  } cases[] = {
      {1000, {}, 2000},
      {1000, {300, 301}, 1300},
      {1000, {7, 7, 7, 7, 7, 7, 7, 1000000}, 1007},
      {0, {-3, 0}, -1},  // truncated toward zero
  };
  for (const auto& c : cases) EXPECT_EQ(report_estimate(c.base, c.samples), c.expected);
}

TEST(EffortRankTest, KnownLevelsFirstOthersAfterInGivenOrder) {
  EXPECT_EQ(effort_rank("off"), 0u);
  EXPECT_EQ(effort_rank("xhigh"), 5u);
  EXPECT_EQ(effort_rank("ultra"), 7u);
  EXPECT_EQ(effort_rank("High"), 8u);
  EXPECT_EQ(effort_rank(""), 8u);
  std::vector<std::string> efforts = {"max", "weird", "low", "other"};
  std::stable_sort(efforts.begin(), efforts.end(),
                   [](const std::string& a, const std::string& b) { return effort_rank(a) < effort_rank(b); });
  EXPECT_EQ(efforts, (std::vector<std::string>{"low", "max", "weird", "other"}));
}

TEST(PiModelLineTest, Columns) {
  const struct {
    std::string line;
    std::optional<PiModel> expected;
  } cases[] = {
      {"provider model c3 c4 c5", std::nullopt},
      {"Provider model c3 c4 c5", PiModel{"Provider", "model", "c3", false}},
      {" \tp1  m1\t c3   c4 yes  ", PiModel{"p1", "m1", "c3", true}},
      {"p1 m1 c3 c4 YES", PiModel{"p1", "m1", "c3", false}},
      {"p1 m1 c3 c4 yes extra", PiModel{"p1", "m1", "c3", true}},
      {"p1\u3000m1 c3 c4 yes", PiModel{"p1", "m1", "c3", true}},
      {"p1 m1 c3 c4", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_pi_model_line(c.line), c.expected) << c.line;
}

}  // namespace
}  // namespace lumivore_core::engine
