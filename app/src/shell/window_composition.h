// The main window's slots bind this: what shows, computed from the
// workbench's state. Until a workbench sets one, the state is the start's:
// the sidebar and the sessions page.
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "views/composition.h"

namespace lumivore::shell {

class WindowComposition : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool guide READ guide NOTIFY changed)
  Q_PROPERTY(bool sidebar READ sidebar NOTIFY changed)
  // The page slot's index, in the workbench's page numbering.
  Q_PROPERTY(int page READ page NOTIFY changed)
  Q_PROPERTY(bool dialog READ dialog NOTIFY changed)
  // What the sessions page's detail pane holds: 0 the session, 1 the
  // overview, 2 nothing.
  Q_PROPERTY(int detail READ detail NOTIFY changed)

 public:
  explicit WindowComposition(QObject* parent = nullptr);

  bool guide() const { return shown_.guide; }
  bool sidebar() const { return shown_.sidebar; }
  int page() const { return static_cast<int>(shown_.page); }
  bool dialog() const { return shown_.dialog; }
  int detail() const { return static_cast<int>(shown_.detail); }
  const Composition& composition() const { return shown_; }

  // Notifies once, and only when what shows differs.
  void set_state(const CompositionState& state);

 Q_SIGNALS:
  void changed();

 private:
  Composition shown_;
};

}  // namespace lumivore::shell
