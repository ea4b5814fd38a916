/*
 * Drives OverviewView against a FakeIndex whose load can be held at a gate or made to fail, under
 * a pinned clock, with a temporary data directory for overview.json. Each test activates the view
 * and waits for the job pool to go idle. It then checks which day counts were loaded, what is
 * shown, what the cache file holds and which events the clicks emit. The scenarios are first
 * start, an empty index, a seeded cache, reload timing, failures, a view destroyed mid-load,
 * clicks and the width-dependent layout.
 */
#include "overview/overview_view.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>

#include "format/clock.h"
#include "jobs/pending.h"
#include "overview/test_documents.h"
#include "testing/temp_env.h"

namespace lumivore::overview {
namespace {

using namespace std::chrono_literals;
using lumivore_core::testing::TempDir;

// The index as the view sees it: a generation, a switched-off list and a
// load that may be held at a gate or made to fail.
struct FakeIndex {
  // Guards loads and gated, which the worker thread running load() and the test thread both touch.
  std::mutex mu;
  std::condition_variable cv;
  bool gated = false;
  bool fail = false;
  std::vector<std::int64_t> loads;
  std::uint64_t generation = 1;
  std::vector<std::string> off;
  // Builds the document for the requested day count; tests swap it for other shapes.
  std::function<Document(std::int64_t)> make = [](std::int64_t days) { return test::small_document(days); };

