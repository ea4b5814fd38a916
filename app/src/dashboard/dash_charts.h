// The charts panel's view model: the token chart or, when quota readings
// exist and the metric switch says so, the quota card for today or the
// last 7 days. Switching rebuilds from the held document and loads nothing.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include "controls/area_chart_model.h"
#include "controls/plot_layers.h"
#include "dashboard/dash_data.h"
#include "views/view_model.h"

namespace lumivore::dashboard {

// Exposed to QML as DashChartsModel and only made in C++. Every derived property shares the
// chartChanged signal. The option lists and the three child models are CONSTANT because they are
// members whose addresses never change.
class DashCharts : public lumivore::views::ViewModel {
  Q_OBJECT
  QML_NAMED_ELEMENT(DashChartsModel)
  QML_UNCREATABLE("made by the dashboard")
  Q_PROPERTY(int chartMetric READ chart_metric NOTIFY chartChanged)
  Q_PROPERTY(int quotaRange READ quota_range NOTIFY chartChanged)
  Q_PROPERTY(bool showSwitches READ show_switches NOTIFY chartChanged)
  Q_PROPERTY(bool quotaShown READ quota_shown NOTIFY chartChanged)
  Q_PROPERTY(QVariantList metricOptions READ metric_options CONSTANT)
  Q_PROPERTY(QVariantList rangeOptions READ range_options CONSTANT)
  Q_PROPERTY(lumivore::controls::AreaChartModel* tokenChart READ token_chart CONSTANT)
  Q_PROPERTY(lumivore::controls::AreaChartModel* quotaChart READ quota_chart CONSTANT)
  Q_PROPERTY(lumivore::controls::PlotLayers* axis READ axis CONSTANT)
  Q_PROPERTY(QStringList barLabels READ bar_labels NOTIFY chartChanged)
  Q_PROPERTY(QVariantList barSeries READ bar_series NOTIFY chartChanged)
  Q_PROPERTY(QStringList barKeys READ bar_keys NOTIFY chartChanged)
  Q_PROPERTY(QList<int> barAgents READ bar_agents NOTIFY chartChanged)
  Q_PROPERTY(bool barRounded READ bar_rounded NOTIFY chartChanged)
  Q_PROPERTY(bool barValueLabels READ bar_value_labels NOTIFY chartChanged)
  Q_PROPERTY(bool barPercent READ bar_percent NOTIFY chartChanged)
  Q_PROPERTY(QString barId READ bar_id NOTIFY chartChanged)
  Q_PROPERTY(QVariantList legendAgents READ legend_agents NOTIFY chartChanged)
  Q_PROPERTY(QVariantList quotaTitle READ quota_title NOTIFY chartChanged)
  Q_PROPERTY(QVariantList quotaLegend READ quota_legend NOTIFY chartChanged)
  Q_PROPERTY(bool weekReference READ week_reference NOTIFY chartChanged)
  Q_PROPERTY(QString sinceText READ since_text NOTIFY chartChanged)
  Q_PROPERTY(QString noteText READ note_text NOTIFY chartChanged)
  Q_PROPERTY(QString axisTip READ axis_tip NOTIFY chartChanged)

 public:
  explicit DashCharts(QObject* parent = nullptr);

  // The document is shared and const, so this view model reads it but never changes it.
  void set_data(std::shared_ptr<const DashData> data);
  // The reference points into the currently held document; a later set_data may release it.
  const DashData& data() const { return *data_; }

  int chart_metric() const { return metric_; }
  int quota_range() const { return range_; }
  // The switches show only when the document holds at least one current quota reading.
  bool show_switches() const { return !data_->quota_now.empty(); }
  // Metric 1 selects the quota card only while the switches are shown, so a document without
  // readings always gets the token chart.
  bool quota_shown() const { return show_switches() && metric_ == 1; }
  QVariantList metric_options() const;
  QVariantList range_options() const;
  // Callable from QML; the call is ignored unless the value differs and is 0 or 1.
  Q_INVOKABLE void setMetric(int metric);
  Q_INVOKABLE void setRange(int range);

  // These return pointers to members, so QML keeps the same objects across rebuilds and only their
  // contents change.
  controls::AreaChartModel* token_chart() { return &token_; }
  controls::AreaChartModel* quota_chart() { return &quota_; }
  controls::PlotLayers* axis() { return &axis_; }
  QStringList bar_labels() const { return bars_.labels; }
  QVariantList bar_series() const;
  QStringList bar_keys() const { return bars_.keys; }
  // Copies the int vector into a QList on every read.
  QList<int> bar_agents() const { return QList<int>(bars_.agents.begin(), bars_.agents.end()); }
  bool bar_rounded() const { return bars_.rounded_tops; }
  bool bar_value_labels() const { return bars_.value_labels; }
  bool bar_percent() const { return bars_.percent_values; }
  QString bar_id() const { return bars_.id; }
  QVariantList legend_agents() const { return legend_agents_; }
  QVariantList quota_title() const { return quota_title_; }
  QVariantList quota_legend() const { return quota_legend_; }
  bool week_reference() const { return week_reference_; }
  QString since_text() const { return since_; }
  QString note_text() const { return note_; }
  QString axis_tip() const { return axis_tip_; }

 Q_SIGNALS:
  void chartChanged();

 private:
  void rebuild();

  // Holds the document that every getter and each rebuild read from.
  std::shared_ptr<const DashData> data_;
  // 0 selects the token chart and 1 the quota card; setMetric admits no other value.
  int metric_ = 0;
  // 0 is today and 1 is the last 7 days; the value maps to the quota card's range.
  int range_ = 0;
  controls::AreaChartModel token_;
  controls::AreaChartModel quota_;
  controls::PlotLayers axis_;
  // The fields run in the same order as the BarsInput fields that take_bars moves in.
  struct Bars {
    QStringList labels;
    std::vector<std::vector<double>> series;
    QStringList keys;
    std::vector<int> agents;
    bool rounded_tops = false;
    bool value_labels = false;
    bool percent_values = false;
    QString id;
  } bars_;
  // Filled only by the token branch; each map holds an agent ordinal and a display name.
  QVariantList legend_agents_;
  // Filled only by the quota branch, with agent ordinal, level and spent.
  QVariantList quota_title_;
  QVariantList quota_legend_;
  // Set only by the quota branch; the token branch forces it to false.
  bool week_reference_ = false;
  QString since_;
  // The token branch always sets this to its fixed note; the quota branch takes the view's note.
  QString note_;
  QString axis_tip_;
};

}  // namespace lumivore::dashboard
