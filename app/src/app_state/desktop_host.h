// The application handlers' effects on the desktop: quit, hide the
// application's windows, the about window, the main window.
#pragma once

#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>

#include "app_state/application_commands.h"
#include "app_state/main_window_slot.h"

namespace lumivore::app_state {

class DesktopHost : public ApplicationHost {
 public:
  // Both must outlive the host; the about window is made on `engine`.
  DesktopHost(MainWindowSlot& slot, QQmlEngine& engine) : slot_(slot), engine_(engine) {}
  ~DesktopHost() override;

  // The quit hooks run through the application's aboutToQuit.
  void quit() override;
  void hide_application() override;
  // Raises the about window, making it on first use; a failure to load it
  // prints "[about] " and the engine's messages.
  void show_about() override;
  void open_main_window() override { slot_.open_main_window(); }

  QQuickWindow* about_window() const { return about_; }

 private:
  MainWindowSlot& slot_;
  QQmlEngine& engine_;
  QPointer<QQuickWindow> about_;
};

}  // namespace lumivore::app_state
