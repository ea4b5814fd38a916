/*
 * Exposes toolbar state derived from a Workbench and its current SessionDetail. It re-emits
 * changed on the workbench's redraw, on each detailChanged, on the current detail's tabChanged,
 * and from its own width and review setters. follow_detail reruns on every detailChanged, so the
 * tab connection always tracks the detail the workbench holds now. Getters return false, empty or
 * tab 0 when no workbench is set.
 */
#include "workbench/detail_toolbar.h"

#include <QVariantMap>

#include "workbench/wrap_spacer.h"

namespace lumivore::workbench {

DetailToolbarModel::DetailToolbarModel(QObject* parent) : QObject(parent) {}

void DetailToolbarModel::set_workbench(Workbench* workbench) {
  if (workbench == workbench_) return;
  // Both old connections are dropped, so a previous workbench no longer drives this model.
  disconnect(redraws_);
  disconnect(detail_changes_);
  workbench_ = workbench;
  if (workbench_) {
    redraws_ = connect(workbench_, &Workbench::redraw, this, &DetailToolbarModel::changed);
    detail_changes_ = connect(workbench_, &Workbench::detailChanged, this, &DetailToolbarModel::follow_detail);
  }
  // Runs even when the workbench is null, clearing the tab connection and emitting changed.
  follow_detail();
}

void DetailToolbarModel::follow_detail() {
  // The tab connection belongs to whichever detail was current; dropping it first stops an old
  // detail's tab changes reaching the toolbar.
  disconnect(tab_changes_);
  if (workbench_ && workbench_->detail()) {
    tab_changes_ = connect(workbench_->detail(), &SessionDetail::tabChanged, this, &DetailToolbarModel::changed);
  }
  Q_EMIT changed();
}

void DetailToolbarModel::set_window_width(int width) {
  if (width == window_width_) return;
  window_width_ = width;
  Q_EMIT changed();
}

void DetailToolbarModel::set_review_running(bool running) {
  if (running == review_running_) return;
  review_running_ = running;
  Q_EMIT changed();
}

bool DetailToolbarModel::compact() const {
  // Compact when narrow, or with the counter shown below 1,120 + 240 = 1,360. E.g. 1,280 with a
  // counter is compact, 1,280 without one is not.
  return narrow() || (counter_shown() && window_width_ < kNarrowWindow + kCounterRoom);
}

bool DetailToolbarModel::counter_shown() const { return workbench_ && !workbench_->hit_counter_text().isEmpty(); }

QString DetailToolbarModel::counter_query() const {
  // The query shown is the search input trimmed, set in corner brackets.
  return counter_shown() ? QStringLiteral("「%1」").arg(workbench_->search_input().trimmed()) : QString();
}

QString DetailToolbarModel::counter() const { return workbench_ ? workbench_->hit_counter_text() : QString(); }

bool DetailToolbarModel::mine_only_shown() const {
  // Tab 0 is the conversation tab, per tab_options.
  return workbench_ && workbench_->detail() && workbench_->detail()->tab() == 0;
}

bool DetailToolbarModel::copy_shown() const { return workbench_ && !workbench_->resume_command().isEmpty(); }

bool DetailToolbarModel::copy_success() const { return workbench_ && workbench_->copied(); }

QString DetailToolbarModel::copy_icon() const {
  return copy_success() ? QStringLiteral("check") : QStringLiteral("square-terminal");
}

QString DetailToolbarModel::copy_label() const {
  return copy_success() ? QStringLiteral("已复制") : QStringLiteral("复制恢复命令");
}

QVariantList DetailToolbarModel::tab_options() const {
  // The values 0 and 1 match what tab() reports from the detail.
  return {QVariantMap{{"value", 0}, {"label", QStringLiteral("对话")}, {"icon", QStringLiteral("inbox")}},
          QVariantMap{{"value", 1}, {"label", QStringLiteral("上下文")}, {"icon", QStringLiteral("chart-pie")}}};
}

// With no detail open, the tab reads 0.
int DetailToolbarModel::tab() const { return workbench_ && workbench_->detail() ? workbench_->detail()->tab() : 0; }

qreal DetailToolbarModel::spacerWidth(qreal line_width, qreal gap, const QList<qreal>& before,
                                       const QList<qreal>& after) const {
  return wrap_spacer_width(line_width, gap, before, after);
}

void DetailToolbarModel::showMore(QPointF click) {
  // Ignored when no workbench is set.
  if (workbench_) workbench_->showMoreMenu(click);
}

}  // namespace lumivore::workbench
