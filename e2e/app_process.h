// One run of the built application on the test's desktop: started with a
// home's environment, driven through the X server's own input (xdotool),
// read through the element tree it writes on request, and photographed.
#pragma once

#include <QProcess>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "base/error.h"
#include "desktop.h"
#include "home.h"
#include "item_tree.h"

namespace lumivore::e2e {

// 2026-05-11 11:49 UTC, just after the newest fixture message.
inline constexpr std::int64_t kPinnedNow = 1'778'500'140'000;

class AppProcess {
 public:
  // Starts `program` with `home`'s environment on `desktop`; its output
  // goes to `log`.
  static lumivore_core::Result<std::unique_ptr<AppProcess>> start(const std::filesystem::path& program,
                                                                  const Home& home, const Desktop& desktop,
                                                                  const QString& bus_address,
                                                                  const std::filesystem::path& log);
  ~AppProcess();

  qint64 pid() const { return process_.processId(); }
  bool running() const { return process_.state() != QProcess::NotRunning; }
  // Waits for the program to end by itself; its exit code.
  std::optional<int> wait_exit(std::chrono::milliseconds limit);

  // The tree as it is now.
  lumivore_core::Result<ItemTree> tree();
  // Asks for the tree until `done` holds for it; the last tree either way.
  std::pair<bool, ItemTree> wait_tree(const std::function<bool(const ItemTree&)>& done,
                                      std::chrono::milliseconds limit = std::chrono::seconds(30));
  // Waits for a visible item named `name`.
  std::optional<TreeItem> wait_item(std::string_view name, std::chrono::milliseconds limit = std::chrono::seconds(30));

  // Clicks the middle of the visible item `name` with the pointer, or the
  // point `at` from its top left corner.
  lumivore_core::Result<void> click(std::string_view name, std::optional<std::pair<int, int>> at = std::nullopt);
  // Clicks `name` until `done` holds for the tree, up to `attempts` clicks.
  // Now and then a click never reaches the item, seen once on a settings
  // switch. Each click first waits `settle` for the last one to show, so a
  // click taken late is not undone by the next.
  std::pair<bool, ItemTree> click_until(std::string_view name, const std::function<bool(const ItemTree&)>& done,
                                        int attempts = 3,
                                        std::chrono::milliseconds settle = std::chrono::seconds(5));
  // Types `text` into whatever has the keyboard focus.
  lumivore_core::Result<void> type(const std::string& text);
  // Types a key combination (xdotool's names) into the main window.
  lumivore_core::Result<void> key(const std::string& combination);

 private:
  AppProcess(const Desktop& desktop, std::filesystem::path tree_path) : desktop_(desktop), tree_path_(std::move(tree_path)) {}

  const Desktop& desktop_;
  std::filesystem::path tree_path_;
  QProcess process_;
};

}  // namespace lumivore::e2e
