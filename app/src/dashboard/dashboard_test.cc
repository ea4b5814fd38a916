/*
 * Tests the dashboard model's reload rules, first against a FakeSource that holds each load's
 * reply until the test answers it, then against a real store whose query jobs the test runs by
 * hand. It then checks the page helpers: swim decisions, pulse, figures, cards, widths and list
 * heights. Every page here sets both timers to an hour, so only explicit calls drive it.
 */
#include "dashboard/dashboard.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>
#include <time.h>

#include <deque>

#include "dashboard/dash_page.h"
#include "dashboard/utc_test.h"
#include "format/clock.h"
#include "format/numbers.h"
#include "store/store.h"
#include "testing/index_fixture.h"

namespace lumivore::dashboard {
namespace {

namespace core = lumivore_core;

constexpr std::int64_t kNow = 1778500140000;  // 2026-05-11 11:49 UTC

// Counts the loads and holds their replies until the test answers them.
class FakeSource : public DashSource {
 public:
  // The value generation() reports. Tests raise it to act as a store change.
  std::uint64_t generation_value = 1;
  int loads = 0;
  // Replies are kept in send order. answer() delivers the oldest one and needs at least one to be
  // waiting.
  std::deque<LoadReply> replies;

  std::uint64_t generation() const override { return generation_value; }
  // Ignores the store callback, so loads come only from the constructor and explicit refreshes.
  void observe(QObject*, std::function<void()>) override {}
  QuotaInputs quota_inputs(std::int64_t) const override { return {}; }
  void load(QObject*, QuotaInputs, std::int64_t, LoadReply reply) override {
    ++loads;
    replies.push_back(std::move(reply));
  }
  void answer(core::Result<DashData> result) {
    auto reply = std::move(replies.front());
    replies.pop_front();
    reply(std::move(result));
  }
};

class DashboardRefresh : public UtcTest {
 protected:

  // The page with its clocks out of the way.
  std::unique_ptr<Dashboard> page(FakeSource*& source) {
    auto owned = std::make_unique<FakeSource>();
    source = owned.get();
    // Hour-long intervals keep both timers from firing during a test.
    return std::make_unique<Dashboard>(std::move(owned), DashClocks{std::chrono::hours(1), std::chrono::hours(1)});
  }

  DashData with_tokens(std::int64_t tokens) {
    DashData d;
    d.today_tokens = tokens;
    return d;
  }

  // Pins the time the page reads at kNow. advance_clock below moves it forward to reach a new
  // local minute.
  ui::PinnedClock clock_{kNow};
};

TEST_F(DashboardRefresh, ForcedFirstThenOnlyOnNewGenerationOrMinute) {
  FakeSource* source = nullptr;
  auto dash = page(source);
  EXPECT_EQ(source->loads, 1);  // forced at creation
  source->answer(with_tokens(5));
  EXPECT_EQ(dash->data().today_tokens, 5);
  EXPECT_EQ(dash->today_text().toStdString(), ui::format_count(5));

  dash->refresh(false);  // same generation, same minute
  EXPECT_EQ(source->loads, 1);
  // A higher generation alone is enough for an unforced refresh to load.
  source->generation_value = 2;
  dash->refresh(false);
  EXPECT_EQ(source->loads, 2);
  source->answer(with_tokens(6));
  // The generation stays the same, but the local minute now differs from the loaded one.
  ui::advance_clock(std::chrono::minutes(1));
  dash->refresh(false);  // a new minute
  EXPECT_EQ(source->loads, 3);
  source->answer(with_tokens(7));
  // The last answer recorded generation 2 and the new minute, so no load is due.
  dash->refresh(false);
  EXPECT_EQ(source->loads, 3);
}

TEST_F(DashboardRefresh, RefreshesDuringALoadMakeOneMore) {
  FakeSource* source = nullptr;
  auto dash = page(source);
  source->generation_value = 2;  // the store moved on during the load
  // All three calls come while the first load is in flight, and each only sets the pending flag.
  for (int i = 0; i < 3; ++i) dash->refresh(false);
  EXPECT_EQ(source->loads, 1);
  source->answer(with_tokens(1));  // built for generation 1
  EXPECT_EQ(source->loads, 2);     // exactly one more
  // This reply records generation 2, which matches the source, and nothing is pending, so no
  // further load starts.
  source->answer(with_tokens(2));
  EXPECT_EQ(source->loads, 2);
  EXPECT_FALSE(dash->loading());
}

TEST_F(DashboardRefresh, AnErrorKeepsTheDocument) {
  FakeSource* source = nullptr;
  auto dash = page(source);
  source->answer(with_tokens(9));
  source->generation_value = 5;
  // Generation 5 is new, so this sends load 2.
  dash->refresh(false);
  ::testing::internal::CaptureStderr();
  source->answer(core::Unexpected{core::Error("no such table: usage")});
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "[dashboard] no such table: usage\n");
  // The failed reply kept the document from the first answer.
  EXPECT_EQ(dash->data().today_tokens, 9);
  // The generation was not taken: the next refresh tries again.
  dash->refresh(false);
  EXPECT_EQ(source->loads, 3);
}

// The page over a real store whose "ui-queries" jobs the test holds: a
// notification with new data sends a load at once; one for a status change
// only sends none.
class DashboardOverStore : public lumivore_core::testing::IndexFixture {
 protected:
  // A page wired to the store through StoreDashSource, with its timers again out of the way.
  std::unique_ptr<Dashboard> page() {
    return std::make_unique<Dashboard>(std::make_unique<StoreDashSource>(store),
                                       DashClocks{std::chrono::hours(1), std::chrono::hours(1)});
  }
  // Runs the jobs sent so far as the query thread would, then delivers
  // their replies; the number of jobs run.
  int answer_all() {
    // Jobs run on thread_db, a second reader on the same index. The event loop is then pumped a
    // few times so that posted replies, and anything they post in turn, reach the page.
    int sent = 0;
    while (auto job = queries.try_receive()) {
      (*job)(&thread_db);
      ++sent;
    }
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents();
    }
    return sent;
  }

