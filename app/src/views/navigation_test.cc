/*
 * Tests the navigation handlers against fakes that log each call they make, along with the helper
 * functions the handlers rely on: nearest_call, peak_call, curve_click_call, purpose_kind and
 * compose. FakeWorkbench records every NavigationTarget call as a string and passes open_session
 * back to Navigation::session_opened, as the workbench does. A session's calls count as loaded
 * only once the test adds its key to `loaded`, so the test decides when a context arrives and then
 * calls context_arrived itself. Fixture links the fake and the Navigation in both directions.
 * take() empties the log, so each expectation sees only the calls made since the previous one.
 */
#include "views/navigation.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace lumivore::shell {
namespace {

using Log = std::vector<std::string>;
using std::chrono::day;
using std::chrono::month;
using std::chrono::year;

// A day of one fixed month. The log shows only its day number, so date(4) is logged as "select 4".
Date date(int d) { return Date{year(2026), month(3), day(static_cast<unsigned>(d))}; }
std::string text(Date d) { return std::to_string(static_cast<unsigned>(d.day())); }

class FakeJournal : public JournalTarget {
 public:
  explicit FakeJournal(Log& log) : log_(log) {}
  void set_mode(JournalMode mode) override { log_.push_back(mode == JournalMode::Day ? "mode day" : "mode week"); }
  // Arrays are indexed by the mode's enum value: Day is 0 and Week is 1, following the order in
  // which JournalMode declares them.
  std::optional<Date> selected(JournalMode mode) const override { return selected_[static_cast<int>(mode)]; }
  std::optional<Date> displayed(JournalMode mode) const override { return displayed_[static_cast<int>(mode)]; }
  void set_selected(JournalMode mode, Date d) override {
    selected_[static_cast<int>(mode)] = d;
    log_.push_back("select " + text(d));
  }
  // Loading copies the selection into what is displayed. The day and week handlers compare these
  // two slots, which lets a test show that an already displayed date skips both select and load.
  void load(JournalMode mode) override {
    displayed_[static_cast<int>(mode)] = selected_[static_cast<int>(mode)];
    log_.push_back("load");
  }
  void mark_changed() override { log_.push_back("journal changed"); }

  // Public so that a test can set each mode's selected and displayed date before it sends an
  // event.
  std::optional<Date> selected_[2];
  std::optional<Date> displayed_[2];

 private:
  Log& log_;
};

// The workbench's side as a log of calls; contexts "arrive" when the test
// says so.
class FakeWorkbench : public NavigationTarget {
 public:
  void open_session(const std::string& key) override {
    open_ = key;
    log.push_back("open " + key);
    // Plays the workbench's part of telling Navigation that a session opened, which drops a
    // pending moment for any other session. The null check lets the fake run before Fixture links
    // it.
    if (navigation) navigation->session_opened(key);
  }
  std::optional<std::string> open_session_key() const override { return open_; }
  void show_context() override { log.push_back("context tab"); }
  // Returns no calls when no session is open, or when the open session's calls are missing from
  // `contexts` or its key is missing from `loaded`. A test can therefore store the calls first and
  // mark them loaded later.
  std::optional<std::span<const CallContext>> loaded_calls() const override {
    if (!open_) return std::nullopt;
    const auto it = contexts.find(*open_);
    if (it == contexts.end() || !loaded.contains(*open_)) return std::nullopt;
    return std::span<const CallContext>(it->second);
  }
  void select_moment(int call) override { log.push_back("moment " + std::to_string(call)); }
  void scope_project(const std::string& project) override { log.push_back("scope project " + project); }
  void scope_agent(Agent agent) override { log.push_back("scope agent " + std::string(agent.id())); }
  void set_page(WorkbenchPage page) override { log.push_back("page " + std::to_string(static_cast<int>(page))); }
  JournalTarget& journal() override { return journal_; }
  void drop_guide() override { log.push_back("drop guide"); }
  void open_guide() override { log.push_back("open guide"); }
  void open_ai_setup(const AiSetupPurpose& purpose) override {
    // The logged number is purpose_kind of the purpose, which is the purpose's variant index.
    log.push_back("dialog " + std::to_string(purpose_kind(purpose)));
  }
  void remember_focus() override { log.push_back("remember focus"); }
  void set_search(const std::string& t) override { log.push_back("search [" + t + "]"); }
  void save_note(const std::string& key, const std::string& note) override {
    log.push_back("note " + key + " [" + note + "]");
  }
  void mark_changed() override { log.push_back("changed"); }

