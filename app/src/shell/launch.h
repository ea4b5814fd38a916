// The desktop application's start: everything that lives for the whole
// run, built in a fixed order, so that when any view or handler runs the
// global state exists, the Store holds its connection and the worker
// threads are running.
#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "shell/app_state.h"
#include "shell/root.h"
#include "store/store.h"

class QQmlEngine;

namespace lumivore::tray {
class Ticker;
}

namespace lumivore::shell {

inline constexpr std::string_view kTrayOnlyFlag = "--tray-only";

// True when any argument, the program path included, is exactly the flag.
bool tray_only_flag(std::span<char* const> args);

struct LaunchOptions {
  bool tray_only = false;
  // The theme follows the desktop from launch on; a test keeps the one its
  // harness installed.
  bool install_theme = true;
};

class Running;
class WindowViews;

// Another instance is running and was asked to show its window.
struct HandedOver {};

// A fatal stop: "open index: …" or "open analyses: …".
struct Stop {
  std::string text;
};

using Launched = std::variant<std::unique_ptr<Running>, HandedOver, Stop>;

// Runs on the UI thread once the application object exists.
Launched launch(const LaunchOptions& options);

// What launch built. The worker threads own what they use, so they may
// outlive it; they end with the process.
class Running : public QObject {
  Q_OBJECT

 public:
  // What launch built, known only to it.
  struct Parts;

  ~Running() override;

  store::Store& store() { return *store_; }
  // The status item; none after `stop_workers`.
  tray::Ticker* ticker();
  AppState& app_state() { return *app_state_; }
  // The open main window's view models, wired to each other; none while no
  // main window is open.
  WindowViews* views();

  // Shows and raises the main window, making it first when there is none.
  void open_main_window();
  void close_main_window();
  // The main window floats above others, now and when it opens again.
  void keep_on_top();

  // Tests only: stops the worker threads and waits until they have ended.
  void stop_workers();

 private:
  friend Launched launch(const LaunchOptions& options);
  explicit Running(std::unique_ptr<Parts> parts);

  void main_window_slot_changed();

  std::unique_ptr<Parts> parts_;
  store::Store* store_ = nullptr;
  AppState* app_state_ = nullptr;
  // The window the slot held last, to tell its close from a new one.
  QPointer<QQuickWindow> shown_;
};

}  // namespace lumivore::shell