  std::shared_ptr<store::Shared> shared = std::make_shared<store::Shared>(
      lumivore_core::settings::Settings{}, std::vector<lumivore_core::quota::claude::Reading>{});
  std::pair<shell::Sender<shell::Wake>, shell::Receiver<shell::Wake>> scan = shell::make_channel<shell::Wake>();
  std::pair<shell::Sender<shell::Wake>, shell::Receiver<shell::Wake>> quota = shell::make_channel<shell::Wake>();
  std::pair<shell::Sender<store::QueryJob>, shell::Receiver<store::QueryJob>> channel =
      shell::make_channel<store::QueryJob>();
  shell::Receiver<store::QueryJob>& queries = channel.second;
  lumivore_core::index::Reader thread_db = lumivore_core::index::Reader::open(index_path()).value();
  // Poll and trim intervals of an hour leave the store to the test's explicit refresh calls.
  store::Store store{lumivore_core::index::Reader::open(index_path()).value(), shared,
                     store::Store::Senders{std::move(scan.first), std::move(quota.first), std::move(channel.first)},
                     store::StoreTiming{.poll = std::chrono::hours(1), .delayed_trim = std::chrono::hours(1)}};
};

TEST_F(DashboardOverStore, AStoreNotificationWithNewDataReloads) {
  auto now = std::chrono::steady_clock::now();
  store.refresh(now);
  auto dash = page();
  EXPECT_EQ(answer_all(), 1);  // the first load

  now += std::chrono::seconds(3);
  store.refresh(now);  // nothing new
  EXPECT_EQ(answer_all(), 0);

  // After the bump, the next store refresh counts as new data and sends exactly one load.
  shared->bump();
  now += std::chrono::seconds(3);
  store.refresh(now);
  EXPECT_EQ(answer_all(), 1);
  EXPECT_FALSE(dash->loading());
}

TEST_F(DashboardOverStore, ALateReplyForAReleasedPageIsDropped) {
  store.refresh(std::chrono::steady_clock::now());
  auto dash = page();
  QPointer<Dashboard> released(dash.get());
  dash.reset();
  // QPointer becomes null on deletion, so this confirms the page is gone before its job runs.
  ASSERT_TRUE(released.isNull());
  // Its first load runs after the page went; the reply finds no receiver
  // and nothing of the page runs (a freed page would be read here).
  EXPECT_EQ(answer_all(), 1);
}

