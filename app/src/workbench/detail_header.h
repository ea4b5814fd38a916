// The detail pane's session header as the view binds it: the title row,
// the meta and stats rows and the child chips that fit the window, with
// the "+N" menu of the rest. Made by the view over the open session.
#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QQuickWindow>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "commands/popup_menu.h"
#include "workbench/session_detail.h"
#include "workbench/session_steps.h"

namespace lumivore::workbench {

// How many child chips fit a window `window_width` wide: the budget is the
// width less 718; each label costs 7 per character below U+0080 and 12 per
// other one, plus 44, at most 150, plus 6. The first chip that overruns
// the budget and all after it stay off.
std::size_t fitting_child_chips(std::span<const std::string> labels, int window_width);

// The "+N" menu: one entry "#n title" per child from `first` on, opening it.
std::vector<commands::PopupMenuEntry> hidden_children_menu(std::span<const SubagentEntry> children, std::size_t first);

class DetailHeaderModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(lumivore::workbench::SessionDetail* detail READ detail WRITE set_detail NOTIFY changed)
  Q_PROPERTY(int windowWidth READ window_width WRITE set_window_width NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(bool starred READ starred NOTIFY changed)
  Q_PROPERTY(QString starTooltip READ star_tooltip NOTIFY changed)
  Q_PROPERTY(QString parentKey READ parent_key NOTIFY changed)
  Q_PROPERTY(int agent READ agent NOTIFY changed)
  Q_PROPERTY(QString agentName READ agent_name NOTIFY changed)
  Q_PROPERTY(QString project READ project NOTIFY changed)
  Q_PROPERTY(QString branch READ branch NOTIFY changed)
  Q_PROPERTY(QString model READ model NOTIFY changed)
  Q_PROPERTY(QString tokens READ tokens NOTIFY changed)
  Q_PROPERTY(QString tokenLabel READ token_label NOTIFY changed)
  Q_PROPERTY(QString cost READ cost NOTIFY changed)
  Q_PROPERTY(QString counts READ counts NOTIFY changed)
  Q_PROPERTY(QString created READ created NOTIFY changed)
  Q_PROPERTY(QString updated READ updated NOTIFY changed)
  Q_PROPERTY(QString childrenLabel READ children_label NOTIFY changed)
  // {key, number "#n", title, tooltip} per chip shown.
  Q_PROPERTY(QVariantList chips READ chips NOTIFY changed)
  // "+N", empty when every child is a chip.
  Q_PROPERTY(QString moreChildren READ more_children NOTIFY changed)

 public:
  explicit DetailHeaderModel(QObject* parent = nullptr);

  SessionDetail* detail() const { return detail_; }
  void set_detail(SessionDetail* detail);
  int window_width() const { return window_width_; }
  void set_window_width(int width);

  QString title() const;
  bool starred() const;
  QString star_tooltip() const;
  QString parent_key() const;
  int agent() const;
  QString agent_name() const;
  QString project() const;
  QString branch() const;
  QString model() const;
  QString tokens() const;
  QString token_label() const;
  QString cost() const;
  QString counts() const;
  QString created() const;
  QString updated() const;
  QString children_label() const;
  QVariantList chips() const;
  QString more_children() const;

  // The "+N" menu at `at` in `window`.
  Q_INVOKABLE void showMoreChildren(QQuickWindow* window, QPointF at) const;

 Q_SIGNALS:
  void changed();

 private:
  std::vector<SubagentEntry> children() const;
  std::vector<std::string> chip_labels() const;
  std::size_t shown_chips() const;

  QPointer<SessionDetail> detail_;
  QMetaObject::Connection follow_;
  int window_width_ = 0;
};

}  // namespace lumivore::workbench
