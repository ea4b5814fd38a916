// The context tab's view model over the open session's detail: the summary
// line, the curve's chart and its call labels, the moment chips, and the
// selected call's size, composition and largest items, all as finished
// texts. It rebuilds when the detail's context data or selected call
// changes, never per frame. Selections and jumps go to the workbench that
// owns the detail, which changes the detail; this model then follows.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <vector>

#include "context/context_tables.h"
#include "controls/area_chart_model.h"
#include "controls/area_charts.h"
#include "workbench/session_detail.h"

namespace lumivore::workbench {
class Workbench;
}

namespace lumivore::context_view {

class ContextViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(lumivore::workbench::SessionDetail* detail READ detail WRITE set_detail NOTIFY detailChanged)
  Q_PROPERTY(bool loaded READ loaded NOTIFY dataChanged)
  Q_PROPERTY(bool hasCalls READ has_calls NOTIFY dataChanged)
  Q_PROPERTY(int callCount READ call_count NOTIFY dataChanged)
  // Items, each a list of { text, figure } runs kept on one line.
  Q_PROPERTY(QVariantList summary READ summary NOTIFY dataChanged)
  Q_PROPERTY(lumivore::controls::AreaChartModel* chart READ chart CONSTANT)
  // Five { text, align } cells; align is a horizontal Qt alignment.
  Q_PROPERTY(QVariantList axisLabels READ axis_labels NOTIFY dataChanged)
  // The segmented control's { value, label } options.
  Q_PROPERTY(QVariantList moments READ moments NOTIFY dataChanged)
  Q_PROPERTY(int selectedCall READ selected_call NOTIFY selectionChanged)
  Q_PROPERTY(bool hasSnapshot READ has_snapshot NOTIFY selectionChanged)
  Q_PROPERTY(QString sizeText READ size_text NOTIFY selectionChanged)
  Q_PROPERTY(QString callLine READ call_line_text NOTIFY selectionChanged)
  Q_PROPERTY(QString modelName READ model_name NOTIFY selectionChanged)
  Q_PROPERTY(QList<int> barKinds READ bar_kinds NOTIFY selectionChanged)
  Q_PROPERTY(QList<double> barCounts READ bar_counts NOTIFY selectionChanged)
  Q_PROPERTY(double barTotal READ bar_total NOTIFY selectionChanged)
  Q_PROPERTY(lumivore::context_view::PartTableModel* parts READ parts CONSTANT)
  Q_PROPERTY(lumivore::context_view::ItemTableModel* items READ items CONSTANT)
  // The fixed texts.
  Q_PROPERTY(QString emptyTitle READ empty_title CONSTANT)
  Q_PROPERTY(QString emptyDescription READ empty_description CONSTANT)
  Q_PROPERTY(QString momentTip READ moment_tip CONSTANT)
  Q_PROPERTY(QList<QString> partHeaders READ part_headers CONSTANT)
  Q_PROPERTY(QList<QString> itemHeaders READ item_headers CONSTANT)
  Q_PROPERTY(QString footnote READ footnote CONSTANT)
  Q_PROPERTY(QString itemsTitle READ items_title CONSTANT)
  Q_PROPERTY(QString itemsHint READ items_hint CONSTANT)

 public:
  explicit ContextViewModel(QObject* parent = nullptr);

  workbench::SessionDetail* detail() const { return detail_; }
  void set_detail(workbench::SessionDetail* detail);

  bool loaded() const;
  bool has_calls() const { return calls_ > 0; }
  int call_count() const { return static_cast<int>(calls_); }
  QVariantList summary() const { return summary_; }
  controls::AreaChartModel* chart() { return &chart_; }
  QVariantList axis_labels() const { return axis_labels_; }
  QVariantList moments() const { return moments_; }
  int selected_call() const { return selected_; }
  bool has_snapshot() const { return has_snapshot_; }
  QString size_text() const { return size_text_; }
  QString call_line_text() const { return call_line_; }
  QString model_name() const { return model_name_; }
  QList<int> bar_kinds() const { return bar_kinds_; }
  QList<double> bar_counts() const { return bar_counts_; }
  double bar_total() const { return bar_total_; }
  PartTableModel* parts() { return &parts_; }
  ItemTableModel* items() { return &items_; }

  static QString empty_title() { return QStringLiteral("这个会话没有用量记录"); }
  static QString empty_description() { return QStringLiteral("无法还原上下文"); }
  static QString moment_tip() { return QStringLiteral("点曲线上任意位置也可以选中那次调用"); }
  static QStringList part_headers() { return {QStringLiteral("组成"), QStringLiteral("token"), QStringLiteral("占比")}; }
  static QStringList item_headers() { return {QStringLiteral("token"), QStringLiteral("时间"), QStringLiteral("内容")}; }
  static QString footnote();
  static QString items_title() { return QStringLiteral("此刻最大的内容"); }
  static QString items_hint() { return QStringLiteral("点击跳到对话"); }

  // A click at `x` on the curve `width` px wide selects the call there.
  Q_INVOKABLE void clickCurve(double x, double width);
  // A moment chip selects its call.
  Q_INVOKABLE void pickMoment(int call);
  // A click on largest item `row` shows its message in the conversation.
  Q_INVOKABLE void openItem(int row);

 Q_SIGNALS:
  void detailChanged();
  void dataChanged();
  void selectionChanged();

 private:
  workbench::Workbench* workbench() const;
  void refresh();
  void rebuild_data();
  void rebuild_selection();

  QPointer<workbench::SessionDetail> detail_;
  std::vector<QMetaObject::Connection> follow_;
  std::uint64_t serial_ = 0;  // of the context data built from; 0 none

  std::size_t calls_ = 0;
  std::vector<controls::ContextSnapshotPoint> points_;
  QVariantList summary_;
  QVariantList axis_labels_;
  QVariantList moments_;
  controls::AreaChartModel chart_;
  // The curve's front layers without the cursor, and the plot's top.
  std::vector<controls::Layer> frame_front_;
  double high_ = 1;

  int selected_ = -1;
  bool has_snapshot_ = false;
  QString size_text_;
  QString call_line_;
  QString model_name_;
  QList<int> bar_kinds_;
  QList<double> bar_counts_;
  double bar_total_ = 1;
  PartTableModel parts_;
  ItemTableModel items_;
};

}  // namespace lumivore::context_view