TEST(DashSwim, Table) {
  const std::int64_t now = 1'000'000;
  // Last active 119,999 ms before now. The stale row, at 120,000 ms, is on the other side of the
  // cut.
  const std::vector<LiveRow> live{{"p", "k", now - 119'999, 0, Agent::Claude}};
  const std::vector<LiveRow> stale{{"p", "k", now - 120'000, 0, Agent::Claude}};
  struct Case {
    perf::Swim mode;
    bool active, shown, reduce;
    const std::vector<LiveRow>* rows;
    bool want;
  };
  // Always swims even when inactive, hidden, with reduced motion and with stale rows. Never does
  // not swim in the cases listed. Auto needs an active, shown window, no reduced motion and a live
  // row.
  const Case cases[] = {
      {perf::Swim::Always, false, false, true, &stale, true},
      {perf::Swim::Never, true, true, false, &live, false},
      {perf::Swim::Auto, true, true, false, &live, true},
      {perf::Swim::Auto, true, true, false, &stale, false},
      {perf::Swim::Auto, true, false, false, &live, false},
      {perf::Swim::Auto, true, true, true, &live, false},
      {perf::Swim::Auto, false, true, false, &live, false},
      {perf::Swim::Never, false, true, false, &live, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(should_swim(c.mode, c.active, c.shown, c.reduce, *c.rows, now), c.want)
        << static_cast<int>(c.mode) << c.active << c.shown << c.reduce;
  }
  // Pulse of a phase in seconds: full at 0.4 s, 0.6 at 1.2 s, and held at 1.0 when motion is
  // reduced.
  EXPECT_DOUBLE_EQ(pulse(0.4, false), 1.0);
  EXPECT_DOUBLE_EQ(pulse(1.2, false), 0.6);
  EXPECT_DOUBLE_EQ(pulse(1.2, true), 1.0);
}

TEST(DashPage, FiguresAndCards) {
  const std::int64_t now = 10'000'000;
  DashData d;
  d.agents = {Agent::Claude, Agent::Codex};
  // Each series has 288 buckets. With bucket_now = 5, buckets 0 to 5 are the elapsed part of the
  // day.
  d.today_series = {std::vector<double>(288, 0), std::vector<double>(288, 0)};
  d.yesterday_series = {std::vector<double>(288, 1), {}};  // a short series counts 0
  d.today_series[0][0] = 15;
  d.today_series[0][5] = 30;
  d.today_series[1][4] = 450;
  d.bucket_now = 5;
  // Sums the buckets up to bucket_now over both agents: 15 + 30 + 450.
  EXPECT_DOUBLE_EQ(last_hour(d), 495);
  // Six elapsed buckets of 1 come from Claude's yesterday series, and Codex's empty series adds 0.
  EXPECT_DOUBLE_EQ(yesterday_same_time(d), 6);
  EXPECT_EQ(rate_per_minute(d.today_series[0], 5), 2);   // 30 / 15
  EXPECT_EQ(rate_per_minute(d.today_series[0], 0), 1);   // 15 / 15
  EXPECT_EQ(rate_per_minute(d.today_series[1], 5), 30);  // 450 / 15
  // The ages are 200 s, 119.999 s, 0.1 s and 5,000 s. Only b and c fall inside the 120 s cut,
  // which gives 2 running projects.
  d.live = {{"a", "claude:1", now - 200'000, 0, Agent::Claude},
            {"b", "codex:1", now - 119'999, 0, Agent::Codex},
            {"c", "claude:2", now - 100, 0, Agent::Claude},
            {"d", "kimi:1", now - 5'000'000, 0, Agent::Kimi}};
  EXPECT_EQ(running_projects(d, now), 2);
  const auto cards = agent_cards(d, now);
  // Kimi has a live row but no series, so it gets a third card with a null series and is not
  // running.
  ASSERT_EQ(cards.size(), 3u);
  // Both running: Codex has more today; Kimi is not among the agents.
  EXPECT_EQ(cards[0].agent, Agent::Codex);
  EXPECT_EQ(cards[1].agent, Agent::Claude);
  // Claude's latest session is the more recent of its two rows.
  EXPECT_EQ(cards[1].latest.session_key, "claude:2");
  EXPECT_EQ(cards[2].agent, Agent::Kimi);
  EXPECT_EQ(cards[2].series, nullptr);
  EXPECT_FALSE(cards[2].running);
}

TEST(DashPage, NarrowAndListsHeight) {
  // The narrow layout ends at a width of 1167.
  EXPECT_TRUE(is_narrow(1167));
  EXPECT_FALSE(is_narrow(1168));
  DashData d;
  EXPECT_EQ(lists_height(d, false), 48);
  EXPECT_EQ(lists_height(d, true), 20 + 24 + 48);
  d.top_models.resize(3);
  d.quota_shares.resize(2);
  d.recent_calls.resize(14);
  const int ranks = (32 * 3 + 48) + (32 * 2 + 48) + 20;
  // The wide layout takes the taller of the ranking column and the recent-calls column (28 per row
  // plus 48). The narrow layout stacks them with 24 between.
  EXPECT_EQ(lists_height(d, false), std::max(ranks, 28 * 14 + 48));
  EXPECT_EQ(lists_height(d, true), ranks + 24 + 28 * 14 + 48);
}

TEST_F(DashboardRefresh, CardClicksAndChips) {
  FakeSource* source = nullptr;
  auto dash = page(source);
  std::vector<Agent> agents;
  std::vector<std::string> sessions;
  QObject::connect(dash.get(), &Dashboard::scopeAgent, [&](const shell::ScopeAgentEvent& e) { agents.push_back(e.agent); });
  QObject::connect(dash.get(), &Dashboard::openSession,
                   [&](const shell::OpenSessionEvent& e) { sessions.push_back(e.key); });
  dash->chipClicked(QStringLiteral("codex:1"));
  EXPECT_EQ(sessions, std::vector<std::string>{"codex:1"});
  EXPECT_TRUE(agents.empty());  // the chip does not fire the card's event
  // Ordinal 1 maps to Codex.
  dash->cardClicked(1);
  EXPECT_EQ(agents, std::vector<Agent>{Agent::Codex});
}

}  // namespace
}  // namespace lumivore::dashboard