  Log log;
  std::optional<std::string> open_;
  std::map<std::string, std::vector<CallContext>> contexts;
  std::set<std::string> loaded;
  // Set by Fixture after construction, because the Navigation can only be built once this fake
  // exists.
  Navigation* navigation = nullptr;

 private:
  // The journal writes to the workbench's own log, so journal calls and workbench calls appear
  // interleaved in the order they happen.
  FakeJournal journal_{log};
};

struct Fixture {
  FakeWorkbench workbench;
  // Declared after the workbench, so the workbench is built first and destroyed last, outliving
  // the Navigation as its constructor requires.
  Navigation navigation{workbench};
  Fixture() { workbench.navigation = &navigation; }
  // Hands back the calls logged so far and leaves the log empty.
  Log take() { return std::exchange(workbench.log, {}); }
};

// Each call gets only its time; every other field keeps its default.
std::vector<CallContext> calls_at(std::vector<std::int64_t> times) {
  std::vector<CallContext> out;
  for (std::int64_t t : times) out.push_back({.time_ms = t});
  return out;
}

// Example: for times 100, 200 and 300 at 210, the distances are 110, 10 and 90, so call 1 wins. At
// 250, calls 1 and 2 are both 50 away, and the earlier one is expected. The two extreme cases
// check distances close to the int64 limits.
TEST(ContextMoment, NearestCall) {
  struct Case {
    std::vector<std::int64_t> times;
    std::int64_t at;
    std::optional<int> expected;
  };
  const std::vector<Case> cases{
      {{}, 5, std::nullopt},
      {{100}, 99999, 0},
      {{100, 200, 300}, 210, 1},
      {{100, 200, 300}, 250, 1},  // exactly between: the earlier
      {{100, 200, 300}, -5, 0},
      {{100, 200, 300}, 1000, 2},
      {{INT64_MIN + 1, INT64_MAX}, 0, 0},  // no overflow; equally far: the earlier
      {{INT64_MIN, INT64_MAX}, 0, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(nearest_call(calls_at(c.times), c.at), c.expected) << c.at;
}

// In each CallContext the three counts after the first field add up to 20 for calls 0, 1 and 2, so
// the later of the tied calls, 2, is expected. In `reads`, call 0's 1 plus 100 beats call 1's 50.
TEST(ContextMoment, PeakCall) {
  const std::vector<CallContext> tie{{0, 10, 5, 5}, {0, 20, 0, 0}, {0, 5, 5, 10}, {0, 1, 1, 1}};
  EXPECT_EQ(peak_call(tie), 2) << "equal peaks: the later";
  const std::vector<CallContext> reads{{0, 1, 0, 100}, {0, 50, 0, 0}};
  EXPECT_EQ(peak_call(reads), 0) << "cache reads count";
  EXPECT_EQ(peak_call({}), std::nullopt);
}

// Example: x 60 on a curve from 10 that is 100 wide lies halfway along. With 4 calls, halfway is
// 1.5 of the last index 3, and 1.5 rounds to 2. With 601 calls it is 300. A width of zero or less,
// or no calls at all, gives nothing.
TEST(ContextMoment, CurveClick) {
  struct Case {
    double x, x0, w;
    int n;
    std::optional<int> expected;
  };
  const std::vector<Case> cases{
      {10, 10, 100, 5, 0},        // left edge
      {110, 10, 100, 5, 4},       // right edge
      {-50, 10, 100, 5, 0},       // clamped
      {500, 10, 100, 5, 4},       // clamped
      {60, 10, 100, 4, 2},        // 1.5 rounds away from zero
      {60, 10, 100, 601, 300},    // middle
      {60, 10, 0, 5, std::nullopt},
      {60, 10, -3, 5, std::nullopt},
      {60, 10, 100, 0, std::nullopt},
      {60, 10, 100, 1, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(curve_click_call(c.x, c.x0, c.w, c.n), c.expected) << c.x << " " << c.n;
}

// The context is not yet loaded here, so opening it yields no moment. The nearest-call rule for
// 250 waits as pending until context_arrived and then picks call 1.
TEST(Navigation, OpenContextAtTheNearestCallOnceItsContextArrives) {
  Fixture f;
  f.workbench.contexts["a"] = calls_at({100, 200, 300});
  f.navigation.on_open_context({"a", 250});
  EXPECT_EQ(f.take(), (Log{"open a", "context tab", "changed"}));
  // The key must be marked as loaded before context_arrived, otherwise loaded_calls still returns
  // nothing and the pending moment cannot be applied.
  f.workbench.loaded.insert("a");
  f.navigation.context_arrived("a");
  EXPECT_EQ(f.take(), (Log{"moment 1", "changed"}));
  // Applied once.
  f.navigation.context_arrived("a");
  EXPECT_EQ(f.take(), Log{});
}

// When the context is already loaded, the moment is chosen during the open itself. Time 190
// against 100 and 200 gives call 1. In the peak case the totals are 9, 9 and 1, and the later of
// the tied calls, 1, is expected. With no calls, no moment is selected, but "changed" is still
// logged.
TEST(Navigation, ALoadedContextTakesTheMomentAtOnce) {
  struct Case {
    std::vector<CallContext> calls;
    bool peak;
    Log expected;
  };
  const std::vector<Case> cases{
      {calls_at({100, 200}), false, {"open a", "context tab", "moment 1", "changed"}},
      {calls_at({100}), false, {"open a", "context tab", "moment 0", "changed"}},
      {{}, false, {"open a", "context tab", "changed"}},
      {{{0, 9, 0, 0}, {0, 3, 3, 3}, {0, 1, 0, 0}}, true, {"open a", "context tab", "moment 1", "changed"}},
      {{}, true, {"open a", "context tab", "changed"}},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.workbench.contexts["a"] = c.calls;
    f.workbench.loaded.insert("a");
    if (c.peak) {
      f.navigation.on_journal_open_context({"a"});
    } else {
      f.navigation.on_open_context({"a", 190});
    }
    EXPECT_EQ(f.take(), c.expected);
  }
}

// Opening "b" goes through the fake's open_session and so reaches session_opened("b"), which drops
// the pending moment for "a". Its later arrival therefore selects nothing.
TEST(Navigation, APendingMomentIsDroppedWhenAnotherSessionOpens) {
  Fixture f;
  f.workbench.contexts["a"] = calls_at({100, 200});
  f.navigation.on_open_context({"a", 190});
  f.navigation.on_open_session({"b"});
  f.take();
  f.workbench.loaded.insert("a");
  f.navigation.context_arrived("a");
  EXPECT_EQ(f.take(), Log{});
}

// The handlers select and load only when the event's date differs from the selected date or
// differs from what is displayed. For example, week 2 with week 9 on display reloads, while day 3
// that is both selected and displayed only switches the mode.
TEST(Navigation, DayAndWeekLoadOnlyWhatIsNotShown) {
  struct Case {
    bool week;
    std::optional<Date> selected, displayed;
    Date event;
    Log expected;
  };
  const std::vector<Case> cases{
      {false, date(3), date(3), date(3), {"page 2", "changed", "mode day", "journal changed"}},
      {false, date(3), date(3), date(4), {"page 2", "changed", "mode day", "select 4", "load", "journal changed"}},
      {false, date(4), std::nullopt, date(4),
       {"page 2", "changed", "mode day", "select 4", "load", "journal changed"}},
      {true, date(2), date(2), date(2), {"page 2", "changed", "mode week", "journal changed"}},
      {true, date(2), date(9), date(2),
       {"page 2", "changed", "mode week", "select 2", "load", "journal changed"}},
  };
  for (const Case& c : cases) {
    Fixture f;
    // journal() returns the fake's FakeJournal, so this downcast gives access to the public arrays
    // that the test fills.
    auto& journal = static_cast<FakeJournal&>(f.workbench.journal());
    const int mode = c.week ? 1 : 0;
    journal.selected_[mode] = c.selected;
    journal.displayed_[mode] = c.displayed;
    if (c.week) {
      f.navigation.on_show_week({c.event});
    } else {
      f.navigation.on_show_day({c.event});
    }
    EXPECT_EQ(f.take(), c.expected);
  }
}

// Each handler's calls appear in the order it makes them. Onboarding-done drops the guide, sets a
// page and marks a change, while opening the guide logs only its own call.
TEST(Navigation, ScopesGuideAndOpenSession) {
  Fixture f;
  f.navigation.on_scope_project({"/src/app"});
  f.navigation.on_scope_agent({lumivore_core::model::Agent::Codex});
  f.navigation.on_onboarding_done({});
  f.navigation.on_open_guide({});
  f.navigation.on_open_session({"k"});
  EXPECT_EQ(f.take(), (Log{"scope project /src/app", "scope agent codex", "drop guide", "page 1", "changed",
                           "open guide", "open k"}));
}

// For every kind of purpose, focus is remembered before the dialog opens, and the dialog's number
// matches the purpose's variant index.
TEST(Navigation, SetUpRequestPerPurpose) {
  const std::vector<AiSetupPurpose> purposes{DailyPurpose{date(5)}, WeeklyPurpose{date(2)}, ReviewPurpose{"k9"},
                                             AnswerPurpose{"为什么?"}};
  for (const AiSetupPurpose& purpose : purposes) {
    Fixture f;
    f.navigation.on_ai_setup_request({purpose});
    EXPECT_EQ(f.take(), (Log{"remember focus", "dialog " + std::to_string(purpose.index())}));
  }
  EXPECT_EQ(purpose_kind(std::nullopt), -1);
  EXPECT_EQ(purpose_kind(AnswerPurpose{"q"}), 3);
}

// Search text is trimmed of tabs and ideographic spaces as well as ASCII spaces, and text made
// only of spaces becomes an empty search. The note is saved under the key it was showing, even
// though "b" is open by then. An empty shown key saves nothing.
TEST(Navigation, SearchAndNoteAreTrimmedAndTheNoteGoesToItsSession) {
  Fixture f;
  f.navigation.on_search_changed("  hello world \t");
  f.navigation.on_search_changed("   ");
  f.navigation.on_search_changed("\u3000搜索\u3000");
  // The blur arrives after another session opened: the note is A's.
  f.navigation.on_open_session({"b"});
  f.navigation.on_note_committed("a", " 记一下 ");
  f.navigation.on_note_committed("", "nothing shown");
  EXPECT_EQ(f.take(), (Log{"search [hello world]", "search []", "search [搜索]", "open b", "note a [记一下]"}));
}

// With no open session a click only marks a change. Once r1 is open, x 50 on a curve 100 wide with
// 5 calls is halfway along the last index 4, which gives call 2. Zero calls or zero width logs
// nothing at all, not even "changed".
TEST(Navigation, CurveClicks) {
  Fixture f;
  f.navigation.on_curve_click(50, 0, 100, 5);
  EXPECT_EQ(f.take(), Log{"changed"}) << "no session: only redrawn";
  f.navigation.on_open_session({"r1"});
  EXPECT_EQ(f.take(), Log{"open r1"});
  f.navigation.on_curve_click(50, 0, 100, 5);
  EXPECT_EQ(f.take(), (Log{"moment 2", "changed"}));
  f.navigation.on_curve_click(50, 0, 100, 0);
  f.navigation.on_curve_click(50, 0, 0, 5);
  EXPECT_EQ(f.take(), Log{});
}

// An open guide hides the sidebar and the dialog. The overview appears only when the search is
// shorter than two characters, the scope covers everything and no session is open.
TEST(Composition, WhatTheWindowShows) {
  using P = WorkbenchPage;
  using D = DetailContent;
  struct Case {
    CompositionState state;
    bool guide, sidebar;
    P page;
    D detail;
    bool dialog;
  };
  const std::vector<Case> cases{
      {{.guide_open = true, .page = P::Journal, .dialog_open = true}, true, false, P::Sessions, D::Empty, false},
      {{}, false, true, P::Sessions, D::Overview, false},
      {{.search_length = 1}, false, true, P::Sessions, D::Overview, false},
      {{.search_length = 2}, false, true, P::Sessions, D::Empty, false},
      {{.scope_all = false}, false, true, P::Sessions, D::Empty, false},
      {{.session_open = true, .session_loaded = true, .search_length = 5}, false, true, P::Sessions, D::Session, false},
      // Loading, or a key that names no indexed session: never the overview.
      {{.session_open = true}, false, true, P::Sessions, D::Empty, false},
      {{.page = P::Dashboard}, false, true, P::Dashboard, D::Overview, false},
      {{.page = P::Settings, .dialog_open = true}, false, true, P::Settings, D::Overview, true},
  };
  for (const Case& c : cases) {
    const Composition got = compose(c.state);
    EXPECT_EQ(got.guide, c.guide);
    EXPECT_EQ(got.sidebar, c.sidebar);
    // The page and detail are checked only while the sidebar is shown, because the guide case
    // gives them no meaning.
    if (got.sidebar) {
      EXPECT_EQ(got.page, c.page);
      EXPECT_EQ(got.detail, c.detail);
    }
    EXPECT_EQ(got.dialog, c.dialog);
  }
}

}  // namespace
}  // namespace lumivore::shell
