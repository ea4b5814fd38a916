// The journal page's view model: the days of the last 90 with the user's
// prompts and the weeks they fall in, the chosen day or week with its
// record, and that record's report. The list loads through the Store's
// query thread, one load at a time, again only when the Store's data
// generation moved; day and week loads drop replies that are no longer
// the selection's. Everything shown is built here at the window width QML
// hands over.
#pragma once

#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ai/ai.h"
#include "commands/action_handler.h"
#include "journal/day_bill.h"
#include "journal/journal_lists.h"
#include "journal/journal_source.h"
#include "journal/report_card.h"
#include "views/navigation.h"
#include "views/view_events.h"
#include "views/view_model.h"

namespace lumivore::store {
class Store;
}

namespace lumivore::journal {

using lumivore_core::analysis::Date;

enum class JournalMode : std::uint8_t { Day = 0, Week = 1 };

inline constexpr std::int64_t kListSpanMs = 7'776'000'000;  // 90 days

class Journal : public views::ViewModel, public commands::ActionHandler {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made with the main window")
  Q_PROPERTY(int mode READ mode_value WRITE setMode NOTIFY changed)
  Q_PROPERTY(QString listHint READ list_hint NOTIFY changed)
  Q_PROPERTY(bool active READ active WRITE set_active NOTIFY changed)
  Q_PROPERTY(double windowWidth READ window_width WRITE set_window_width NOTIFY changed)
  Q_PROPERTY(QVariantList dayRows READ day_rows NOTIFY changed)
  Q_PROPERTY(QVariantList weekRows READ week_rows NOTIFY changed)
  // A record is shown: the page, else the pending page.
  Q_PROPERTY(bool hasDay READ has_day NOTIFY changed)
  Q_PROPERTY(QVariantMap dayPage READ day_page NOTIFY changed)
  Q_PROPERTY(QVariantMap dayPending READ day_pending NOTIFY changed)
  Q_PROPERTY(bool hasWeek READ has_week NOTIFY changed)
  Q_PROPERTY(QVariantMap weekPage READ week_page NOTIFY changed)
  Q_PROPERTY(QVariantMap weekPending READ week_pending NOTIFY changed)
  Q_PROPERTY(lumivore::journal::ReportCard* dayReport READ day_report NOTIFY changed)
  Q_PROPERTY(lumivore::journal::ReportCard* weekReport READ week_report NOTIFY changed)

 public:
  // Loads the list at once. `ai` may be null (no report cards start work).
  Journal(JournalSource source, ai::Ai* ai, QObject* parent = nullptr);
  ~Journal() override;
  // Over the application's Store, following its change signal.
  static std::unique_ptr<Journal> for_store(store::Store& store, ai::Ai* ai, QObject* parent = nullptr);

  // The state's operations.
  void load_days(bool force);
  void apply_active_days(std::optional<lumivore_core::Result<std::vector<DayEntry>>> reply);
  void load_day();
  void apply_day(Date requested, std::optional<lumivore_core::analysis::Day> record);
  void load_week();
  void apply_week(Date requested, lumivore_core::Result<lumivore_core::analysis::Week> record);
  void move_selection(int delta);
  void show_day(Date date);
  void show_week(Date monday);
  void set_mode(JournalMode mode);
  void select_day(Date date);
  void select_week(Date monday);
  void open_session(const std::string& key);
  void generate_day_report(Date date);
  void generate_week_report(Date monday);
  void run_report_command(const commands::ReportCommand& command);
  // The Store told of a change.
  void store_changed();

  bool handle_action(const commands::Action& action) override;

  // Read by the workbench's journal handlers and by tests.
  JournalMode mode() const { return mode_; }
  std::optional<Date> selected_day() const { return selected_day_; }
  std::optional<Date> selected_week() const { return selected_week_; }
  std::optional<Date> loaded_day() const;
  std::optional<Date> loaded_week() const;
  bool day_loading() const { return day_loading_; }
  bool days_loading() const { return days_loading_; }
  bool week_loading() const { return week_loading_; }
  const std::vector<DayEntry>& days() const { return days_; }
  const std::vector<WeekEntry>& weeks() const { return weeks_; }
  const std::set<std::string>& report_days() const { return report_days_; }
  const ExpandedCards& expanded_cards() const { return expanded_; }
  void set_selected(JournalMode mode, Date date);
  // The workbench's handlers: the mode alone, and a redraw.
  void adopt_mode(JournalMode mode) { mode_ = mode; }
  void mark_changed() { touch(); }

