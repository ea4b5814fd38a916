/*
 * Tests the tray texts against a fixed now: the 120-second running edge and future times, the
 * twelve-line cap against an uncapped header count, which quota sources become pills and in what
 * order, the title's rounding and spacing, the tooltip's lines, the swim speed curve and the
 * latest active time.
 */
#include "tray/tray_texts.h"

#include <gtest/gtest.h>

#include "format/clock.h"

namespace lumivore::tray {
namespace {

using lumivore_core::model::Agent;
using lumivore_core::settings::QuotaSource;
using store::QuotaState;

constexpr std::int64_t kNow = 1'760'000'000'000;

// Every row's session key starts with "claude:" whatever its agent; only labels, ages and agents
// vary.
dashboard::LiveRow live_row(std::string label, std::int64_t ago_ms, Agent agent = Agent::Claude) {
  return {.label = label, .session_key = "claude:" + label, .last_active = kNow - ago_ms, .agent = agent};
}

TEST(TrayLines, ActiveEdgeAndFuture) {
  // One millisecond inside the edge, exactly on it, and five seconds ahead of now.
  const std::vector rows = {live_row("a", 119'999), live_row("b", 120'000), live_row("c", -5'000, Agent::Codex)};
  const auto lines = tray_running_session_lines(rows, kNow);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], (SessionLine{"● Claude · a", "claude:a"}));
  EXPECT_EQ(lines[1], (SessionLine{"○ Claude · b（已停止）", "claude:b"}));
  EXPECT_EQ(lines[2].text, "● Codex · c");
  EXPECT_EQ(session_header(rows, kNow), "最近 30 分钟 · 2 个运行中");
}

TEST(TrayLines, FifteenRowsGiveTwelveLinesAndTheHeaderCountsAll) {
  std::vector<dashboard::LiveRow> rows;
  for (int i = 0; i < 15; ++i) rows.push_back(live_row(std::to_string(i), 1000));
  EXPECT_EQ(tray_running_session_lines(rows, kNow).size(), 12u);
  EXPECT_EQ(session_header(rows, kNow), "最近 30 分钟 · 15 个运行中");
}

// Codex current, Claude stale and Grok with no reading, so Grok never gives a pill.
store::TrayStatus status_with_quotas() {
  store::TrayStatus s;
  s.codex = {40, QuotaState::Current};
  s.claude = {19.6, QuotaState::Stale};
  s.grok = {0, QuotaState::None};
  return s;
}

TEST(TrayPills, Selection) {
  const auto status = status_with_quotas();
  struct Case {
    const char* name;
    std::vector<QuotaSource> sources;
    std::vector<QuotaPill> want;
  };
  // Pills follow the sources' order, not the agents'; Kimi parses but has no quota field, and a
  // repeated source is not merged.
  const Case cases[] = {
      {"settings order", {{"claude", true, true}, {"codex", true, true}},
       {{Agent::Claude, 19.6, QuotaState::Stale}, {Agent::Codex, 40, QuotaState::Current}}},
      {"read but not in the menu bar", {{"claude", true, false}}, {}},
      {"in the menu bar but not read", {{"codex", false, true}}, {}},
      {"an agent without a quota", {{"kimi", true, true}}, {}},
      {"no reading", {{"grok", true, true}}, {}},
      {"unknown id", {{"nobody", true, true}}, {}},
      {"listed twice", {{"codex", true, true}, {"codex", true, true}},
       {{Agent::Codex, 40, QuotaState::Current}, {Agent::Codex, 40, QuotaState::Current}}},
  };
  for (const auto& c : cases) EXPECT_EQ(menubar_quota_pills(c.sources, status), c.want) << c.name;
}

TEST(TrayTitle, Lines) {
  // 19.6 rounds up; the halves 12.5 and 13.5 go to the even 12 and 14.
  EXPECT_EQ(pill_percent(19.6), "20%");
  EXPECT_EQ(pill_percent(12.5), "12%");
  EXPECT_EQ(pill_percent(13.5), "14%");
  EXPECT_EQ(title_line("", {}), "");
  const std::vector<QuotaPill> two = {{Agent::Codex, 40, QuotaState::Current}, {Agent::Grok, 12.5, QuotaState::Stale}};
  EXPECT_EQ(title_line("", two), "Codex 40%  Grok 12%");
  EXPECT_EQ(title_line("1.2万", two), "1.2万  Codex 40%  Grok 12%");
  EXPECT_EQ(title_line("1.2万", {}), "1.2万");

  // Default settings show the tokens, so 12,000 gives text until menubar_tokens is cleared.
  lumivore_core::settings::Settings settings;
  store::TrayStatus status;
  status.today_tokens = 12'000;
  EXPECT_EQ(title_tokens(settings, status), "1.2万");
  settings.menubar_tokens = false;
  EXPECT_EQ(title_tokens(settings, status), "");
}

TEST(TrayTooltip, Texts) {
  // The pinned clock fixes the relative time shown for the inactive row, 180,000 ms before kNow.
  ui::PinnedClock clock(kNow);
  store::TrayStatus status;
  status.today_tokens = 12'345;
  status.today_cost = 12.5;
  EXPECT_EQ(tooltip_body(status, kNow), "今日 token 1.23 万 · API 等价 $12.50\n最近 30 分钟没有 agent 在工作");
  // 100,000 ms is inside the running window; 180,000 ms is past it.
  status.rows = {live_row("web", 100'000), live_row("cli", 180'000, Agent::Codex)};
  EXPECT_EQ(tooltip_body(status, kNow),
            "今日 token 1.23 万 · API 等价 $12.50\n● Claude · web  运行中\n○ Codex · cli  已停止 3 分钟前");
  EXPECT_EQ(tooltip("", "body"), "body");
  EXPECT_EQ(tooltip("Codex 40%", "body"), "Codex 40%\nbody");
}

TEST(TraySpeed, Values) {
  // Up to 3,000,000 tokens the rate stays at or below a million and the speed is 1; 18,000,000
  // gives six times that and the cap, and 30,000,000 stays capped.
  EXPECT_DOUBLE_EQ(swim_speed(0), 1.0);
  EXPECT_DOUBLE_EQ(swim_speed(3'000'000), 1.0);
  EXPECT_DOUBLE_EQ(swim_speed(18'000'000), 3.0);
  EXPECT_DOUBLE_EQ(swim_speed(30'000'000), 3.0);
  const double between = swim_speed(9'000'000);  // three million a minute
  EXPECT_GT(between, 1.0);
  EXPECT_LT(between, 3.0);
  EXPECT_NEAR(between, 1.0 + 2.0 * std::log(3.0) / std::log(6.0), 1e-12);
}

TEST(TrayActivity, LatestAmongActiveRows) {
  EXPECT_EQ(latest_activity({}, kNow), 0);
  EXPECT_EQ(latest_activity({live_row("old", 200'000)}, kNow), 0);
  // The 200,000 ms row is ignored as inactive; of the two running rows, the one 10,000 ms ago is
  // newer.
  EXPECT_EQ(latest_activity({live_row("a", 50'000), live_row("b", 10'000), live_row("old", 200'000)}, kNow), kNow - 10'000);
}

}  // namespace
}  // namespace lumivore::tray
