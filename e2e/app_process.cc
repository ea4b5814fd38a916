/*
 * Runs the application as a child QProcess with the home's environment plus a display, a session
 * bus, a pinned clock and an item-tree path, and drives it from outside. tree() is the one reader:
 * it deletes the last tree file, drops a ".want" file beside it and polls until the application
 * writes a new one; wait_tree, wait_item, click, click_until and key all build on it, so each read
 * is a fresh round trip. Input goes through xdotool run by the Desktop, which AppProcess holds by
 * reference and which must therefore outlive it. The destructor kills a process still running.
 */
#include "app_process.h"

#include <QDeadlineTimer>
#include <QThread>

#include <fstream>
#include <sstream>

#include "testing/temp_env.h"

namespace lumivore::e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

lumivore_core::Result<std::unique_ptr<AppProcess>> AppProcess::start(const fs::path& program, const Home& home,
                                                                     const Desktop& desktop,
                                                                     const QString& bus_address, const fs::path& log) {
  // Built with new because the constructor is private; the tree file sits in the home's root.
  std::unique_ptr<AppProcess> app(new AppProcess(desktop, home.root() / "item-tree.json"));
  QProcessEnvironment env = home.environment();
  env.insert(QStringLiteral("DISPLAY"), desktop.display());
  env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_address);
  // Pins the application's clock to kPinnedNow, so times it shows relative to now stay the same
  // across runs.
  env.insert(QStringLiteral("LUMIVORE_NOW"), QString::number(kPinnedNow));
  // Qt's warnings into the log beside the shots, not the system journal.
  env.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
  // The file tree() waits for and reads.
  env.insert(QStringLiteral("LUMIVORE_ITEM_TREE"), QString::fromStdString(app->tree_path_.string()));
  app->process_.setProcessEnvironment(env);
  app->process_.setWorkingDirectory(QString::fromStdString(home.home().string()));
  // stdout and stderr both append to the same log, so they interleave and earlier runs' output
  // stays.
  app->process_.setStandardOutputFile(QString::fromStdString(log.string()), QIODevice::Append);
  app->process_.setStandardErrorFile(QString::fromStdString(log.string()), QIODevice::Append);
  app->process_.start(QString::fromStdString(program.string()), {});
  // Waits up to 10 seconds; on failure the returned error drops app, and the destructor finds
  // nothing running.
  if (!app->process_.waitForStarted(10000)) {
    return lumivore_core::fail("start " + program.string() + ": " + app->process_.errorString().toStdString());
  }
  return app;
}

AppProcess::~AppProcess() {
  if (!running()) return;
  process_.kill();
  process_.waitForFinished(5000);
}

std::optional<int> AppProcess::wait_exit(std::chrono::milliseconds limit) {
  // nullopt means still running after `limit`; an exit by signal or crash gives -1, a normal exit
  // its own code. A process already ended skips the wait.
  if (running() && !process_.waitForFinished(static_cast<int>(limit.count()))) return std::nullopt;
  if (process_.exitStatus() != QProcess::NormalExit) return -1;
  return process_.exitCode();
}

lumivore_core::Result<ItemTree> AppProcess::tree() {
  std::error_code ec;
  // The old tree is removed before the request, so a stale file is never taken for the answer.
  fs::remove(tree_path_, ec);
  lumivore_core::testing::write_file(fs::path(tree_path_.string() + ".want"), "");
  // Polls every 50 ms for up to 20 seconds, failing early once the process has ended.
  const QDeadlineTimer deadline(20000);
  while (!fs::exists(tree_path_, ec)) {
    if (!running()) return lumivore_core::fail("the application ended");
    if (deadline.hasExpired()) return lumivore_core::fail("the application wrote no item tree");
    QThread::msleep(50);
  }
  return parse_item_tree(lumivore_core::testing::read_file(tree_path_));
}

