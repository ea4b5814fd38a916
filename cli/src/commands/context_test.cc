#include "commands/context.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "cli_process_test.h"
#include "testing/temp_env.h"

namespace lumivore_cli {
namespace {

using lumivore_core::testing::ScopedEnv;
using lumivore_core::testing::TempDir;
namespace fs = std::filesystem;

constexpr const char* kMain = "claude:4d5611e5-241a-462a-8d15-5122611a9569";

std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> out;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    out.emplace_back(text.substr(0, nl));
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return out;
}

// The real Claude Code fixtures, scanned once into a data directory of the
// suite's own.
class ContextCommandTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir();
    env_ = new ScopedEnv();
    env_->set("LUMIVORE_HOME", (*dir_ / "home").string())
        .set("LUMIVORE_DATA_DIR", (*dir_ / "data").string())
        .set("CLAUDE_CONFIG_DIR", fixtures().string())
        .set("TZ", "UTC")
        .unset("LUMIVORE_DB")
        .unset("QW_DB")
        .unset("CODEX_HOME")
        .unset("XDG_DATA_HOME");
    if (fs::exists(fixtures())) scanned_ = testing::run_cli({"scan"}).status == 0;
  }
  static void TearDownTestSuite() {
    delete env_;
    delete dir_;
  }
  void SetUp() override {
    ASSERT_TRUE(fs::exists(fixtures())) << "no fixtures at " << fixtures();
    ASSERT_TRUE(scanned_);
  }

  static fs::path fixtures() { return lumivore_core::testing::agent_fixtures("claude"); }

  static inline TempDir* dir_ = nullptr;
  static inline ScopedEnv* env_ = nullptr;
  static inline bool scanned_ = false;
};

TEST_F(ContextCommandTest, PrintsTheLatestAndThePeakOfAFixtureSession) {
  const auto run = testing::run_cli({"context", kMain});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(std::regex_match(run.err, std::regex("139 calls, \\d+ rows, 1 compactions, window Some\\(1000000\\), "
                                                   "measured from source: true \\(\\d+(s|ms|µs|ns)\\)\n")))
      << run.err;

  const std::vector<std::string> lines = lines_of(run.out);
  const std::regex header("== (最新|峰值) \\(call #(\\d+), 2026-02-12 \\d\\d:\\d\\d\\) actual [0-9.]+[kM]? · visible est\\. "
                          "[0-9.]+[kM]?");
  const std::regex part("  (底座（系统提示词、工具定义等） {9}|注入上下文 {19}|你的消息 {20}|助手回复 {20}|思考 {22}|"
                        "工具调用 {20}|工具结果 {20}) [ 0-9.kM]{9}  [ 0-9.]{5}%");
  const std::regex top("    [ 0-9.kM]{8}  .+");
  std::vector<std::string> labels;
  std::size_t tops = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty()) {
      ASSERT_LT(i + 1, lines.size());
      std::smatch m;
      ASSERT_TRUE(std::regex_match(lines[i + 1], m, header)) << lines[i + 1];
      labels.push_back(m[1]);
      tops = 0;
      ++i;
    } else if (lines[i].starts_with("    ")) {
      EXPECT_TRUE(std::regex_match(lines[i], top)) << lines[i];
      EXPECT_LE(++tops, 5u);
    } else {
      EXPECT_EQ(tops, 0u) << "a part line after the items: " << lines[i];
      EXPECT_TRUE(std::regex_match(lines[i], part)) << lines[i];
    }
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"最新", "峰值"}));
  EXPECT_TRUE(run.out.starts_with("\n== 最新 (call #138, ")) << run.out;
}

TEST_F(ContextCommandTest, MissingKeyAndUnknownSessionFail) {
  const auto none = testing::run_cli({"context"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, "Error: usage: lumivore-cli context <session-key>\n");
  const auto unknown = testing::run_cli({"context", "claude:nope"});
  EXPECT_EQ(unknown.status, 1);
  EXPECT_EQ(unknown.err, "Error: no such session\n");
  EXPECT_EQ(unknown.out, "");
}

}  // namespace
}  // namespace lumivore_cli
