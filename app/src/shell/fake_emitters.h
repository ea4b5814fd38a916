// Stand-ins for views in tests of the wiring: an entity that notifies and
// an emitter of view events.
#pragma once

#include <QObject>

#include "views/view_events.h"

namespace lumivore::shell {

class FakeEntity : public QObject {
  Q_OBJECT

 Q_SIGNALS:
  void changed();
};

class FakeEmitter : public QObject {
  Q_OBJECT

 Q_SIGNALS:
  void scopeProject(const lumivore::shell::ScopeProjectEvent& event);
  void onboardingDone(const lumivore::shell::OnboardingEvent& event);
};

}  // namespace lumivore::shell
