/*
 * Tests of the composed settings texts: the archive size and sync lines, the PATH warning for
 * every agent by its command, the agent name in the model note, and the last-test line's remark
 * and token estimate. Relative times go through the same helper the code uses, so the expected
 * strings do not depend on the clock.
 */
#include "settings/settings_texts.h"

#include <gtest/gtest.h>

#include "format/time_labels.h"

namespace lumivore::settings_view {
namespace {

using lumivore_core::model::Agent;

using lumivore_core::settings::AiChoice;
using lumivore_core::settings::AiTest;

constexpr std::int64_t kAt = 1'700'000'000'000;

TEST(ArchiveLines, SizeAndSync) {
  EXPECT_EQ(archive_size_line(std::nullopt), "尚未建立");
  // The expected line shows 1234 as the file count, 2 as the gone count, and the two byte fields
  // as 2 MB and 60 KB.
  const lumivore_core::archive::ArchiveSize size{1234, 2, 2'000'000, 3, 60'000};
  EXPECT_EQ(archive_size_line(size), "1,234 个日志 · 原始 2 MB → 存档 60 KB");
  // A last sync of 0 counts as never synced.
  EXPECT_EQ(archive_sync_line(false, 0, std::nullopt), "启动后索引完成即开始同步");
  EXPECT_EQ(archive_sync_line(true, kAt, std::nullopt), "正在同步…");
  EXPECT_EQ(archive_sync_line(false, kAt, size),
            "上次同步 " + ui::format_relative_time(kAt) + "，每 5 分钟自动同步 · 其中 2 个原始日志已被删除，只在存档里");
}

TEST(PathWarning, ByCommandNameOnceTheAgentsAreKnown) {
  // Each agent by the command it runs through: five of their own, pi for
  // the rest.
  const std::pair<Agent, const char*> commands[] = {
      {Agent::Claude, "claude"}, {Agent::Codex, "codex"},   {Agent::Cursor, "pi"},      {Agent::Kimi, "kimi"},
      {Agent::OpenCode, "opencode"}, {Agent::Omp, "pi"},    {Agent::Pi, "pi"},          {Agent::PopAgent, "pi"},
      {Agent::Grok, "grok"},     {Agent::Dsh, "pi"},        {Agent::CodeBuddy, "pi"},   {Agent::WorkBuddy, "pi"},
  };
  // With an empty found list every agent warns, so the warning text reveals the command each agent
  // maps to.
  for (const auto& [agent, command] : commands) {
    EXPECT_EQ(path_warning(AiChoice{std::string(agent.id()), "m", {}}, std::vector<std::string>{}),
              std::string("找不到 ") + command + "：它不在登录 shell 的 PATH 里")
        << agent.id();
  }
  const std::vector<std::string> found{"claude", "pi"};
  // opencode is neither found nor run through pi, so it warns even though pi is found.
  EXPECT_EQ(path_warning(AiChoice{"opencode", "m", {}}, found), "找不到 opencode：它不在登录 shell 的 PATH 里");
  EXPECT_FALSE(path_warning(AiChoice{"opencode", "m", {}}, std::nullopt));
  EXPECT_FALSE(path_warning(AiChoice{"claude", "m", {}}, found));
  // cursor runs as pi, and pi is found, so there is no warning.
  EXPECT_FALSE(path_warning(AiChoice{"cursor", "m", {}}, found));
  // popagent needs pi, and a found codex does not satisfy it.
  EXPECT_EQ(path_warning(AiChoice{"popagent", "m", {}}, std::vector<std::string>{"codex"}),
            "找不到 pi：它不在登录 shell 的 PATH 里");
  // An id that parses to no agent never warns.
  EXPECT_FALSE(path_warning(AiChoice{"nobody", "m", {}}, found));
  EXPECT_FALSE(path_warning(std::nullopt, found));
}

TEST(ModelNote, NamesTheChosenAgentElseThisAgent) {
  struct Case {
    std::optional<AiChoice> choice;
    const char* name;
  };
  const Case cases[] = {{AiChoice{"claude", "m", {}}, "Claude Code"},
                        {AiChoice{"omp", "", {}}, "Oh My Pi"},
                        {AiChoice{"nobody", "m", {}}, "这个 agent"},
                        {std::nullopt, "这个 agent"}};
  for (const Case& c : cases) {
    EXPECT_EQ(ai_model_note(c.choice), std::string("你最近 30 天在 ") + c.name + " 里用过的模型；也可以手填");
  }
}

TEST(LastTestLine, RemarkExceptForPiAndTheEstimateFromSamples) {
  // The expected lines show 3.24 seconds printed as 3.2 and 1200 tokens printed as they are.
  const AiTest test{kAt, 3.24, 1200};
  const std::string when = ui::format_relative_time(kAt);
  const std::vector<std::int64_t> none;
  EXPECT_EQ(last_test_line(test, AiChoice{"claude", "sonnet", {}}, none),
            "上次：" + when + " · 3.2 秒 · 1200 token（Claude Code 会带上自己的系统提示词） · 每份日报约 2400 token");
  EXPECT_EQ(last_test_line(test, AiChoice{"pi", "x", {}}, none),
            "上次：" + when + " · 3.2 秒 · 1200 token · 每份日报约 2400 token");
  const std::vector<std::int64_t> samples{1000, 3000};
  // Without a chosen agent there is no remark, and the samples 1000 and 3000 raise the estimate
  // from 2400 to 3200.
  EXPECT_EQ(last_test_line(test, std::nullopt, samples),
            "上次：" + when + " · 3.2 秒 · 1200 token · 每份日报约 3200 token");
}

}  // namespace
}  // namespace lumivore::settings_view
