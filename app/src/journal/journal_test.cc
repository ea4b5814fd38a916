/*
 * Tests Journal against a FakeStore that holds every list and day request as an unanswered reply,
 * so each test decides when, and in what order, replies arrive. Week loads are different: they run
 * on the job pool and return at once, so `settle` must run before their result is seen.
 * JournalTest sets the local zone, pins the clock at noon on a Wednesday, builds a journal and
 * activates it. After that, one list request is pending, as the first test asserts. The cases
 * cover the initial choice of day and week, weekly sums, stale replies, reloads on a new
 * generation, failures with their retries, keys and the workbench link.
 */
#include "journal/journal.h"

#include <QCoreApplication>

#include <mutex>
#include <vector>

#include "jobs/pending.h"
#include "journal/journal_zone_test.h"

namespace lumivore::journal {
namespace {

using lumivore_core::analysis::Day;
using lumivore_core::analysis::Week;

// The Store's jobs held until the test answers them.
struct FakeStore {
  // Read through the source's generation callback. Tests raise it before `store_changed` to
  // announce new data; an unchanged value makes `store_changed` ask for no new list.
  std::uint64_t generation = 1;
  // Pending list replies. `answer_list` answers the newest one, through `back()`.
  std::vector<Reply<std::vector<DayEntry>>> lists;
  // Every day request in the order it was made, with its date, so `answer_day(i)` can answer them
  // out of order.
  std::vector<std::pair<Date, Reply<Day>>> days;
  // Guards `weeks`, since the week callback runs on a pool thread while the test thread reads the
  // vector.
  std::mutex mutex;
  std::vector<Date> weeks;  // asked, on the pool
  bool week_fails = false;
  std::vector<std::string> logs;
  std::vector<std::string> copied;

  JournalSource source() {
    JournalSource s;
    s.generation = [this] { return generation; };
    s.days = [this](QObject*, std::int64_t, Reply<std::vector<DayEntry>> reply) { lists.push_back(std::move(reply)); };
    s.day = [this](QObject*, Date date, Reply<Day> reply) { days.emplace_back(date, std::move(reply)); };
    // Runs synchronously on the pool and returns either a failure or a Week with only `start` set.
    s.week = [this](Date monday) -> lumivore_core::Result<Week> {
      std::lock_guard lock(mutex);
      weeks.push_back(monday);
      if (week_fails) return lumivore_core::fail("database is locked");
      Week w;
      w.start = monday;
      return w;
    };
    s.log = [this](const std::string& line) { logs.push_back(line); };
    s.copy_text = [this](const std::string& text) { copied.push_back(text); };
    return s;
  }

  // Precondition: at least one list request is pending.
  void answer_list(std::vector<DayEntry> entries) {
    auto reply = std::move(lists.back());
    lists.pop_back();
    reply(std::move(entries));
  }
  // Answers request `i` with a Day whose date text is the requested date. The entry stays in
  // `days`, so sizes keep counting every request ever made.
  void answer_day(std::size_t i) {
    Day d;
    d.date = lumivore_core::analysis::format_date(days[i].first);
    days[i].second(std::move(d));
  }
};

// The 0.5 is summed per week. Two entries give the 1.0 in WeeksSumByMondayAcrossAMonthEnd, where
// tokens 10+20=30 and prompts 1+2=3.
DayEntry entry(Date date, std::int64_t tokens = 100, std::int64_t prompts = 2) {
  return DayEntry{1, prompts, tokens, 0.5, date};
}

class JournalTest : public ZoneTest {
 protected:
  // The zone is set first and the clock pinned next, so the journal is built under the test's
  // local time. `set_active(true)` then leaves one list request pending.
  void SetUp() override {
    ZoneTest::SetUp();
    at(today, 12, 0);
    journal = std::make_unique<Journal>(fake.source(), nullptr);
    journal->set_active(true);
  }
  // Waits for pool jobs, then delivers queued events so their results reach the journal on this
  // thread. A failed ASSERT leaves only `settle` itself.
  static void settle() {
    ASSERT_TRUE(jobs::wait_until_idle(std::chrono::seconds(10)));
    QCoreApplication::processEvents();
  }

