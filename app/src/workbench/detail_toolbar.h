// The detail pane's toolbar as the view binds it: narrow below a 1,120 px
// window, the match counter while a hit's session is searched, the
// mine-only switch on the conversation tab, copy-resume and its copied
// state, and "AI 回顾" held while its review runs.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "workbench/workbench.h"

namespace lumivore::workbench {

// The window width below which copy-resume and "AI 回顾" show their icon
// alone: the list pane's 220 + 340 beside a detail under 560.
inline constexpr int kNarrowWindow = 1120;
// The room a search's match counter takes from the row.
inline constexpr int kCounterRoom = 240;

class DetailToolbarModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(lumivore::workbench::Workbench* workbench READ workbench WRITE set_workbench NOTIFY changed)
  Q_PROPERTY(int windowWidth READ window_width WRITE set_window_width NOTIFY changed)
  Q_PROPERTY(bool reviewRunning READ review_running WRITE set_review_running NOTIFY changed)
  Q_PROPERTY(bool narrow READ narrow NOTIFY changed)
  // Every button but the tabs shows its icon alone, its label the tooltip:
  // the row then stays on one line.
  Q_PROPERTY(bool compact READ compact NOTIFY changed)
  Q_PROPERTY(bool counterShown READ counter_shown NOTIFY changed)
  Q_PROPERTY(QString counterQuery READ counter_query NOTIFY changed)
  Q_PROPERTY(QString counter READ counter NOTIFY changed)
  Q_PROPERTY(bool mineOnlyShown READ mine_only_shown NOTIFY changed)
  Q_PROPERTY(bool copyShown READ copy_shown NOTIFY changed)
  Q_PROPERTY(QString copyIcon READ copy_icon NOTIFY changed)
  Q_PROPERTY(QString copyLabel READ copy_label NOTIFY changed)
  Q_PROPERTY(bool copySuccess READ copy_success NOTIFY changed)
  Q_PROPERTY(bool reviewDisabled READ review_running NOTIFY changed)
  // The tab control's two options: {value, label, icon}.
  Q_PROPERTY(QVariantList tabOptions READ tab_options CONSTANT)
  Q_PROPERTY(int tab READ tab NOTIFY changed)

 public:
  explicit DetailToolbarModel(QObject* parent = nullptr);

  Workbench* workbench() const { return workbench_; }
  void set_workbench(Workbench* workbench);
  int window_width() const { return window_width_; }
  void set_window_width(int width);
  bool review_running() const { return review_running_; }
  void set_review_running(bool running);

  bool narrow() const { return window_width_ < kNarrowWindow; }
  bool compact() const;
  bool counter_shown() const;
  QString counter_query() const;
  QString counter() const;
  bool mine_only_shown() const;
  bool copy_shown() const;
  QString copy_icon() const;
  QString copy_label() const;
  bool copy_success() const;
  QVariantList tab_options() const;
  int tab() const;

  // The width of the spacer between the row's leading items and the
  // buttons that end its first line; see wrap_spacer_width.
  Q_INVOKABLE qreal spacerWidth(qreal line_width, qreal gap, const QList<qreal>& before,
                                const QList<qreal>& after) const;

  // "更多" clicked at `click`, window coordinates.
  Q_INVOKABLE void showMore(QPointF click);

 Q_SIGNALS:
  void changed();

 private:
  void follow_detail();

  QPointer<Workbench> workbench_;
  QMetaObject::Connection redraws_;
  QMetaObject::Connection detail_changes_;
  QMetaObject::Connection tab_changes_;
  int window_width_ = 0;
  bool review_running_ = false;
};

}  // namespace lumivore::workbench
