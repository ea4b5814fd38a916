// The overview page's view model: a result per range, the document on
// screen, at most one load at a time on the pool, one wake-up timer, and
// the page's figures built from the shown document. Every showing of the
// page (becoming visible, a range choice, the Store's change, a finished
// load, the wake-up) first checks the selected range; a hidden page starts
// nothing. Clicks come back by index and leave as view events.
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "overview/cache_writer.h"
#include "overview/overview_cache.h"
#include "overview/overview_check.h"
#include "overview/overview_page.h"
#include "overview/overview_source.h"
#include "views/view_events.h"
#include "views/view_model.h"

namespace lumivore::store {
class Store;
}

namespace lumivore::overview {

class OverviewView : public views::ViewModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the workbench")

  Q_PROPERTY(int range READ range NOTIFY changed)
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  Q_PROPERTY(bool active READ active WRITE set_active NOTIFY changed)
  Q_PROPERTY(double viewportWidth READ viewport_width WRITE set_viewport_width NOTIFY changed)
  // 0: no document yet, 1: nothing recorded at all, 2: the sections.
  Q_PROPERTY(int body READ body NOTIFY changed)
  Q_PROPERTY(QString caption READ caption NOTIFY changed)
  Q_PROPERTY(bool wide READ wide NOTIFY changed)
  Q_PROPERTY(bool wideAgents READ wide_agents NOTIFY changed)
  Q_PROPERTY(QVariant headline READ headline NOTIFY changed)
  Q_PROPERTY(QVariantList tiles READ tiles NOTIFY changed)
  Q_PROPERTY(QVariantList weekBars READ week_bars NOTIFY changed)
  Q_PROPERTY(double weekGap READ week_gap NOTIFY changed)
  Q_PROPERTY(QString weekFooter READ week_footer NOTIFY changed)
  Q_PROPERTY(int heatCellSize READ heat_cell_size NOTIFY changed)
  Q_PROPERTY(QStringList heatHourLabels READ heat_hour_labels NOTIFY changed)
  Q_PROPERTY(QVariantList heatRows READ heat_rows NOTIFY changed)
  Q_PROPERTY(QString heatPeak READ heat_peak NOTIFY changed)
  Q_PROPERTY(QVariantList agentRows READ agent_rows NOTIFY changed)
  Q_PROPERTY(QString agentsNote READ agents_note NOTIFY changed)
  Q_PROPERTY(QVariantList projectRows READ project_rows NOTIFY changed)
  Q_PROPERTY(QString projectsNote READ projects_note NOTIFY changed)
  Q_PROPERTY(QVariantList modelRows READ model_rows NOTIFY changed)
  Q_PROPERTY(QString modelsNote READ models_note NOTIFY changed)
  // Rows of one or two record cards.
  Q_PROPERTY(QVariantList recordRows READ record_rows NOTIFY changed)
  Q_PROPERTY(QFont modelFont READ model_font CONSTANT)

 public:
  // Seeds the results from overview.json in the source's data directory.
  explicit OverviewView(OverviewSource source, QObject* parent = nullptr);
  // Over the application's Store, following its change signal.
  static std::unique_ptr<OverviewView> for_store(store::Store& store, std::shared_ptr<CacheWriter> cache = nullptr,
                                                 QObject* parent = nullptr);

  int range() const { return static_cast<int>(range_); }
  bool loading() const { return loading_.has_value(); }
  bool active() const { return active_; }
  double viewport_width() const { return viewport_width_; }
  int body() const;
  QString caption() const;
  bool wide() const { return page_.wide; }
  bool wide_agents() const { return page_.tables.wide_agents; }
  QVariant headline() const { return headline_; }
  QVariantList tiles() const { return tiles_; }
  QVariantList week_bars() const { return week_bars_; }
  double week_gap() const { return page_.weeks.gap; }
  QString week_footer() const { return page_.weeks.footer; }
  int heat_cell_size() const { return page_.heat.cell_size; }
  QStringList heat_hour_labels() const { return page_.heat.hour_labels; }
  QVariantList heat_rows() const { return heat_rows_; }
  QString heat_peak() const { return page_.heat.peak_note; }
  QVariantList agent_rows() const { return agent_rows_; }
  QString agents_note() const { return page_.tables.agents_note; }
  QVariantList project_rows() const { return project_rows_; }
  QString projects_note() const { return page_.tables.projects_note; }
  QVariantList model_rows() const { return model_rows_; }
  QString models_note() const { return page_.tables.models_note; }
  QVariantList record_rows() const { return record_rows_; }
  QFont model_font() const;

  void set_active(bool active);
  void set_viewport_width(double width);

  // The range control's handler: stores the choice; the showing decides.
  Q_INVOKABLE void setRange(int index);
  Q_INVOKABLE void clickWeek(int index);
  Q_INVOKABLE void clickAgent(int index);
  Q_INVOKABLE void clickProject(int index);
  Q_INVOKABLE void clickRecord(int index);

  // The Store changed.
  void store_changed();
  // The wake-up fired (the timer's slot, callable by tests).
  void wake();

  // For tests and the host.
  const Results& results() const { return results_; }
  const SharedDocument& shown() const { return shown_; }
  const OverviewPage& page() const { return page_; }
  bool wake_pending() const { return wake_pending_; }
  std::chrono::milliseconds wake_wait() const { return wake_wait_; }
  const CacheWriter& writer() const { return *writer_; }

 Q_SIGNALS:
  void showWeek(const lumivore::shell::ShowWeekEvent& event);
  void showDay(const lumivore::shell::ShowDayEvent& event);
  void openSession(const lumivore::shell::OpenSessionEvent& event);
  void openContext(const lumivore::shell::OpenContextEvent& event);
  void scopeAgent(const lumivore::shell::ScopeAgentEvent& event);
  void scopeProject(const lumivore::shell::ScopeProjectEvent& event);

 private:
  // What the page does on every showing: check, choose, rebuild.
  void show();
  void ensure_fresh();
  void start_load(OverviewRange range, std::vector<std::string> off, std::uint64_t generation);
  void apply_result(OverviewRange range, std::vector<std::string> off, std::uint64_t generation,
                    lumivore_core::Result<Document> result);
  void rebuild();

  OverviewSource source_;
  Results results_;
  std::array<std::optional<FailedLoad>, kRangeCount> failed_;
  SharedDocument shown_;
  std::optional<OverviewRange> loading_;
  OverviewRange range_ = OverviewRange::All;
  bool wake_pending_ = false;
  std::chrono::milliseconds wake_wait_{0};
  QTimer wake_timer_;
  bool active_ = false;
  double viewport_width_ = 1480;
  std::shared_ptr<CacheWriter> writer_;

  // The page of the shown document at the current width.
  SharedDocument built_for_;
  double built_width_ = -1;
  OverviewPage page_;
  QVariant headline_;
  QVariantList tiles_;
  QVariantList week_bars_;
  QVariantList heat_rows_;
  QVariantList agent_rows_;
  QVariantList project_rows_;
  QVariantList model_rows_;
  QVariantList record_rows_;
};

}  // namespace lumivore::overview
