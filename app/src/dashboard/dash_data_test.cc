/*
 * Checks load_dashboard_data, remaining_percent and time_marks against two index setups.
 * DashDataFixture reads the shared IndexFixture data. DashDataOwn builds a small index of chosen
 * sessions in a temp dir on top of UtcTest. The cases pin agent choice and order, series lengths,
 * the 6-row and 14-call cuts, and which quota reading wins. They also pin hints, notes and
 * claude_since, the parallel order of the quota lists, and that a failing query fails the whole
 * load.
 */
#include "dashboard/dash_data.h"

#include <gtest/gtest.h>
#include <time.h>

#include <string>
#include <vector>

#include "dashboard/utc_test.h"
#include "testing/index_fixture.h"
#include "testing/session_delta.h"
#include "testing/temp_env.h"
#include "testing/test_index.h"

namespace lumivore::dashboard {
namespace {

namespace core = lumivore_core;
using core::model::Quota;
using core::testing::at;
using core::testing::kDay1;
using core::testing::kHour;
using core::testing::kMinute;

// Only read_codex is set and no reading is fetched, so the index's stored reading decides.
QuotaInputs codex_read() {
  QuotaInputs in;
  in.read_codex = true;
  return in;
}

class DashDataFixture : public core::testing::IndexFixture {};

// The load time is 02:00 on the second day, so the agents are those with tokens today or
// yesterday, plus any running one.
TEST_F(DashDataFixture, TheSecondDayWithAYesterdayOnlyAgent) {
  auto data = load_dashboard_data(db(), {}, at(24 + 2));
  ASSERT_TRUE(data) << data.error().to_string();
  // Codex has today's tokens; Claude and Cursor only yesterday's, in
  // enumeration order.
  ASSERT_EQ(data->agents, (std::vector<Agent>{Agent::Codex, Agent::Claude, Agent::Cursor}));
  // Three agents are active, so there is one 288-bucket series per agent for each day.
  ASSERT_EQ(data->today_series.size(), 3u);
  for (const auto& s : data->today_series) EXPECT_EQ(s.size(), 288u);
  for (const auto& s : data->yesterday_series) EXPECT_EQ(s.size(), 288u);
  // Bucket 12 starts 12 × 5 = 60 minutes after midnight.
  EXPECT_EQ(data->today_series[0][12], 2'000'000);
  EXPECT_DOUBLE_EQ(data->today_cost[0], 10.0);
  EXPECT_EQ(data->today_cost[1], 0.0);  // no usage row today
  EXPECT_EQ(data->today_tokens, 2'000'000);
  EXPECT_EQ(data->today_calls, 1);
  // Two hours after midnight: 7,200,000 / 300,000 = 24.
  EXPECT_EQ(data->bucket_now, 24u);
  // The second day's midnight minus six days.
  EXPECT_EQ(data->week_start, kDay1 + core::testing::kDay - 6 * core::testing::kDay);
  ASSERT_EQ(data->top_models.size(), 1u);
  EXPECT_EQ(data->top_models[0], (RankRow{"gpt-5.5", 2'000'000, 10.0}));
  ASSERT_EQ(data->top_projects.size(), 1u);
  EXPECT_EQ(data->top_projects[0].path, "/w/beta");
  EXPECT_EQ(data->top_projects[0].name, "beta");
  ASSERT_FALSE(data->live.empty());
  EXPECT_EQ(data->live[0].label, "beta");
  EXPECT_TRUE(data->quota_now.empty());  // no source is read
  EXPECT_TRUE(data->quota_rows.empty());
}

// Loaded at 08:00 on the first day with no quota inputs.
TEST_F(DashDataFixture, ProjectLessUsageIsNamedAndHasNoPath) {
  auto data = load_dashboard_data(db(), {}, at(8));
  ASSERT_TRUE(data) << data.error().to_string();
  const auto unknown = std::find_if(data->top_projects.begin(), data->top_projects.end(),
                                    [](const ProjectRankRow& r) { return r.path.empty(); });
  ASSERT_NE(unknown, data->top_projects.end());
  // Project-less usage takes the kNoProject text as its name.
  EXPECT_EQ(unknown->name, "(无项目)");
  auto models = db().usage_by(core::index::UsageDim::Model, kDay1, INT64_MAX);
  ASSERT_TRUE(models);
  // The model list is cut at kTopRows, which is 6.
  EXPECT_EQ(data->top_models.size(), std::min<std::size_t>(models->size(), 6));
  EXPECT_LE(data->recent_calls.size(), 14u);
  // Models are ranked by tokens in descending order.
  for (std::size_t i = 1; i < data->top_models.size(); ++i) {
    EXPECT_GE(data->top_models[i - 1].tokens, data->top_models[i].tokens);
  }
}

// Each case gives the load time, an optional fetched reading, the expected remaining percent, and
// today_left's length with its first and last values.
struct CodexCase {
  const char* name;
  std::int64_t now;
  std::optional<Quota> fetched;
  double remaining;
  std::size_t samples_end;  // today_left's length
  double first_left;
  double last_left;
};

Quota codex_at(std::int64_t ts, double used) {
  Quota q;
  q.agent = Agent::Codex;
  q.ts = ts;
  q.used_percent = used;
  q.resets_at = 1704090000;  // 06:20
  return q;
}

// The fixture stores a reading at 05:00 with 42.5 used, and each case varies the fetched reading
// or the load time. For example, a fetched reading at 05:10 with 50 used is newer, so remaining
// drops to 50.
TEST_F(DashDataFixture, CodexStoredAgainstFetched) {
  const CodexCase cases[] = {
      // The stored reading at 05:00 (42.5) wins a tie; before 04:00 the
      // marks take the first known level.
      {"stored", at(5, 30), std::nullopt, 57.5, 23, 60, 57.5},
      {"equal ts: stored", at(5, 30), codex_at(at(5), 10), 57.5, 23, 60, 57.5},
      {"fetched later", at(5, 30), codex_at(at(5, 10), 50), 50, 23, 60, 50},
      // Past its reset the window is full again.
      {"reset passed", at(8), std::nullopt, 100, 33, 60, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QuotaInputs in = codex_read();
    in.codex = c.fetched;
    auto data = load_dashboard_data(db(), in, c.now);
    ASSERT_TRUE(data) << data.error().to_string();
    ASSERT_EQ(data->quota_rows.size(), 1u);
    EXPECT_DOUBLE_EQ(*data->quota_rows[0].remaining, c.remaining);
    EXPECT_EQ(data->quota_rows[0].agent, Agent::Codex);
    EXPECT_FALSE(data->quota_rows[0].short_window);
    ASSERT_EQ(data->quota_now.size(), 1u);
    ASSERT_EQ(data->today_left.size(), 1u);
    ASSERT_EQ(data->week_left.size(), 1u);
    ASSERT_EQ(data->today_use.size(), 1u);
    ASSERT_EQ(data->week_use.size(), 1u);
    EXPECT_EQ(data->today_use[0].size(), 24u);
    EXPECT_EQ(data->week_use[0].size(), 168u);
    // At 05:30 the quarter marks run from 00:00 to 05:15, which is 22 marks, plus now for 23. At
    // 08:00 there are 32 marks plus now for 33.
    EXPECT_EQ(data->today_left[0].size(), c.samples_end);
    EXPECT_DOUBLE_EQ(data->today_left[0].front(), c.first_left);
    EXPECT_DOUBLE_EQ(data->today_left[0].back(), c.last_left);
    // Shares appear only because the cost query succeeded; all are Codex rows, in descending
    // points.
    ASSERT_FALSE(data->quota_shares.empty());
    for (std::size_t i = 0; i < data->quota_shares.size(); ++i) {
      EXPECT_EQ(data->quota_shares[i].agent, Agent::Codex);
      if (i > 0) {
        EXPECT_GE(data->quota_shares[i - 1].points, data->quota_shares[i].points);
      }
    }
  }
}

// With used 30, resets_at 100 leaves 70 at 99 seconds and a full window from 100 on.
TEST(DashData, RemainingPercentResetRule) {
  Quota q = codex_at(0, 30);
  q.resets_at = 100;
  EXPECT_EQ(remaining_percent(q, 99), 70);
  EXPECT_EQ(remaining_percent(q, 100), 100);
  q.resets_at = 0;  // never a reset
  EXPECT_EQ(remaining_percent(q, 1'000'000), 70);
}

// A start equal to the end yields just the end. An uneven end is appended after 10, and an even
// end is not doubled.
TEST(DashData, TimeMarksEndWithTheEnd) {
  EXPECT_EQ(time_marks(10, 5, 10), (std::vector<std::int64_t>{10}));
  EXPECT_EQ(time_marks(0, 5, 12), (std::vector<std::int64_t>{0, 5, 10, 12}));
  EXPECT_EQ(time_marks(0, 5, 10), (std::vector<std::int64_t>{0, 5, 10}));
}

// A small index of chosen sessions, for ages and quota readings.
class DashDataOwn : public UtcTest {
 protected:
  void SetUp() override {
    // The base runs first, and the index file then goes into this test's temp dir.
    UtcTest::SetUp();
    index_.emplace(dir_ / "index.db");
  }
  void TearDown() override {
    // The index is closed before the base's teardown runs.
    index_.reset();
    UtcTest::TearDown();
  }

  // Builds a session that starts an hour before updated, with one user message at updated. It adds
  // one call a minute earlier only when tokens is above 0.
  static core::model::FileDelta live(Agent agent, std::string key, std::string project, std::int64_t updated,
                                     std::int64_t tokens) {
    auto d = core::testing::session_delta(agent, std::move(key), std::move(project), updated - kHour, updated);
    core::model::MsgRow m;
    m.kind = core::model::MsgKind::User;
    m.text = "work";
    m.ts = updated;
    d.messages.push_back(m);
    d.user_msgs = 1;
    if (tokens > 0) core::testing::add_call(d, d.key + ":1", updated - kMinute, "m-" + d.key, {.input = tokens});
    return d;
  }

  core::testing::TempDir dir_;
  std::optional<core::testing::TestIndex> index_;
};

// The Grok session has no tokens, so it counts only while running. It is first at 119,999 ms and
// gone at 120,000 ms, while the Claude session stays active through its tokens. Both live rows
// remain either way, latest first.
TEST_F(DashDataOwn, RunningAtTheEdgeOfTwoMinutes) {
  const std::int64_t last = at(10);
  index_->apply({live(Agent::Claude, "claude:a", "/w/one", at(9), 1000), live(Agent::Grok, "grok:b", "/w/two", last, 0)});
  struct Case {
    std::int64_t age;
    std::vector<Agent> agents;
  };
  for (const Case& c : {Case{119'999, {Agent::Grok, Agent::Claude}}, Case{120'000, {Agent::Claude}}}) {
    SCOPED_TRACE(c.age);
    auto data = load_dashboard_data(index_->reader(), {}, last + c.age);
    ASSERT_TRUE(data) << data.error().to_string();
    EXPECT_EQ(data->agents, c.agents);
    ASSERT_EQ(data->live.size(), 2u);
    EXPECT_EQ(data->live[0].agent, Agent::Grok);  // latest first
    EXPECT_EQ(data->live[0].label, "two");
  }
}

// Seven sessions of 500 tokens each tie, so the cut to 6 keeps the first six rows in the query's
// order for both models and projects.
TEST_F(DashDataOwn, TopSixAmongEqualTokensKeepsTheQueryOrder) {
  std::vector<core::model::FileDelta> batch;
  for (int i = 0; i < 7; ++i) {
    batch.push_back(live(Agent::Claude, "claude:s" + std::to_string(i), "/w/p" + std::to_string(i), at(9, i), 500));
  }
  index_->apply(batch);
  auto data = load_dashboard_data(index_->reader(), {}, at(12));
  ASSERT_TRUE(data) << data.error().to_string();
  auto models = index_->reader().usage_by(core::index::UsageDim::Model, kDay1, INT64_MAX);
  auto projects = index_->reader().usage_by(core::index::UsageDim::Project, kDay1, INT64_MAX);
  ASSERT_TRUE(models && projects);
  ASSERT_EQ(data->top_models.size(), 6u);
  ASSERT_EQ(data->top_projects.size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(data->top_models[i].name, (*models)[i].key);
    EXPECT_EQ(data->top_projects[i].path, (*projects)[i].key);
  }
}

// The week window resets three days after ts, in seconds. The five-hour copy has 10 used, and the
// scoped window copies the week.
core::quota::claude::Reading claude_reading(std::int64_t ts, double week_used, bool five_hour, bool scoped) {
  core::quota::claude::Reading r;
  r.week.agent = Agent::Claude;
  r.week.ts = ts;
  r.week.used_percent = week_used;
  r.week.resets_at = (ts + 3 * core::testing::kDay) / 1000;
  if (five_hour) {
    r.five_hour = r.week;
    r.five_hour->used_percent = 10;
  }
  if (scoped) r.scoped = core::quota::claude::ScopedWindow{"opus", r.week};
  return r;
}

// Readings at 08:00 come before the 08:59 use, so the status picks the hint, while a reading at
// 09:30 gives none. Each case yields three rows: the five-hour window with 90 remaining, the week
// with 70, and the scoped window.
TEST_F(DashDataOwn, ClaudeRowsHintsAndSince) {
  // Claude's last call at 08:59.
  index_->apply({live(Agent::Claude, "claude:a", "/w/one", at(9), 1000)});
  struct Case {
    const char* name;
    std::int64_t reading_ts;
    store::ClaudeStatus status;
    std::optional<std::string> hint;
  };
  const Case cases[] = {
      {"used after, no login", at(8), store::ClaudeStatus::no_login(), std::string(kClaudeLoginHint)},
      {"used after, throttled", at(8), store::ClaudeStatus::throttled("慢一点"), std::string("慢一点")},
      {"used after, failed", at(8), store::ClaudeStatus::failed(), std::string("读取失败，稍后再试")},
      {"used after, ok", at(8), store::ClaudeStatus::ok(), std::nullopt},
      {"read after the use", at(9, 30), store::ClaudeStatus::no_login(), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuotaInputs in;
    in.read_claude = true;
    in.claude = {claude_reading(c.reading_ts - kHour, 20, false, false), claude_reading(c.reading_ts, 30, true, true)};
    in.claude_status = c.status;
    auto data = load_dashboard_data(index_->reader(), in, at(10));
    ASSERT_TRUE(data) << data.error().to_string();
    ASSERT_EQ(data->quota_rows.size(), 3u);
    EXPECT_TRUE(data->quota_rows[0].short_window);
    EXPECT_DOUBLE_EQ(*data->quota_rows[0].remaining, 90);
    EXPECT_DOUBLE_EQ(*data->quota_rows[1].remaining, 70);
    EXPECT_EQ(data->quota_rows[2].label, std::optional<std::string>("opus"));
    for (const auto& row : data->quota_rows) EXPECT_EQ(row.note, c.hint);
    // The first reading lies an hour before the second and after midnight, so claude_since is set
    // to it.
    EXPECT_EQ(data->claude_since, std::optional<std::int64_t>(c.reading_ts - kHour));
    ASSERT_EQ(data->quota_now.size(), 1u);
    EXPECT_EQ(data->quota_now[0].agent, Agent::Claude);
    EXPECT_EQ(data->today_left.size(), 1u);
    EXPECT_EQ(data->week_use.size(), 1u);
  }
  // Not read: no rows, no series, no since.
  QuotaInputs off;
  // read_claude stays false, so the readings are ignored.
  off.claude = {claude_reading(at(8), 30, true, false)};
  auto data = load_dashboard_data(index_->reader(), off, at(10));
  ASSERT_TRUE(data);
  EXPECT_TRUE(data->quota_rows.empty());
  EXPECT_TRUE(data->quota_now.empty());
  EXPECT_FALSE(data->claude_since);
}

// The Grok source gives one row whose note appears only when the read failed, and it is never
// added to quota_now. With read_grok set but no reading, there is no row at all.
TEST_F(DashDataOwn, GrokRowWithItsNoteAndNoSeries) {
  Quota grok;
  grok.agent = Agent::Grok;
  grok.ts = at(8);
  grok.used_percent = 25;
  for (const bool failed : {false, true}) {
    QuotaInputs in;
    in.read_grok = true;
    in.grok = grok;
    in.grok_failed = failed;
    auto data = load_dashboard_data(index_->reader(), in, at(10));
    ASSERT_TRUE(data);
    ASSERT_EQ(data->quota_rows.size(), 1u);
    EXPECT_EQ(data->quota_rows[0].agent, Agent::Grok);
    EXPECT_EQ(data->quota_rows[0].note.has_value(), failed);
    EXPECT_TRUE(data->quota_now.empty());
  }
  QuotaInputs none;
  none.read_grok = true;
  auto data = load_dashboard_data(index_->reader(), none, at(10));
  ASSERT_TRUE(data);
  EXPECT_TRUE(data->quota_rows.empty());
}

// When both sources are read, each of the five parallel lists holds two entries, Codex first.
TEST_F(DashDataOwn, BothSourcesGiveParallelSeriesCodexFirst) {
  index_->apply({live(Agent::Codex, "codex:a", "/w/one", at(9), 1000)});
  QuotaInputs in = codex_read();
  in.codex = codex_at(at(9), 30);
  in.read_claude = true;
  in.claude = {claude_reading(at(8), 20, false, false)};
  auto data = load_dashboard_data(index_->reader(), in, at(10));
  ASSERT_TRUE(data) << data.error().to_string();
  ASSERT_EQ(data->quota_now.size(), 2u);
  EXPECT_EQ(data->quota_now[0].agent, Agent::Codex);
  EXPECT_EQ(data->quota_now[1].agent, Agent::Claude);
  EXPECT_EQ(data->week_use.size(), 2u);
  EXPECT_EQ(data->week_left.size(), 2u);
  EXPECT_EQ(data->today_left.size(), 2u);
  EXPECT_EQ(data->today_use.size(), 2u);
  // 41 quarter hours before 10:00, then now.
  EXPECT_EQ(data->today_left[0].size(), 41u);
  // The hour marks from week_start up to 09:00 number 6 × 24 + 10 = 154, plus now for 155.
  EXPECT_EQ(data->week_left[1].size(), 6u * 24 + 10 + 1);
}

// Dropping quota_samples fails load_codex through LV_CHECK, and dropping usage fails the usage
// queries; both must fail the load.
TEST_F(DashDataOwn, FailingQueriesFailTheLoad) {
  index_->apply({live(Agent::Codex, "codex:a", "/w/one", at(9), 1000)});
  for (const char* table : {"quota_samples", "usage"}) {
    SCOPED_TRACE(table);
    ASSERT_TRUE(index_->writer().conn().exec(std::string("DROP TABLE ") + table));
    // A fresh reader opens the changed file after the drop.
    core::testing::TestIndex reopened(dir_ / "index.db");
    QuotaInputs in = codex_read();
    in.codex = codex_at(at(9), 30);
    auto data = load_dashboard_data(reopened.reader(), in, at(10));
    EXPECT_FALSE(data);
  }
}

}  // namespace
}  // namespace lumivore::dashboard
