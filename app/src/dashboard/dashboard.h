// The dashboard page's view model: it owns the charts and lists panels,
// decides when to reload (a new store generation or a new local minute,
// one load at a time with at most one more queued), hands every panel the
// same finished document, and keeps the page's own texts, cards and pulse.
// Its two clocks are the 15 s refresh and the 50 ms swim tick.
#pragma once

#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "dashboard/dash_charts.h"
#include "dashboard/dash_data.h"
#include "dashboard/dash_lists.h"
#include "dashboard/dash_source.h"
#include "views/view_events.h"
#include "views/view_model.h"

namespace lumivore::dashboard {

struct DashClocks {
  std::chrono::milliseconds refresh{15000};
  std::chrono::milliseconds swim{50};
};

class Dashboard : public lumivore::views::ViewModel {
  Q_OBJECT
  QML_NAMED_ELEMENT(DashboardModel)
  QML_UNCREATABLE("made by the workbench")
  Q_PROPERTY(lumivore::dashboard::DashCharts* charts READ charts CONSTANT)
  Q_PROPERTY(lumivore::dashboard::DashLists* lists READ lists CONSTANT)
  Q_PROPERTY(QString updatedText READ updated_text NOTIFY pageChanged)
  Q_PROPERTY(QString todayText READ today_text NOTIFY pageChanged)
  Q_PROPERTY(qreal todayValue READ today_value NOTIFY pageChanged)
  Q_PROPERTY(qreal yesterdayValue READ yesterday_value NOTIFY pageChanged)
  Q_PROPERTY(QString compareText READ compare_text NOTIFY pageChanged)
  Q_PROPERTY(QString runningText READ running_text NOTIFY pageChanged)
  Q_PROPERTY(QString lastHourText READ last_hour_text NOTIFY pageChanged)
  Q_PROPERTY(QString usdText READ usd_text NOTIFY pageChanged)
  Q_PROPERTY(QString callsText READ calls_text NOTIFY pageChanged)
  Q_PROPERTY(QVariantList quotaLines READ quota_lines NOTIFY pageChanged)
  Q_PROPERTY(QVariantList cards READ cards NOTIFY pageChanged)
  Q_PROPERTY(int listsHeight READ lists_height NOTIFY pageChanged)
  Q_PROPERTY(qreal pulse READ pulse NOTIFY pulseChanged)
  Q_PROPERTY(bool windowActive READ window_active WRITE set_window_active NOTIFY inputsChanged)
  Q_PROPERTY(bool shown READ shown WRITE set_shown NOTIFY inputsChanged)
  Q_PROPERTY(qreal contentWidth READ content_width WRITE set_content_width NOTIFY inputsChanged)

 public:
  // Without a source the page shows what `apply_data` hands it.
  explicit Dashboard(std::unique_ptr<DashSource> source, DashClocks clocks = {}, QObject* parent = nullptr);

  DashCharts* charts() { return &charts_; }
  DashLists* lists() { return &lists_; }
  const DashData& data() const { return *data_; }

  // Loads unless unforced with the same generation and local minute.
  void refresh(bool force);
  bool loading() const { return loading_; }
  // The load's answer for generation g and minute m.
  void apply_reply(std::optional<lumivore_core::Result<DashData>> reply, std::uint64_t generation, int minute);
  // A finished document, for the page and both panels.
  void apply_data(std::shared_ptr<const DashData> data);
  // The 50 ms tick: a new pulse when something is visibly running.
  void swim_tick();
  // The 15 s tick: a refresh and the clock's texts.
  void refresh_tick();

  QString updated_text() const { return updated_; }
  QString today_text() const { return today_; }
  qreal today_value() const { return today_value_; }
  qreal yesterday_value() const { return yesterday_value_; }
  QString compare_text() const { return compare_; }
  QString running_text() const { return running_; }
  QString last_hour_text() const { return last_hour_; }
  QString usd_text() const { return usd_; }
  QString calls_text() const { return calls_; }
  QVariantList quota_lines() const { return quota_lines_; }
  QVariantList cards() const { return cards_; }
  int lists_height() const { return lists_height_; }
  qreal pulse() const { return pulse_; }
  bool window_active() const { return window_active_; }
  void set_window_active(bool active);
  bool shown() const { return shown_; }
  void set_shown(bool shown);
  qreal content_width() const { return content_width_; }
  void set_content_width(qreal width);

  Q_INVOKABLE void cardClicked(int agent);
  Q_INVOKABLE void chipClicked(const QString& key);

 Q_SIGNALS:
  void pageChanged();
  void pulseChanged();
  void inputsChanged();
  void scopeAgent(const lumivore::shell::ScopeAgentEvent& event);
  void openSession(const lumivore::shell::OpenSessionEvent& event);
  void scopeProject(const lumivore::shell::ScopeProjectEvent& event);

 private:
  void rebuild_page();
  void update_pulse();

  std::unique_ptr<DashSource> source_;
  DashCharts charts_;
  DashLists lists_;
  std::shared_ptr<const DashData> data_;
  std::uint64_t seen_generation_ = 0;
  int loaded_minute_ = 99;
  std::optional<std::int64_t> loaded_at_;
  bool loading_ = false;
  bool reload_pending_ = false;
  bool window_active_ = false;
  bool shown_ = false;
  qreal content_width_ = 0;
  QTimer refresh_timer_;
  QTimer swim_timer_;

  QString updated_;
  QString today_;
  qreal today_value_ = 0;
  qreal yesterday_value_ = 0;
  QString compare_;
  QString running_;
  QString last_hour_;
  QString usd_;
  QString calls_;
  QVariantList quota_lines_;
  QVariantList cards_;
  int lists_height_ = 0;
  qreal pulse_ = 1;
};

}  // namespace lumivore::dashboard