std::pair<bool, ItemTree> AppProcess::wait_tree(const std::function<bool(const ItemTree&)>& done,
                                                std::chrono::milliseconds limit) {
  // The deadline is checked only after each tree() returns, and tree() may itself wait 20 seconds,
  // so a call can outlast `limit`.
  const QDeadlineTimer deadline(limit.count());
  ItemTree last;
  while (true) {
    if (auto now = tree()) {
      last = std::move(now).value();
      if (done(last)) return {true, std::move(last)};
    } else if (!running()) {
      return {false, std::move(last)};
    }
    if (deadline.hasExpired()) return {false, std::move(last)};
    QThread::msleep(200);
  }
}

std::optional<TreeItem> AppProcess::wait_item(std::string_view name, std::chrono::milliseconds limit) {
  // The predicate only checks presence; the matching tree is searched once more for the item to
  // copy out.
  auto [found, tree] = wait_tree([name](const ItemTree& t) { return t.find(name).has_value(); }, limit);
  if (!found) return std::nullopt;
  return *tree.find(name)->second;
}

lumivore_core::Result<void> AppProcess::click(std::string_view name, std::optional<std::pair<int, int>> at) {
  LV_TRY(ItemTree now, tree());
  const auto hit = now.find(name);
  if (!hit) return lumivore_core::fail("no visible item " + std::string(name));
  const auto& [window, item] = *hit;
  // Coordinates are relative to the item's window: the middle of an item at x 100 and width 50 is
  // 125; with `at` of (5, 3) it is x 105 and y plus 3.
  const QString x = QString::number(static_cast<int>(at ? item->x + at->first : item->x + item->w / 2));
  const QString y = QString::number(static_cast<int>(at ? item->y + at->second : item->y + item->h / 2));
  // One xdotool call moves the pointer within the window and presses button 1 there.
  auto moved = desktop_.run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"),
                                                         QString::fromStdString(window->id), x, y,
                                                         QStringLiteral("click"), QStringLiteral("1")});
  if (!moved) return lumivore_core::fail(std::move(moved).error());
  return {};
}

std::pair<bool, ItemTree> AppProcess::click_until(std::string_view name,
                                                  const std::function<bool(const ItemTree&)>& done, int attempts,
                                                  std::chrono::milliseconds settle) {
  std::pair<bool, ItemTree> last{false, {}};
  for (int i = 0; i < attempts; ++i) {
    // A click that fails to run ends the loop with the previous result, which before any wait is
    // false and an empty tree.
    if (!click(name)) return last;
    // `settle` is the wait limit for this click's effect; success stops further clicks.
    last = wait_tree(done, settle);
    if (last.first) return last;
  }
  return last;
}

lumivore_core::Result<void> AppProcess::key(const std::string& combination) {
  LV_TRY(ItemTree now, tree());
  // Keys always go to the window with the name main-window, found in a fresh tree.
  const TreeWindow* window = now.window("main-window");
  if (window == nullptr) return lumivore_core::fail("no main window for the keys");
  // No window manager: the window takes the focus itself, then the server's
  // keyboard types into it.
  auto focused = desktop_.run(QStringLiteral("xdotool"),
                              {QStringLiteral("windowfocus"), QString::fromStdString(window->id)});
  if (!focused) return lumivore_core::fail(std::move(focused).error());
  // --clearmodifiers keeps modifiers already held from joining the combination.
  auto typed = desktop_.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"),
                                                         QString::fromStdString(combination)});
  if (!typed) return lumivore_core::fail(std::move(typed).error());
  return {};
}

lumivore_core::Result<void> AppProcess::type(const std::string& text) {
  // Types 30 ms apart into the current focus, with no tree read and no window chosen.
  auto typed = desktop_.run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"),
                                                         QStringLiteral("30"), QString::fromStdString(text)});
  if (!typed) return lumivore_core::fail(std::move(typed).error());
  return {};
}

}  // namespace lumivore::e2e
