/*
 * Journal is the view model for the journal pane. It holds the day list, the weeks summed from it,
 * a selected and a loaded day and week, and the report cards, and rebuilds every page map after
 * each change. Loads go out through JournalSource callbacks for the list and the day, or a
 * background job for the week. They come back through the apply_ methods, which drop replies for a
 * selection that has moved on. touch rebuilds rows, pages, pending pages and cards, then notifies.
 * JournalLink forwards shell-side mode, selection and load requests to a Journal it may not have.
 */
#include "journal/journal.h"

#include <QQuickWindow>

#include <algorithm>

#include "analysis/store.h"
#include "commands/popup_menu.h"
#include "format/clock.h"
#include "jobs/run_job.h"
#include "journal/day_audit.h"
#include "journal/day_view.h"
#include "journal/week_view.h"
#include "store/store.h"
#include "views/step_selection.h"

namespace lumivore::journal {

using lumivore_core::Result;
using lumivore_core::analysis::add_days;
using lumivore_core::analysis::Day;
using lumivore_core::analysis::Week;
using lumivore_core::analysis::week_start;

namespace {

// A replaced card may still be bound by the page until this turn ends.
void retire(std::unique_ptr<ReportCard>& card) {
  // release hands ownership to the card itself, and deleteLater has the event loop delete it, not
  // this call.
  if (card) card.release()->deleteLater();
}

}  // namespace

Journal::Journal(JournalSource source, ai::Ai* ai, QObject* parent)
    : views::ViewModel(parent), source_(std::move(source)), ai_(ai) {
  // When the AI service changes, the set of days that have reports is requested again.
  if (ai_) connect(ai_, &ai::Ai::changed, this, &Journal::refresh_report_days);
  // The first list load is forced, and rebuild runs at once so the page maps exist before any
  // reply arrives.
  refresh_report_days();
  load_days(true);
  rebuild();
}

Journal::~Journal() {
  retire(day_card_);
  retire(week_card_);
}

std::unique_ptr<Journal> Journal::for_store(store::Store& store, ai::Ai* ai, QObject* parent) {
  auto journal = std::make_unique<Journal>(store_source(store), ai, parent);
  // Store changes go to store_changed, which reloads only while the pane is active.
  connect(&store, &store::Store::changed, journal.get(), &Journal::store_changed);
  return journal;
}

Date Journal::today() const { return lumivore_core::analysis::local_date(ui::now_ms()); }

// The loaded day is the date of the record held in day_, which can differ from the selection while
// a new day is loading.
std::optional<Date> Journal::loaded_day() const {
  return day_ ? std::optional<Date>(day_->first) : std::nullopt;
}

std::optional<Date> Journal::loaded_week() const { return week_ ? std::optional<Date>(week_->start) : std::nullopt; }

void Journal::load_days(bool force) {
  const std::uint64_t generation = source_.generation ? source_.generation() : 0;
  // An unforced load runs only when the source's generation differs from the one last loaded. A
  // source without a generation function reports 0, so after the first load only forced loads get
  // through.
  if (!force && generation == seen_generation_) return;
  // A request made during a running load is kept as one pending flag and replayed, unforced, once
  // the reply has been applied.
  if (days_loading_) {
    days_pending_ = true;
    return;
  }
  days_loading_ = true;
  // Recorded before the request, so a change that lands during the load differs from it and is
  // caught by the pending replay.
  seen_generation_ = generation;
  const std::int64_t since = ui::now_ms() - kListSpanMs;
  source_.days(this, since, [this](std::optional<Result<std::vector<DayEntry>>> reply) {
    apply_active_days(std::move(reply));
  });
}

void Journal::apply_active_days(std::optional<Result<std::vector<DayEntry>>> reply) {
  days_loading_ = false;
  // A missing reply and an error both leave days_, the weeks and the selections as they were; only
  // an error is logged.
  if (reply && *reply) {
    days_ = std::move(**reply);
    refresh_report_days();
    weeks_ = sum_weeks(days_);
    const Date now = today();
    // An existing week selection is kept. Otherwise the week before the current one is chosen if
    // it is listed, else the first listed week.
    if (!selected_week_) {
      const Date last_week = week_start(add_days(now, -7));
      const bool listed = std::any_of(weeks_.begin(), weeks_.end(),
                                      [&](const WeekEntry& w) { return w.week_start == last_week; });
      if (listed) {
        selected_week_ = last_week;
      } else if (!weeks_.empty()) {
        selected_week_ = weeks_.front().week_start;
      }
    }
    // Likewise for the day: yesterday if listed, else the first entry, unless a day is already
    // selected.
    if (!selected_day_) {
      const Date yesterday = add_days(now, -1);
      const bool listed =
          std::any_of(days_.begin(), days_.end(), [&](const DayEntry& d) { return d.date == yesterday; });
      if (listed) {
        selected_day_ = yesterday;
      } else if (!days_.empty()) {
        selected_day_ = days_.front().date;
      }
    }
    // The day is fetched when none is loaded yet, or again when today is selected, whose record
    // can still grow. The week is refetched only when week mode shows the current week.
    if (!day_ || selected_day_ == now) load_day();
    if (mode_ == JournalMode::Week && selected_week_ == week_start(now)) load_week();
  } else if (reply && source_.log) {
    // The list keeps what it showed; the next data change tries again.
    source_.log("[journal] day list: " + reply->error().to_string());
  }
  touch();
  if (days_pending_) {
    days_pending_ = false;
    load_days(false);
  }
}

void Journal::load_day() {
  if (!selected_day_) return;
  // Marks loading and clears the failed flag before the request; the requested date is captured so
  // a late reply can be matched to it.
  day_loading_ = true;
  day_failed_ = false;
  const Date requested = *selected_day_;
  source_.day(this, requested, [this, requested](std::optional<Result<Day>> reply) {
    // No reply and an error both become no record, which apply_day marks as failed; only the error
    // case is logged.
    std::optional<Day> record;
    if (reply && *reply) {
      record = std::move(**reply);
    } else if (reply && source_.log) {
      source_.log("[journal] day " + lumivore_core::analysis::format_date(requested) + ": " +
                  reply->error().to_string());
    }
    apply_day(requested, std::move(record));
  });
}

void Journal::apply_day(Date requested, std::optional<Day> record) {
  // A reply for a date that is no longer selected is dropped, so a quick change of selection never
  // shows an older day.
  if (selected_day_ != requested) return;
  day_loading_ = false;
  if (record) {
    // On failure day_ keeps the previously loaded record, and the page goes on showing it
    // alongside the failed flag.
    day_.emplace(requested, std::move(*record));
  } else {
    day_failed_ = true;
  }
  touch();
}

void Journal::load_week() {
  if (!selected_week_) return;
  week_loading_ = true;
  week_failed_ = false;
  const Date requested = *selected_week_;
  // source_.week is captured by value, and its result reaches apply_week with the requested monday
  // for the same staleness check.
  jobs::run_job(
      this, [load = source_.week, requested] { return load(requested); },
      [this, requested](Result<Week> record) { apply_week(requested, std::move(record)); });
}

void Journal::apply_week(Date requested, Result<Week> record) {
  if (selected_week_ != requested) return;
  week_loading_ = false;
  if (record) {
    week_ = std::move(*record);
  } else {
    week_failed_ = true;
  }
  touch();
}

// Steps through the listed dates of the current mode. A selection missing from the list gives no
// position, and step_selection picks the target from that.
void Journal::move_selection(int delta) {
  const bool by_day = mode_ == JournalMode::Day;
  std::vector<Date> dates;
  if (by_day) {
    for (const DayEntry& d : days_) dates.push_back(d.date);
  } else {
    for (const WeekEntry& w : weeks_) dates.push_back(w.week_start);
  }
  const std::optional<Date> selected = by_day ? selected_day_ : selected_week_;
  std::optional<std::size_t> at;
  if (const auto found = selected ? std::find(dates.begin(), dates.end(), *selected) : dates.end();
      found != dates.end()) {
    at = static_cast<std::size_t>(found - dates.begin());
  }
  const std::optional<std::size_t> target = views::step_selection(at, dates.size(), delta);
  if (!target) return;
  const Date date = dates[*target];
  const std::optional<Date> loaded = by_day ? loaded_day() : loaded_week();
  // Nothing happens when the target is both selected and loaded. A target that is selected but not
  // loaded is fetched again.
  if (selected == date && loaded == date) return;
  if (by_day) {
    selected_day_ = date;
    load_day();
  } else {
    selected_week_ = date;
    load_week();
  }
  touch();
}

void Journal::show_day(Date date) {
  mode_ = JournalMode::Day;
  // Switching mode always rebuilds, but the day is fetched only when it is not already selected
  // and loaded.
  if (selected_day_ != date || loaded_day() != date) {
    selected_day_ = date;
    load_day();
  }
  touch();
}

void Journal::show_week(Date monday) {
  mode_ = JournalMode::Week;
  if (selected_week_ != monday || loaded_week() != monday) {
    selected_week_ = monday;
    load_week();
  }
  touch();
}

void Journal::set_mode(JournalMode mode) {
  mode_ = mode;
  // Entering week mode fetches the selected week only when no week record is held at all.
  if (mode_ == JournalMode::Week && !week_) load_week();
  touch();
}

void Journal::select_day(Date date) {
  if (selected_day_ == date && loaded_day() == date) return;
  selected_day_ = date;
  load_day();
  touch();
}

void Journal::select_week(Date monday) {
  if (selected_week_ == monday && loaded_week() == monday) return;
  selected_week_ = monday;
  load_week();
  touch();
}

// Sets only the selection: no fetch and no rebuild. JournalLink::load is the separate call that
// fetches.
void Journal::set_selected(JournalMode mode, Date date) {
  (mode == JournalMode::Day ? selected_day_ : selected_week_) = date;
}

void Journal::open_session(const std::string& key) { Q_EMIT openSession(shell::OpenSessionEvent{key}); }

void Journal::generate_day_report(Date date) {
  if (ai_) ai_->daily_report(date);
}

void Journal::generate_week_report(Date monday) {
  if (ai_) ai_->weekly_report(monday);
}

void Journal::run_report_command(const commands::ReportCommand& command) {
  // A non-copy command generates a report for the day or week given by its day number. A copy
  // command looks up the stored report and copies its content when one exists.
  if (!command.copy) {
    const Date date = from_day_number(command.date);
    if (command.kind == commands::ReportKind::Day) {
      generate_day_report(date);
    } else {
      generate_week_report(date);
    }
    return;
  }
  if (!ai_) return;
  ai_->stored_row(this, report_id(command.kind, command.date),
                  [this](std::optional<lumivore_core::analysis::Analysis> row) {
                    if (row && source_.copy_text) source_.copy_text(row->content);
                  });
}

void Journal::store_changed() {
  // While inactive, only the pages are rebuilt. While active, the list reloads if its generation
  // moved, and a failed day, or a failed week in week mode, is retried unless a load is already
  // running.
  if (active_) {
    load_days(false);
    if (day_failed_ && !day_loading_) load_day();
    if (week_failed_ && !week_loading_ && mode_ == JournalMode::Week) load_week();
  }
  touch();
}

bool Journal::handle_action(const commands::Action& action) {
  // Returns true for the actions the journal takes over, even when a report action carries no
  // command, and false otherwise.
  switch (action.kind()) {
    case commands::ActionKind::SelectPrev:
      move_selection(-1);
      return true;
    case commands::ActionKind::SelectNext:
      move_selection(+1);
      return true;
    case commands::ActionKind::Confirm:
      Q_EMIT focusDetail();
      return true;
    case commands::ActionKind::ReportCommand:
      if (const auto* command = action.as<commands::ReportCommand>()) run_report_command(*command);
      return true;
    default:
      return false;
  }
}

QString Journal::list_hint() const {
  return mode_ == JournalMode::Day ? QStringLiteral("每天自动生成前一天的日报") : QStringLiteral("每周一自动生成上一周的周报");
}

void Journal::set_active(bool active) {
  if (active == active_) return;
  active_ = active;
  if (active_) {
    // Becoming active catches up on store changes missed while inactive and retries a failed day.
    load_days(false);
    if (day_failed_ && !day_loading_) load_day();
  }
  touch();
}

void Journal::set_window_width(double width) {
  if (width == window_width_) return;
  window_width_ = width;
  touch();
}

// 1 means week; every other value means day.
void Journal::setMode(int mode) { set_mode(mode == 1 ? JournalMode::Week : JournalMode::Day); }

void Journal::clickDay(int index) {
  if (index >= 0 && static_cast<std::size_t>(index) < days_.size()) select_day(days_[index].date);
}

void Journal::clickWeek(int index) {
  if (index >= 0 && static_cast<std::size_t>(index) < weeks_.size()) select_week(weeks_[index].week_start);
}

// Right-clicking a row also selects it. The menu waits for the stored-report lookup, maps the
// point to scene coordinates beforehand, and opens only if the window still exists when the reply
// comes.
void Journal::rowMenu(int index, QQuickItem* item, QPointF point) {
  std::optional<std::pair<commands::ReportKind, Date>> target;
  if (mode_ == JournalMode::Day && index >= 0 && static_cast<std::size_t>(index) < days_.size()) {
    clickDay(index);
    target.emplace(commands::ReportKind::Day, days_[index].date);
  } else if (mode_ == JournalMode::Week && index >= 0 && static_cast<std::size_t>(index) < weeks_.size()) {
    clickWeek(index);
    target.emplace(commands::ReportKind::Week, weeks_[index].week_start);
  }
  if (!target || !ai_ || item == nullptr) return;
  const std::int32_t number = day_number(target->second);
  const commands::ReportKind kind = target->first;
  QPointer<QQuickWindow> window = item->window();
  const QPointF at = item->mapToScene(point);
  ai_->stored_row(this, report_id(kind, number),
                  [kind, number, window, at](std::optional<lumivore_core::analysis::Analysis> row) {
                    if (window) commands::show_context_menu(report_menu(kind, number, row.has_value()), window, at);
                  });
}

void Journal::openDaySession(int index) {
  // The index counts the loaded day's sessions in the same order day_page numbered its rows.
  if (!day_ || index < 0 || static_cast<std::size_t>(index) >= day_->second.sessions.size()) return;
  open_session(day_->second.sessions[index].session.key);
}

void Journal::openTimelineSession(int session) { openDaySession(session); }

void Journal::openAuditRow(int index) {
  if (!day_) return;
  // Rows come from active_audits with a limit of 8; the page's row index must be counted over the
  // same selection to reach the right session.
  const auto rows = active_audits(day_->second.audit.sessions, 8);
  if (index >= 0 && static_cast<std::size_t>(index) < rows.size()) open_session(rows[index]->key);
}

void Journal::openAuditPeak(int index) {
  if (!day_) return;
  const auto rows = active_audits(day_->second.audit.sessions, 8);
  if (index >= 0 && static_cast<std::size_t>(index) < rows.size()) {
    Q_EMIT openContext(shell::JournalOpenContextEvent{rows[index]->key});
  }
}

void Journal::expandCard(int scope, int agent) {
  if (agent < 0) return;
  // The scope and agent pair is added to expanded_, which the bill and week pages read on the
  // rebuild below.
  expanded_.emplace(scope, static_cast<std::size_t>(agent));
  touch();
}

void Journal::showWeekDay(int index) {
  if (week_ && index >= 0 && static_cast<std::size_t>(index) < week_->days.size()) {
    show_day(week_->days[index].date);
  }
}

void Journal::refresh_report_days() {
  if (!ai_) return;
  ai_->report_days(this, [this](std::vector<std::string> days) {
    // Each reply replaces the whole set of report days.
    report_days_ = std::set<std::string>(days.begin(), days.end());
    touch();
  });
}

void Journal::touch() {
  rebuild();
  notify();
}

void Journal::sync_cards() {
  // A day card is replaced only when the loaded date's id changes; the old card is retired because
  // the page may still hold it. Its last activity is refreshed on every rebuild. Cards stay in
  // place when no record is loaded.
  if (day_) {
    const Date date = day_->first;
    const std::string id = lumivore_core::analysis::day_id(date);
    if (!day_card_ || day_card_->id() != id) {
      retire(day_card_);
      day_card_ = std::make_unique<ReportCard>(ai_, id, "日报", "还没有这一天的日报", "模型会根据当天的会话写一份",
                                               [this, date] { generate_day_report(date); });
    }
    day_card_->set_last_activity(day_->second.last);
  }
  if (week_) {
    const Date monday = week_->start;
    const std::string id = lumivore_core::analysis::week_id(monday);
    if (!week_card_ || week_card_->id() != id) {
      retire(week_card_);
      week_card_ = std::make_unique<ReportCard>(ai_, id, "周报", "还没有这一周的周报",
                                                "周报会参考这周每天的日报，先生成日报效果更好",
                                                [this, monday] { generate_week_report(monday); });
    }
  }
}

void Journal::rebuild() {
  const Date now = today();
  day_rows_ = journal::day_rows(days_, report_days_, selected_day_, now);
  week_rows_ = journal::week_rows(weeks_, selected_week_, now);
  // Empty only after a list load has finished with no entries; a seen generation at the maximum
  // value counts as no list read yet.
  const bool list_empty =
      days_.empty() && !days_loading_ && seen_generation_ != std::numeric_limits<std::uint64_t>::max();
  if (day_) {
    // The day page's loading mark is set only while a different day is being fetched, so reloading
    // the shown day does not mark it.
    day_page_ = journal::day_page(DayInputs{&day_->second, day_->first, &days_,
                                            day_->first != selected_day_ && day_loading_, window_width_,
                                            ui::now_ms(), now, &expanded_});
  }
  // Both pending pages are built on every rebuild, even when a record is loaded.
  day_pending_ = pending_page(PendingInputs{selected_day_, day_loading_, day_failed_, list_empty, now, false});
  if (week_) {
    week_page_ = journal::week_page(
        WeekInputs{&*week_, selected_day_, week_loading_ && selected_week_ != week_->start, now, &expanded_});
  }
  week_pending_ =
      pending_page(PendingInputs{selected_week_, week_loading_, week_failed_, list_empty, now, true});
  sync_cards();
}

void JournalLink::set_mode(shell::JournalMode mode) {
  // Only the mode: the handler decides what to load.
  if (journal_) journal_->adopt_mode(mode == shell::JournalMode::Day ? JournalMode::Day : JournalMode::Week);
}

// Null while no journal is attached; otherwise the selection for the given mode.
std::optional<shell::Date> JournalLink::selected(shell::JournalMode mode) const {
  if (!journal_) return std::nullopt;
  return mode == shell::JournalMode::Day ? journal_->selected_day() : journal_->selected_week();
}

std::optional<shell::Date> JournalLink::displayed(shell::JournalMode mode) const {
  if (!journal_) return std::nullopt;
  // Displayed means the loaded record's date, not the selection.
  return mode == shell::JournalMode::Day ? journal_->loaded_day() : journal_->loaded_week();
}

void JournalLink::set_selected(shell::JournalMode mode, shell::Date date) {
  if (journal_) journal_->set_selected(mode == shell::JournalMode::Day ? JournalMode::Day : JournalMode::Week, date);
}

// Fetches whatever is currently selected for the mode; this is the fetch that set_selected leaves
// out.
void JournalLink::load(shell::JournalMode mode) {
  if (!journal_) return;
  if (mode == shell::JournalMode::Day) {
    journal_->load_day();
  } else {
    journal_->load_week();
  }
}

void JournalLink::mark_changed() {
  // Does nothing while no journal is attached.
  if (journal_) journal_->mark_changed();
}

}  // namespace lumivore::journal