  // Its week starts Monday 2026-05-11.
  const Date today = ymd(2026, 5, 13);  // a Wednesday
  FakeStore fake;
  std::unique_ptr<Journal> journal;
};

// An empty list selects nothing and starts no day load. Week mode then asks for no week, and the
// day panel reports `empty`.
TEST_F(JournalTest, NothingActiveSelectsAndLoadsNothing) {
  ASSERT_EQ(fake.lists.size(), 1U);
  fake.answer_list({});
  settle();
  EXPECT_FALSE(journal->selected_day());
  EXPECT_FALSE(journal->selected_week());
  EXPECT_TRUE(fake.days.empty());
  journal->set_mode(JournalMode::Week);
  settle();
  EXPECT_TRUE(fake.weeks.empty());
  EXPECT_TRUE(journal->day_pending()["empty"].toBool());
}

// Each case builds its own unactivated journal, and `answer_list` assumes that journal already
// asked for its list. Case one: the 12th is active, so yesterday beats today; the 5th is active,
// so week 5/4 beats week 5/11. Case three: 4/20 is a Monday, so it is both the day and the week.
// Exactly one day load follows, for the chosen day.
TEST_F(JournalTest, InitialDayAndWeek) {
  struct Case {
    std::vector<Date> active;
    Date day;
    Date week;
  };
  const Date yesterday = ymd(2026, 5, 12);
  const Case cases[] = {
      // Yesterday wins over today; last week wins over this one.
      {{today, yesterday, ymd(2026, 5, 5)}, yesterday, ymd(2026, 5, 4)},
      // Otherwise the newest of each.
      {{today, ymd(2026, 4, 20)}, today, ymd(2026, 5, 11)},
      {{ymd(2026, 4, 20)}, ymd(2026, 4, 20), ymd(2026, 4, 20)},
  };
  for (const Case& c : cases) {
    FakeStore store;
    Journal j(store.source(), nullptr);
    std::vector<DayEntry> entries;
    for (const Date d : c.active) entries.push_back(entry(d));
    store.answer_list(entries);
    EXPECT_EQ(j.selected_day(), c.day);
    EXPECT_EQ(j.selected_week(), c.week);
    ASSERT_EQ(store.days.size(), 1U);
    EXPECT_EQ(store.days[0].first, c.day);
  }
}

// 5/2 (a Saturday) and 4/30 fall in the week of Monday 4/27, and 4/20 and 4/8 give two more weeks,
// newest first. Row 0 compares with week 4/20, which directly precedes it. Row 1's next week down
// is 4/6, not 4/13.
TEST_F(JournalTest, WeeksSumByMondayAcrossAMonthEnd) {
  fake.answer_list({entry(ymd(2026, 5, 2), 10, 1), entry(ymd(2026, 4, 30), 20, 2), entry(ymd(2026, 4, 20), 5, 1),
                    entry(ymd(2026, 4, 8), 5, 1)});
  ASSERT_EQ(journal->weeks().size(), 3U);
  EXPECT_EQ(journal->weeks()[0], (WeekEntry{30, 1.0, 3, ymd(2026, 4, 27)}));
  EXPECT_EQ(journal->weeks()[1].week_start, ymd(2026, 4, 20));
  const QVariantList rows = journal->week_rows();
  EXPECT_TRUE(rows[0].toMap()["hasPrevious"].toBool());
  // The week below is not the one right before: no change text.
  EXPECT_FALSE(rows[1].toMap()["hasPrevious"].toBool());
}

// Requests go out for the 10th and then the 9th. The 9th's reply is given first and the 10th's
// after it. The late reply for the earlier selection must not replace the 9th, and loading must
// end.
TEST_F(JournalTest, QuickSelectionsDropTheFirstReply) {
  fake.answer_list({entry(today), entry(ymd(2026, 5, 10)), entry(ymd(2026, 5, 9))});
  fake.answer_day(0);
  journal->select_day(ymd(2026, 5, 10));
  journal->select_day(ymd(2026, 5, 9));
  ASSERT_EQ(fake.days.size(), 3U);
  fake.answer_day(2);
  fake.answer_day(1);
  EXPECT_EQ(journal->loaded_day(), ymd(2026, 5, 9));
  EXPECT_FALSE(journal->day_loading());
}

// The list is newest first. -1 from today, the top row, asks nothing; +1 loads the 10th; +1 from
// the last row asks nothing and keeps the selection.
TEST_F(JournalTest, MovingPastTheEndsChangesNothing) {
  fake.answer_list({entry(today), entry(ymd(2026, 5, 10))});
  fake.answer_day(0);
  ASSERT_EQ(journal->selected_day(), today);
  journal->move_selection(-1);
  EXPECT_EQ(fake.days.size(), 1U);
  journal->move_selection(+1);
  ASSERT_EQ(fake.days.size(), 2U);
  fake.answer_day(1);
  journal->move_selection(+1);
  EXPECT_EQ(fake.days.size(), 2U);
  EXPECT_EQ(journal->selected_day(), ymd(2026, 5, 10));
}

// Showing the loaded day, toggling modes and showing the loaded week start no second load.
// `show_day` of another day switches back to Day mode and requests that day.
TEST_F(JournalTest, ShowAndModeLoadOnlyWhatIsNotLoaded) {
  fake.answer_list({entry(today), entry(ymd(2026, 5, 5))});
  fake.answer_day(0);
  journal->show_day(today);
  EXPECT_EQ(fake.days.size(), 1U);
  journal->set_mode(JournalMode::Week);
  settle();
  ASSERT_EQ(fake.weeks.size(), 1U);
  EXPECT_EQ(journal->loaded_week(), ymd(2026, 5, 4));
  journal->set_mode(JournalMode::Day);
  journal->set_mode(JournalMode::Week);
  journal->show_week(ymd(2026, 5, 4));
  settle();
  EXPECT_EQ(fake.weeks.size(), 1U);
  journal->show_day(ymd(2026, 5, 5));
  EXPECT_EQ(journal->mode(), JournalMode::Day);
  EXPECT_EQ(fake.days.size(), 2U);
}

// With yesterday selected, a new generation reloads the list but no day. After today is selected,
// the next generation also reloads today, so there are three day requests with today last.
TEST_F(JournalTest, NewDataReloadsTodayOnlyWhenTodayIsSelected) {
  fake.answer_list({entry(today), entry(ymd(2026, 5, 12))});
  ASSERT_EQ(journal->selected_day(), ymd(2026, 5, 12));
  fake.answer_day(0);
  fake.generation = 2;
  journal->store_changed();
  ASSERT_EQ(fake.lists.size(), 1U);
  fake.answer_list({entry(today), entry(ymd(2026, 5, 12))});
  EXPECT_EQ(fake.days.size(), 1U);

  journal->select_day(today);
  fake.answer_day(1);
  fake.generation = 3;
  journal->store_changed();
  fake.answer_list({entry(today), entry(ymd(2026, 5, 12))});
  EXPECT_EQ(fake.days.size(), 3U);
  EXPECT_EQ(fake.days.back().first, today);
}

// The list from SetUp is still pending, so both changes add no request. Answering it gives a
// single follow-up, and answering that leaves nothing pending.
TEST_F(JournalTest, ChangesDuringALoadGiveOneFollowUp) {
  fake.generation = 2;
  journal->store_changed();
  journal->store_changed();
  EXPECT_EQ(fake.lists.size(), 1U);
  fake.answer_list({entry(today)});
  EXPECT_EQ(fake.lists.size(), 1U);
  fake.answer_list({entry(today)});
  EXPECT_TRUE(fake.lists.empty());
  // The same generation asks nothing.
  journal->store_changed();
  EXPECT_TRUE(fake.lists.empty());
}

// A failed reload keeps the 700-token list and logs one line starting with "[journal] ". A later
// generation still asks again.
TEST_F(JournalTest, AFailedListKeepsTheOldOne) {
  fake.answer_list({entry(today, 700)});
  fake.generation = 2;
  journal->store_changed();
  // Taking the reply out empties `lists`, so the final check counts only the request made by
  // generation 3.
  auto reply = std::move(fake.lists.back());
  fake.lists.clear();
  reply(lumivore_core::Result<std::vector<DayEntry>>(lumivore_core::fail("database is locked")));
  ASSERT_EQ(journal->days().size(), 1U);
  EXPECT_EQ(journal->days()[0].tokens, 700);
  ASSERT_EQ(fake.logs.size(), 1U);
  EXPECT_EQ(fake.logs[0].rfind("[journal] ", 0), 0U);
  fake.generation = 3;
  journal->store_changed();
  EXPECT_EQ(fake.lists.size(), 1U);
}

// A failed day load clears `loading` and sets `failed`. `store_changed` then retries the day even
// though the generation is still 1.
TEST_F(JournalTest, AFailedDayLoadStopsTheMarkAndRetries) {
  fake.answer_list({entry(today)});
  fake.days[0].second(lumivore_core::Result<Day>(lumivore_core::fail("database is locked")));
  EXPECT_FALSE(journal->day_loading());
  const QVariantMap pending = journal->day_pending();
  EXPECT_FALSE(pending["loading"].toBool());
  EXPECT_TRUE(pending["failed"].toBool());
  journal->store_changed();
  ASSERT_EQ(fake.days.size(), 2U);
  EXPECT_TRUE(journal->day_pending()["loading"].toBool());
  fake.answer_day(1);
  EXPECT_TRUE(journal->has_day());
}

// The weeks count of 2 includes both the failed call and the retry after the change.
TEST_F(JournalTest, AFailedWeekLoadRetriesOnTheNextChange) {
  fake.answer_list({entry(today)});
  fake.week_fails = true;
  journal->set_mode(JournalMode::Week);
  settle();
  EXPECT_TRUE(journal->week_pending()["failed"].toBool());
  fake.week_fails = false;
  journal->store_changed();
  settle();
  EXPECT_EQ(fake.weeks.size(), 2U);
  EXPECT_TRUE(journal->has_week());
}

// SelectNext moves down to the older day and SelectPrev moves back. Confirm emits `focusDetail`.
// CancelDialog is not handled, so the call returns false.
TEST_F(JournalTest, KeysActOnTheList) {
  fake.answer_list({entry(today), entry(ymd(2026, 5, 10))});
  fake.answer_day(0);
  bool focused = false;
  QObject::connect(journal.get(), &Journal::focusDetail, [&focused] { focused = true; });
  EXPECT_TRUE(journal->handle_action(commands::Action::unit(commands::ActionKind::SelectNext)));
  EXPECT_EQ(journal->selected_day(), ymd(2026, 5, 10));
  EXPECT_TRUE(journal->handle_action(commands::Action::unit(commands::ActionKind::SelectPrev)));
  EXPECT_EQ(journal->selected_day(), today);
  EXPECT_TRUE(journal->handle_action(commands::Action::unit(commands::ActionKind::Confirm)));
  EXPECT_TRUE(focused);
  EXPECT_FALSE(journal->handle_action(commands::Action::unit(commands::ActionKind::CancelDialog)));
}

// The link's `set_mode` switches mode without loading a week; only `load` after `set_selected`
// does. After the journal is destroyed, the link answers `nullopt`.
TEST_F(JournalTest, TheWorkbenchLinkSetsTheModeAlone) {
  fake.answer_list({entry(today)});
  JournalLink link(journal.get());
  link.set_mode(shell::JournalMode::Week);
  settle();
  EXPECT_EQ(journal->mode(), JournalMode::Week);
  EXPECT_TRUE(fake.weeks.empty());
  link.set_selected(shell::JournalMode::Week, ymd(2026, 5, 11));
  link.load(shell::JournalMode::Week);
  settle();
  EXPECT_EQ(link.displayed(shell::JournalMode::Week), ymd(2026, 5, 11));
  journal.reset();
  EXPECT_EQ(link.selected(shell::JournalMode::Day), std::nullopt);
}

}  // namespace
}  // namespace lumivore::journal