  int mode_value() const { return static_cast<int>(mode_); }
  QString list_hint() const;
  bool active() const { return active_; }
  void set_active(bool active);
  double window_width() const { return window_width_; }
  void set_window_width(double width);
  QVariantList day_rows() const { return day_rows_; }
  QVariantList week_rows() const { return week_rows_; }
  bool has_day() const { return day_.has_value(); }
  QVariantMap day_page() const { return day_page_; }
  QVariantMap day_pending() const { return day_pending_; }
  bool has_week() const { return week_.has_value(); }
  QVariantMap week_page() const { return week_page_; }
  QVariantMap week_pending() const { return week_pending_; }
  ReportCard* day_report() const { return day_card_.get(); }
  ReportCard* week_report() const { return week_card_.get(); }

  Q_INVOKABLE void setMode(int mode);
  Q_INVOKABLE void clickDay(int index);
  Q_INVOKABLE void clickWeek(int index);
  // A right press on a row: selects it, then its report menu at `point`
  // of `item`'s window.
  Q_INVOKABLE void rowMenu(int index, QQuickItem* item, QPointF point);
  Q_INVOKABLE void openDaySession(int index);
  Q_INVOKABLE void openTimelineSession(int session);
  Q_INVOKABLE void openAuditRow(int index);
  Q_INVOKABLE void openAuditPeak(int index);
  Q_INVOKABLE void expandCard(int scope, int agent);
  Q_INVOKABLE void showWeekDay(int index);
  Q_INVOKABLE void moveSelection(int delta) { move_selection(delta); }

 Q_SIGNALS:
  void openSession(const lumivore::shell::OpenSessionEvent& event);
  void openContext(const lumivore::shell::JournalOpenContextEvent& event);
  // ⏎ in the list: the detail pane takes the keyboard.
  void focusDetail();

 private:
  Date today() const;
  void touch();
  void rebuild();
  void refresh_report_days();
  void sync_cards();

  JournalSource source_;
  QPointer<ai::Ai> ai_;
  std::optional<std::pair<Date, lumivore_core::analysis::Day>> day_;
  std::vector<DayEntry> days_;
  std::vector<WeekEntry> weeks_;
  std::optional<lumivore_core::analysis::Week> week_;
  std::set<std::string> report_days_;
  ExpandedCards expanded_;
  std::uint64_t seen_generation_ = std::numeric_limits<std::uint64_t>::max();
  std::optional<Date> selected_day_;
  std::optional<Date> selected_week_;
  bool day_loading_ = false;
  bool days_loading_ = false;
  bool days_pending_ = false;
  bool week_loading_ = false;
  // The last load of the selection failed; the next change tries again.
  bool day_failed_ = false;
  bool week_failed_ = false;
  JournalMode mode_ = JournalMode::Day;
  bool active_ = false;
  double window_width_ = 1480;

  QVariantList day_rows_;
  QVariantList week_rows_;
  QVariantMap day_page_;
  QVariantMap day_pending_;
  QVariantMap week_page_;
  QVariantMap week_pending_;
  std::unique_ptr<ReportCard> day_card_;
  std::unique_ptr<ReportCard> week_card_;
};

// The journal as the workbench's journal handlers see it; a released
// journal reads as empty and ignores every call.
class JournalLink : public shell::JournalTarget {
 public:
  explicit JournalLink(Journal* journal) : journal_(journal) {}
  void set_mode(shell::JournalMode mode) override;
  std::optional<shell::Date> selected(shell::JournalMode mode) const override;
  std::optional<shell::Date> displayed(shell::JournalMode mode) const override;
  void set_selected(shell::JournalMode mode, shell::Date date) override;
  void load(shell::JournalMode mode) override;
  void mark_changed() override;

 private:
  QPointer<Journal> journal_;
};

}  // namespace lumivore::journal
