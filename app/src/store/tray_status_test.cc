/*
 * Table-driven tests of load_tray_status over the IndexFixture's index. They cover how Codex
 * chooses between the index row and a fetched reading, when Claude turns stale, how Grok shows a
 * failed fetch, the token sums, and the live rows. Each case builds a fresh QuotaSnapshot and
 * loads it through the fixture helper. This also checks that an unread agent stays in its default
 * None state with nothing remaining.
 */
#include "store/tray_status.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "testing/index_fixture.h"

namespace lumivore::store {
namespace {

using lumivore_core::model::Agent;
using lumivore_core::model::Quota;
using lumivore_core::testing::at;
using lumivore_core::testing::kDay;
using lumivore_core::testing::kMinute;

class TrayStatusTest : public lumivore_core::testing::IndexFixture {
 protected:
  // A failed load is recorded as a failure and yields an empty status, so the case's remaining
  // expectations still run against the defaults.
  static TrayStatus load(const QuotaSnapshot& snapshot, std::int64_t now_ms, std::int64_t window = kTrayStatusWindowMs) {
    auto status = load_tray_status(db(), window, snapshot, now_ms);
    EXPECT_TRUE(status) << status.error().to_string();
    return status ? *status : TrayStatus{};
  }
};

// The fields are filled in order: used percent is the fourth and the reset time the last. A zero
// reset leaves remaining at 100 minus used.
Quota quota(Agent agent, std::int64_t ts, double used, std::int64_t resets_at) {
  return {agent, ts, "pro", used, 300, resets_at};
}

lumivore_core::quota::claude::Reading claude_reading(std::int64_t ts, double used) {
  lumivore_core::quota::claude::Reading r;
  // Only the week quota is set, since load_tray_status reads just the last reading's week.
  r.week = quota(Agent::Claude, ts, used, 0);
  return r;
}

// The index's Codex row: at 05:00, 42.5 % used, resetting at 06:20.
constexpr std::int64_t kRowResets = 1704090000;

TEST_F(TrayStatusTest, CodexTakesTheFetchedReadingOnlyWhenStrictlyNewer) {
  struct Case {
    const char* name;
    bool reads;
    std::optional<Quota> fetched;
    std::int64_t now;
    QuotaLeft expected;
    std::optional<std::int64_t> at;
  };
  // The row alone leaves 100 − 42.5 = 57.5. A fetched reading with the same ts loses, one a
  // millisecond later wins with 100 − 10 = 90, and codex_at follows whichever was used. At
  // kRowResets * 1000 ms, now_s equals resets_at, so the whole window is left.
  const Case cases[] = {
      {"not read", false, std::nullopt, at(5, 30), {0, QuotaState::None}, std::nullopt},
      {"the row alone", true, std::nullopt, at(5, 30), {57.5, QuotaState::Current}, at(5)},
      {"an equal time picks the row", true, quota(Agent::Codex, at(5), 10, 0), at(5, 30), {57.5, QuotaState::Current},
       at(5)},
      {"a newer reading wins", true, quota(Agent::Codex, at(5) + 1, 10, 0), at(5, 30), {90, QuotaState::Current},
       at(5) + 1},
      {"after the reset all is left", true, std::nullopt, kRowResets * 1000, {100, QuotaState::Current}, at(5)},
  };
  for (const Case& c : cases) {
    QuotaSnapshot snapshot;
    snapshot.reads_codex = c.reads;
    snapshot.codex = c.fetched;
    const TrayStatus status = load(snapshot, c.now);
    // QuotaLeft's defaulted == compares remaining and state together.
    EXPECT_EQ(status.codex, c.expected) << c.name;
    EXPECT_EQ(status.codex_at, c.at) << c.name;
  }
}

TEST_F(TrayStatusTest, ClaudeIsStaleOnlyAfterAFailedFetchAndALaterUse) {
  // This is the fixture's newest Claude call; a reading at last_use − 1 is older than it, and so
  // counts as used since.
  const std::int64_t last_use = db().last_use(Agent::Claude).value();
  struct Case {
    const char* name;
    bool reads;
    std::optional<std::int64_t> reading_ts;
    ClaudeStatus status;
    QuotaState expected;
  };
  // Only an Ok status keeps a reading current, so no-login counts like a failure. A reading at
  // exactly last_use is not older than the last use, so it stays current even after a failure.
  const Case cases[] = {
      {"not read", false, last_use - 1, ClaudeStatus::failed(), QuotaState::None},
      {"no reading", true, std::nullopt, ClaudeStatus::ok(), QuotaState::None},
      {"fetched fine, used since", true, last_use - 1, ClaudeStatus::ok(), QuotaState::Current},
      {"failed, used since", true, last_use - 1, ClaudeStatus::failed(), QuotaState::Stale},
      {"no login, used since", true, last_use - 1, ClaudeStatus::no_login(), QuotaState::Stale},
      {"failed, not used since", true, last_use, ClaudeStatus::failed(), QuotaState::Current},
  };
  for (const Case& c : cases) {
    QuotaSnapshot snapshot;
    snapshot.reads_claude = c.reads;
    if (c.reading_ts) snapshot.claude = {claude_reading(*c.reading_ts, 30)};
    snapshot.claude_status = c.status;
    const TrayStatus status = load(snapshot, at(9));
    EXPECT_EQ(status.claude.state, c.expected) << c.name;
    if (c.expected != QuotaState::None) {
      // The reading is 30 % used with no reset, so 70 is left whether current or stale.
      EXPECT_EQ(status.claude.remaining, 70) << c.name;
    }
  }
}

TEST_F(TrayStatusTest, GrokKeepsItsReadingAndShowsTheFailure) {
  struct Case {
    const char* name;
    bool reads;
    std::optional<Quota> reading;
    bool failed;
    QuotaLeft expected;
  };
  // A 20 % used reading leaves 80. The failure flag changes only the state, and with no reading it
  // has no effect.
  const Case cases[] = {
      {"not read", false, quota(Agent::Grok, at(1), 20, 0), false, {0, QuotaState::None}},
      {"no reading", true, std::nullopt, true, {0, QuotaState::None}},
      {"current", true, quota(Agent::Grok, at(1), 20, 0), false, {80, QuotaState::Current}},
      {"failed since", true, quota(Agent::Grok, at(1), 20, 0), true, {80, QuotaState::Stale}},
  };
  for (const Case& c : cases) {
    QuotaSnapshot snapshot;
    snapshot.reads_grok = c.reads;
    snapshot.grok = c.reading;
    snapshot.grok_failed = c.failed;
    EXPECT_EQ(load(snapshot, at(9)).grok, c.expected) << c.name;
  }
}

TEST_F(TrayStatusTest, TodayAndRecentTokens) {
  struct Case {
    const char* name;
    std::int64_t now;
    std::int64_t window;
    std::int64_t today_tokens;
    double today_cost;
    std::int64_t recent;
  };
  // Recent tokens count from now minus the window, with no upper end. One minute after the call at
  // at(24 + 1), the 60 s window still holds it; one millisecond later it does not. A value of −1
  // marks cases whose today totals are not checked.
  const Case cases[] = {
      // Day two holds one call: 2,000,000 input tokens of gpt-5.5.
      {"the second day", at(24 + 2), kTrayStatusWindowMs, 2'000'000, 10.0, 0},
      {"a minute after it", at(24 + 1) + kMinute, kQuotaStatusWindowMs, 2'000'000, 10.0, 2'000'000},
      {"just over a minute after it", at(24 + 1) + kMinute + 1, kQuotaStatusWindowMs, 2'000'000, 10.0, 0},
      // The window has no end: later calls count too (day two's, the own run's ...).
      {"from the orphan's call on", at(5, 10) + 2 * kMinute, kTrayStatusWindowMs, -1, -1, 5'200'500},
      {"no usage today", at(24 * 30), kTrayStatusWindowMs, 0, 0.0, 0},
  };
  for (const Case& c : cases) {
    // An empty snapshot reads no agent, so only the token sums are exercised here.
    const TrayStatus status = load({}, c.now, c.window);
    if (c.today_tokens >= 0) {
      EXPECT_EQ(status.today_tokens, c.today_tokens) << c.name;
      EXPECT_DOUBLE_EQ(status.today_cost, c.today_cost) << c.name;
    }
    EXPECT_EQ(status.recent_tokens, c.recent) << c.name;
  }
}

TEST_F(TrayStatusTest, NoLiveSessionsGiveNoRows) {
  // Thirty days on, no session was updated within kLiveSinceMs, so grouping gives no rows.
  EXPECT_TRUE(load({}, at(24 * 30)).rows.empty());
  // Half an hour after day one's last update only that family is live.
  const TrayStatus status = load({}, at(24 + 1, 20));
  ASSERT_EQ(status.rows.size(), 1u);
  EXPECT_EQ(status.rows[0].session_key, "codex:q");
  EXPECT_EQ(status.rows[0].label, "beta");
}

}  // namespace
}  // namespace lumivore::store