  lumivore_core::Result<Document> load(std::int64_t days) {
    std::unique_lock lock(mu);
    loads.push_back(days);
    // Blocks the worker while gated, keeping the view's load in flight until release().
    cv.wait(lock, [&] { return !gated; });
    // The error carries context; the view prints it as "open index: index is locked".
    if (fail) return lumivore_core::fail(lumivore_core::Error("index is locked").context("open index"));
    return make(days);
  }
  void release() {
    {
      // Clearing under the lock before notifying ensures the waiting predicate sees the change.
      std::lock_guard lock(mu);
      gated = false;
    }
    cv.notify_all();
  }
  std::vector<std::int64_t> loads_so_far() {
    std::lock_guard lock(mu);
    return loads;
  }
};

class OverviewViewTest : public ::testing::Test {
 protected:
  std::unique_ptr<OverviewView> make_view() {
    // No cache writer is given, so the view makes its own writer on dir_.
    return std::make_unique<OverviewView>(OverviewSource{
        [this] { return index_.generation; },
        [this] { return index_.off; },
        [this](std::int64_t days) { return index_.load(days); },
        dir_.path(),
    });
  }
  // The tests rely on finished loads having been applied once the pool is idle.
  void idle() { ASSERT_TRUE(jobs::wait_until_idle(10s)); }
  std::string cache_file() {
    std::ifstream in(dir_ / "overview.json", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void put_cache(const CacheFile& file) { std::ofstream(dir_ / "overview.json", std::ios::binary) << cache_text(file); }

  // A fixed start time; advance_clock moves it forward.
  ui::PinnedClock clock_{1'778'500'140'000};
  TempDir dir_;
  FakeIndex index_;
};

TEST_F(OverviewViewTest, FirstStartLoadsAllTimeAndCachesIt) {
  auto view = make_view();
  EXPECT_FALSE(view->loading());
  view->store_changed();  // hidden: starts nothing
  idle();
  EXPECT_TRUE(index_.loads_so_far().empty());

  view->set_active(true);
  // True synchronously, because start_load sets loading_ before the job runs.
  EXPECT_TRUE(view->loading());
  EXPECT_EQ(view->body(), 0);
  idle();
  EXPECT_FALSE(view->loading());
  // The all-time range loads as 0 days.
  EXPECT_EQ(index_.loads_so_far(), std::vector<std::int64_t>{0});
  EXPECT_EQ(view->body(), 2);
  EXPECT_EQ(view->caption().toStdString(), "2026-05-01 起 · 11 天 · 1 家 agent");
  EXPECT_EQ(cache_file(), cache_text({{0, test::small_document(0)}}));

  // Nothing changed in the index: no reload, however old.
  ui::advance_clock(100h);
  view->store_changed();
  idle();
  EXPECT_EQ(index_.loads_so_far().size(), 1u);
}

TEST_F(OverviewViewTest, AnEmptyIndexShowsTheEmptyState) {
  index_.make = [](std::int64_t days) {
    Document d;
    d.range_days = days;
    return d;
  };
  auto view = make_view();
  view->set_active(true);
  idle();
  // An all-time document of zeros gives the empty state.
  EXPECT_EQ(view->body(), 1);
  EXPECT_EQ(view->caption(), QString());
  // Index 2 is the 7-day range, index 1 the 30-day range.
  view->setRange(2);
  idle();
  EXPECT_EQ(view->body(), 2);  // a quiet week shows its zeros
}

TEST_F(OverviewViewTest, SeededRangesShowAtOnceAndReloadInOnePass) {
  // No range uses 14 days, and nothing is cached for 30 days.
  put_cache({{0, test::small_document(0, 111)}, {7, test::small_document(7, 777)}, {14, test::small_document(14)}});
  // Gated so the all-time reload stays in flight while the range changes.
  index_.gated = true;
  auto view = make_view();
  EXPECT_TRUE(view->results()[0]);
  EXPECT_FALSE(view->results()[1]);
  EXPECT_TRUE(view->results()[2]);
  view->set_active(true);
  ASSERT_TRUE(view->shown());
  // The seeded all-time figures show at once, and because their age is kSeedAge a reload starts
  // too.
  EXPECT_EQ(view->shown()->tokens, 111);
  EXPECT_TRUE(view->loading());

  // "7 天" shows its cached figures while the all-time load still runs.
  view->setRange(2);
  // No 7-day load starts while the all-time one runs, but the cached figures show.
  EXPECT_EQ(view->shown()->tokens, 777);
  view->setRange(1);  // nothing for thirty days: the last figures stay
  EXPECT_EQ(view->shown()->tokens, 777);
  view->setRange(2);
  index_.release();
  idle();
  // Once the gate opens, the showing after the all-time result starts the 7-day load.
  EXPECT_EQ(index_.loads_so_far(), (std::vector<std::int64_t>{0, 7}));
  EXPECT_EQ(view->results()[0]->doc->tokens, 1000);  // stored under its own range
  EXPECT_EQ(view->shown()->range_days, 7);
  const CacheFile written = load_cache_file(dir_ / "overview.json");
  ASSERT_EQ(written.size(), 2u);  // "14" dropped at the write
  EXPECT_TRUE(written.contains(0));
  EXPECT_TRUE(written.contains(7));
}

TEST_F(OverviewViewTest, ChangesReloadOnlyWhenOldEnough) {
  auto view = make_view();
  // Chosen while hidden: nothing loads until activation.
  view->setRange(2);
  view->set_active(true);
  idle();
  ASSERT_EQ(index_.loads_so_far().size(), 1u);

  // A new generation 10 s after the load is too soon, so a wake is armed for the remaining 50 s.
  index_.generation = 2;
  ui::advance_clock(10s);
  view->store_changed();
  EXPECT_TRUE(view->wake_pending());
  EXPECT_EQ(view->wake_wait(), 50s);
  ui::advance_clock(10s);
  view->store_changed();  // not moved, not doubled
  EXPECT_EQ(view->wake_wait(), 50s);
  idle();
  EXPECT_EQ(index_.loads_so_far().size(), 1u);

  // 10 + 10 + 40 = 60 s after the load; the wake now reloads.
  ui::advance_clock(40s);
  view->wake();
  EXPECT_FALSE(view->wake_pending());
  idle();
  EXPECT_EQ(index_.loads_so_far().size(), 2u);

  // Switching an agent off reloads at once, whatever the age.
  index_.off = {"cursor"};
  view->store_changed();
  idle();
  EXPECT_EQ(index_.loads_so_far().size(), 3u);
  // The result remembers the switched-off list it was loaded with.
  EXPECT_EQ(view->results()[2]->agents_off, std::vector<std::string>{"cursor"});
}

TEST_F(OverviewViewTest, AFailureIsReportedOnceAndNotRetriedAtOnce) {
  put_cache({{0, test::small_document(0, 111)}});
  index_.fail = true;
  auto view = make_view();
  ::testing::internal::CaptureStderr();
  view->set_active(true);
  idle();
  // The same generation and no wait elapsed: neither change retries, and a wake is armed instead.
  view->store_changed();
  view->store_changed();
  idle();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "[overview] open index: index is locked\n");
  EXPECT_EQ(index_.loads_so_far().size(), 1u);
  EXPECT_FALSE(view->loading());
  EXPECT_EQ(view->shown()->tokens, 111);  // the entry stays
  EXPECT_TRUE(view->wake_pending());

  // A change of the index lifts the wait.
  index_.fail = false;
  index_.generation = 9;
  view->store_changed();
  idle();
  EXPECT_EQ(index_.loads_so_far().size(), 2u);
  EXPECT_EQ(view->shown()->tokens, 1000);
}

TEST_F(OverviewViewTest, AViewGoneBeforeItsLoadAppliesAndWritesNothing) {
  // Gated so the job outlives the view.
  index_.gated = true;
  auto view = make_view();
  view->set_active(true);
  view.reset();
  index_.release();
  idle();
  // No cache file is written for a load that finished after the view was gone.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "overview.json"));
}

Document clickable_document(std::int64_t days) {
  Document d = test::small_document(days);
  d.weeks = {{"2026-04-27", 5}, {"2026-05-04", 9}};
  // A Codex row of zeros, a Claude row, and a row with no agent.
  d.by_agent = {{lumivore_core::model::Agent::Codex, 0, 0, 0, 0, 0, 0},
                {lumivore_core::model::Agent::Claude, 2, 3, 600, 1, 0, 0},
                {std::nullopt, 1, 1, 400, 1, 0, 0}};
  d.records.busiest_day = lumivore_core::overview::BusiestDay{"2026-05-06", 10, 1, 2};
  d.records.priciest_call =
      lumivore_core::overview::PriciestCall{{"claude:p", "P", std::nullopt, "alpha"}, 1'778'000'000'000, 5, 0.5};
  return d;
}

TEST_F(OverviewViewTest, ClicksLeaveAsEvents) {
  index_.make = clickable_document;
  auto view = make_view();
  view->set_active(true);
  idle();
  using namespace lumivore::shell;
  QSignalSpy weeks(view.get(), &OverviewView::showWeek);
  QSignalSpy days(view.get(), &OverviewView::showDay);
  QSignalSpy sessions(view.get(), &OverviewView::openSession);
  QSignalSpy contexts(view.get(), &OverviewView::openContext);
  QSignalSpy agents(view.get(), &OverviewView::scopeAgent);
  QSignalSpy projects(view.get(), &OverviewView::scopeProject);

  // Bar index 1 is the second week, 2026-05-04.
  view->clickWeek(1);
  ASSERT_EQ(weeks.count(), 1);
  EXPECT_EQ(weeks[0][0].value<ShowWeekEvent>().week,
            (Date{std::chrono::year(2026), std::chrono::May, std::chrono::day(4)}));
  view->clickAgent(1);
  view->clickAgent(2);  // "其他": no click
  view->clickAgent(0);  // no row
  ASSERT_EQ(agents.count(), 1);
  // The event has no default value, so it is read in place.
  EXPECT_EQ(static_cast<const ScopeAgentEvent*>(agents[0][0].constData())->agent, lumivore_core::model::Agent::Claude);
  view->clickProject(0);
  // Out of range: no event.
  view->clickProject(5);
  ASSERT_EQ(projects.count(), 1);
  EXPECT_EQ(projects[0][0].value<ScopeProjectEvent>().project, "/w/alpha");

  // Records in their order: the busiest day, the priciest call, the most sub-agents.
  view->clickRecord(0);
  view->clickRecord(1);
  view->clickRecord(2);
  ASSERT_EQ(days.count(), 1);
  EXPECT_EQ(days[0][0].value<ShowDayEvent>().day,
            (Date{std::chrono::year(2026), std::chrono::May, std::chrono::day(6)}));
  ASSERT_EQ(contexts.count(), 1);
  EXPECT_EQ(contexts[0][0].value<OpenContextEvent>().key, "claude:p");
  EXPECT_EQ(contexts[0][0].value<OpenContextEvent>().call_ms, 1'778'000'000'000);
  ASSERT_EQ(sessions.count(), 1);
  EXPECT_EQ(sessions[0][0].value<OpenSessionEvent>().key, "codex:a");
}

TEST_F(OverviewViewTest, TheWidthShapesThePage) {
  auto view = make_view();
  view->set_active(true);
  idle();
  // The wide layout begins at 1368, the wide agents table at 1048, and at 100 no week bars fit.
  view->set_viewport_width(1368);
  EXPECT_TRUE(view->wide());
  view->set_viewport_width(1367);
  EXPECT_FALSE(view->wide());
  EXPECT_TRUE(view->wide_agents());
  view->set_viewport_width(1047);
  EXPECT_FALSE(view->wide_agents());
  view->set_viewport_width(100);
  EXPECT_EQ(view->week_bars().size(), 0);
}

}  // namespace
}  // namespace lumivore::overview
