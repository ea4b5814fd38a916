// The base of every view model: counts the live ones (opening and closing a
// view must leave the count where it was) and coalesces notifications, so
// observers run after the current handler, once per turn however often it
// notified. Bindings in QML stay direct; this is for C++ observers.
#pragma once

#include <QObject>

namespace lumivore::views {

class ViewModel : public QObject {
  Q_OBJECT

 public:
  explicit ViewModel(QObject* parent = nullptr);
  ~ViewModel() override;

  // View models alive in the process right now.
  static int live_count();

  // Queues one `changed` for the next turn; further calls before it runs
  // add nothing.
  void notify();

 Q_SIGNALS:
  void changed();

 private:
  bool notify_queued_ = false;
};

}  // namespace lumivore::views
