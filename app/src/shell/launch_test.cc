// The application started as a new user would: a temporary home and data
// directory, the repository's Claude Code fixture logs, offscreen.
#include "shell/launch.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTimer>
#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "app_state/navigation_requests.h"
#include "base/sqlite_rw.h"
#include "commands/dispatch.h"
#include "index/reader.h"
#include "jobs/pending.h"
#include "model/settings.h"
#include "shell/root.h"
#include "shell/window_views.h"
#include "store/single_instance.h"
#include "testing/temp_env.h"
#include "tray/ticker.h"
#include "workbench/workbench.h"

namespace lumivore::shell {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using lumivore_core::testing::ScopedEnv;
using lumivore_core::testing::TempDir;

constexpr char kAppended[] = "a line appended while the application runs";

// Runs the event loop until `done` holds; the limit only stops a hung test.
bool wait_for(const std::function<bool()>& done, std::chrono::seconds limit = 120s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  return true;
}

class Launch : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* dir : {"home", "config", "data", "cache", "state", "run", "agents/codex", "agents/pi"}) {
      fs::create_directories(root_ / dir);
    }
    fs::permissions(root_ / "run", fs::perms::owner_all, fs::perm_options::replace);
    fs::copy(lumivore_core::testing::source_dir() / "app/testdata/fixtures/claude", root_ / "agents/claude",
             fs::copy_options::recursive);
    env_.set("HOME", (root_ / "home").string())
        .set("XDG_CONFIG_HOME", (root_ / "config").string())
        .set("XDG_DATA_HOME", (root_ / "data").string())
        .set("XDG_CACHE_HOME", (root_ / "cache").string())
        .set("XDG_STATE_HOME", (root_ / "state").string())
        .set("XDG_RUNTIME_DIR", (root_ / "run").string())
        .set("LUMIVORE_DATA_DIR", data_dir().string())
        .set("CLAUDE_CONFIG_DIR", (root_ / "agents/claude").string())
        .set("CODEX_HOME", (root_ / "agents/codex").string())
        .set("PI_CODING_AGENT_DIR", (root_ / "agents/pi").string());
    for (const char* name : {"LUMIVORE_DB", "QW_DB", "QW_DATA_DIR", "LUMIVORE_HOME", "CLAUDE_HOME",
                             "PI_CODING_AGENT_SESSION_DIR", "LUMIVORE_PI", "QW_PI", "LUMIVORE_PERF", "LUMIVORE_SWIM",
                             "LUMIVORE_DEBUG_WATCH", "LUMIVORE_WINDOW", "LUMIVORE_UPDATE"}) {
      env_.unset(name);
    }
    // No quota source is read, so no reader looks for a login.
    auto settings = lumivore_core::settings::Settings::first_run();
    for (auto& source : settings.quota) source.read = false;
    ASSERT_TRUE(settings.save_to(data_dir()));
  }

  void TearDown() override {
    if (running_) running_->stop_workers();
    running_.reset();
    jobs::wait_until_idle(10s);
  }

  fs::path data_dir() const { return root_ / "lumivore"; }
  fs::path index_path() const { return data_dir() / "index.db"; }

  Running& start(bool tray_only) {
    auto launched = launch({.tray_only = tray_only, .install_theme = false});
    if (auto* stop = std::get_if<Stop>(&launched)) ADD_FAILURE() << stop->text;
    EXPECT_TRUE(std::holds_alternative<std::unique_ptr<Running>>(launched));
    running_ = std::move(std::get<std::unique_ptr<Running>>(launched));
    return *running_;
  }

  std::int64_t count(const std::string& sql) {
    auto db = lumivore_core::index::Reader::open(index_path());
    if (!db) return -1;
    auto conn = db->conn();
    if (!conn) return -1;
    auto value = (*conn)->query_i64(sql);
    return value && *value ? **value : -1;
  }

  fs::path session_log() const {
    for (const auto& entry : fs::recursive_directory_iterator(root_ / "agents/claude/projects")) {
      if (entry.path().extension() == ".jsonl" && entry.path().parent_path().filename() != "subagents") {
        return entry.path();
      }
    }
    return {};
  }

  // A new user prompt at the end of the session's log.
  void append_prompt() {
    const fs::path log = session_log();
    std::ifstream in(log);
    std::string line;
    nlohmann::json prompt;
    while (std::getline(in, line)) {
      auto row = nlohmann::json::parse(line, nullptr, false);
      if (row.is_object() && row.value("type", "") == "user" && row["message"]["content"].is_string()) {
        prompt = row;
        break;
      }
    }
    ASSERT_FALSE(prompt.is_null());
    prompt["uuid"] = "00000000-0000-4000-8000-000000000001";
    prompt["timestamp"] = "2026-05-11T12:00:00.000Z";
    prompt["message"]["content"] = kAppended;
    std::ofstream(log, std::ios::app) << prompt.dump() << '\n';
  }

  // The application program itself, with this test's environment.
  struct Run {
    int status = -1;
    std::string err;
  };
  static Run run_program(const QStringList& args = {}) {
    QProcess process;
    process.start(QStringLiteral(LUMIVORE_APP), args);
    Run run;
    if (!process.waitForStarted(10000)) return run;
    // The event loop keeps turning, so an instance in this process answers.
    wait_for([&] { return process.state() == QProcess::NotRunning; }, 60s);
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.err = process.readAllStandardError().toStdString();
    return run;
  }

  TempDir root_;
  ScopedEnv env_;
  std::unique_ptr<Running> running_;
};

TEST(TrayOnlyFlag, AnyArgumentEqualToIt) {
  struct Case {
    std::vector<std::string> args;
    bool expected;
  };
  const Case cases[] = {
      {{"lumivore"}, false},
      {{"lumivore", "--tray-only"}, true},
      {{"--tray-only"}, true},  // the program path itself
      {{"lumivore", "--tray-only=1"}, false},
      {{"lumivore", "--TRAY-ONLY"}, false},
      {{"lumivore", "x", "--tray-only"}, true},
  };
  for (const Case& c : cases) {
    std::vector<char*> argv;
    for (const auto& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
    EXPECT_EQ(tray_only_flag(argv), c.expected) << c.args.back();
  }
}

// Offscreen there is no system tray: one "[tray] " line, and a start for
// the tray alone opens the window, as it could not be reached otherwise.
TEST_F(Launch, TrayOnlyWithoutATrayOpensTheWindowFillsTheIndexAndFollowsAnAppendedLine) {
  std::ostringstream err;
  std::streambuf* before = std::cerr.rdbuf(err.rdbuf());
  Running& app = start(true);
  std::cerr.rdbuf(before);
  EXPECT_EQ(err.str(), "[tray] no system tray\n");
  ASSERT_NE(app.app_state().main_window(), nullptr);
  EXPECT_TRUE(app.app_state().main_window()->isVisible());
  ASSERT_NE(app.ticker(), nullptr);
  ASSERT_TRUE(wait_for([&] { return app.store().scan_status().first_scan_done; }));
  EXPECT_GT(count("SELECT count(*) FROM sessions"), 0);
  EXPECT_FALSE(app.store().scan_status().error.has_value()) << *app.store().scan_status().error;

  QSignalSpy changed(&app.store(), &store::Store::changed);
  append_prompt();
  const std::string seen = std::string("SELECT count(*) FROM messages WHERE text = '") + kAppended + "'";
  ASSERT_TRUE(wait_for([&] { return count(seen) == 1; }));
  // The scan that took the line in is announced.
  ASSERT_TRUE(wait_for([&] { return !changed.isEmpty() && app.store().scan_status().stats.has_value(); }));
}

TEST_F(Launch, TheStatusMenuOpensTheWindowAndQuits) {
  // There is no update controller, so the variable changes nothing.
  env_.set("LUMIVORE_UPDATE", "1");
  std::ostringstream err;
  std::streambuf* before = std::cerr.rdbuf(err.rdbuf());
  Running& app = start(false);
  std::cerr.rdbuf(before);
  EXPECT_EQ(err.str(), "[tray] no system tray\n");
  app.close_main_window();
  ASSERT_EQ(app.app_state().main_window(), nullptr);
  QAction* open = nullptr;
  QAction* quit = nullptr;
  for (QAction* action : app.ticker()->menu().actions()) {
    if (action->text() == "打开 Lumivore") open = action;
    if (action->text() == "退出") quit = action;
    EXPECT_NE(action->text(), "检查更新…");  // no update controller on Linux
  }
  ASSERT_NE(open, nullptr);
  ASSERT_NE(quit, nullptr);
  open->trigger();
  ASSERT_TRUE(wait_for([&] { return app.app_state().main_window() != nullptr; }));
  // Quitting runs the quit hooks, as the application's own Quit does.
  bool hook = false;
  QObject context;
  QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &context, [&] { hook = true; });
  QTimer::singleShot(0, quit, &QAction::trigger);
  QCoreApplication::exec();
  EXPECT_TRUE(hook);
}

TEST_F(Launch, WithoutTheFlagTheMainWindowOpens) {
  Running& app = start(false);
  QQuickWindow* window = app.app_state().main_window();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->objectName(), "main-window");
  EXPECT_TRUE(window->isVisible());
  // Closing it empties the slot; the program runs on and can open another.
  window->close();
  EXPECT_EQ(app.app_state().main_window(), nullptr);
  app.open_main_window();
  EXPECT_NE(app.app_state().main_window(), nullptr);
}

TEST_F(Launch, TheMainWindowIsTheApplicationsWithItsTitleSizesAndMenus) {
  env_.set("LUMIVORE_WINDOW", "1600x1000");
  Running& app = start(false);
  QQuickWindow* window = app.app_state().main_window();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->title(), "Lumivore");
  EXPECT_EQ(window->minimumSize(), QSize(960, 600));
  EXPECT_EQ(window->size(), QSize(1600, 1000));
  QObject* bar = window->findChild<QObject*>("menu-bar");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->property("count").toInt(), 6);
  // The application handlers are installed and end with the run.
  EXPECT_NE(commands::application_handler(), nullptr);
  app.stop_workers();
  running_.reset();
  EXPECT_EQ(commands::application_handler(), nullptr);
}

TEST_F(Launch, AMenuItemDispatchesItsActionInTheWindow) {
  Running& app = start(false);
  QQuickWindow* window = app.app_state().main_window();
  ASSERT_NE(window, nullptr);
  ASSERT_NE(app.views(), nullptr);
  // "显示" > "每日回顾": the workbench, the window's outermost handler,
  // shows its journal page in the window already open.
  QObject* journal = nullptr;
  ASSERT_TRUE(wait_for([&] { return (journal = window->findChild<QObject*>("menu-item-3-1")) != nullptr; }, 10s));
  EXPECT_EQ(journal->property("text").toString(), QString::fromUtf8("每日回顾"));
  ASSERT_TRUE(QMetaObject::invokeMethod(journal, "triggered"));
  ASSERT_TRUE(
      wait_for([&] { return app.views()->workbench()->page_value() == WorkbenchPage::Journal; }, 10s));
  EXPECT_EQ(app.app_state().main_window(), window);
}

// The menus' items come after the window's first frame, which shows only
// the menus' titles; a menu opened before that is made full at once.
TEST_F(Launch, TheMenusItemsAreMadeOnceTheWindowHasShown) {
  Running& app = start(false);
  QQuickWindow* window = app.app_state().main_window();
  ASSERT_NE(window, nullptr);
  QObject* bar = window->findChild<QObject*>("menu-bar");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->property("count").toInt(), 6);
  EXPECT_EQ(window->findChild<QObject*>("menu-item-0-0"), nullptr);
  QSignalSpy framed(window, &QQuickWindow::frameSwapped);
  ASSERT_TRUE(wait_for([&] { return window->findChild<QObject*>("menu-item-5-0") != nullptr; }, 10s));
  EXPECT_GE(framed.count(), 1);
}

TEST_F(Launch, AMenuOpenedBeforeTheFirstFrameHasItsItems) {
  Running& app = start(false);
  QQuickWindow* window = app.app_state().main_window();
  ASSERT_NE(window, nullptr);
  QObject* first = nullptr;
  for (QObject* object : window->findChildren<QObject*>()) {
    if (object->inherits("QQuickMenu") && object->property("menuIndex") == QVariant(0)) first = object;
  }
  ASSERT_NE(first, nullptr);
  // What a menu tells as it opens.
  ASSERT_TRUE(QMetaObject::invokeMethod(first, "aboutToShow"));
  EXPECT_NE(window->findChild<QObject*>("menu-item-0-0"), nullptr);
}

// The QML warnings printed while it lives.
class WarningLog {
 public:
  WarningLog() : before_(qInstallMessageHandler(&WarningLog::handle)) { lines().clear(); }
  ~WarningLog() { qInstallMessageHandler(before_); }
  static std::vector<std::string>& lines() {
    static std::vector<std::string> seen;
    return seen;
  }

 private:
  static void handle(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtDebugMsg && type != QtInfoMsg && text.startsWith(QStringLiteral("qrc:"))) {
      lines().push_back(text.toStdString());
    }
  }
  QtMessageHandler before_;
};

std::string first_session_key(const fs::path& index) {
  auto db = lumivore_core::index::Reader::open(index);
  if (!db) return {};
  lumivore_core::index::SessionFilter filter;
  filter.limit = 1;
  auto sessions = db->sessions(filter);
  return sessions && !sessions->empty() ? sessions->front().key : std::string();
}

// A new user's first start shows the guide alone; its end shows the
// dashboard, and the settings page brings the guide back.
TEST_F(Launch, TheGuideShowsFirstItsEndShowsTheDashboardAndTheSettingsReopenIt) {
  WarningLog warnings;
  Running& app = start(false);
  ASSERT_NE(app.views(), nullptr);
  WindowViews& views = *app.views();
  WindowComposition& shown = *views.composition();
  ASSERT_NE(app.app_state().main_window(), nullptr);
  ASSERT_NE(views.onboarding(), nullptr);
  EXPECT_TRUE(shown.guide());
  EXPECT_FALSE(shown.sidebar());
  // The guide and the settings page each drive AI forms of their own.
  ASSERT_NE(views.guide_ai(), nullptr);
  ASSERT_NE(views.settings_ai(), nullptr);
  EXPECT_NE(views.guide_ai()->form(), views.settings_ai()->primary());
  QPointer<ai::AiForm> first_form = views.guide_ai()->form();

  QPointer<onboarding::OnboardingView> guide = views.onboarding();
  Q_EMIT guide->finished();
  // Queued: nothing changes inside the emitting update.
  EXPECT_TRUE(shown.guide());
  ASSERT_TRUE(wait_for([&] { return !shown.guide(); }, 10s));
  EXPECT_TRUE(shown.sidebar());
  EXPECT_EQ(shown.page(), static_cast<int>(WorkbenchPage::Dashboard));
  ASSERT_TRUE(wait_for([&] { return guide.isNull(); }, 10s));
  EXPECT_EQ(views.onboarding(), nullptr);

  Q_EMIT views.settings()->reopenOnboarding();
  ASSERT_TRUE(wait_for([&] { return shown.guide(); }, 10s));
  ASSERT_NE(views.onboarding(), nullptr);
  EXPECT_NE(views.onboarding(), guide.data());
  EXPECT_TRUE(first_form.isNull());  // gone with its guide
  ASSERT_NE(views.guide_ai(), nullptr);
  // The new guide's end is wired as the first one's was.
  Q_EMIT views.onboarding()->finished();
  ASSERT_TRUE(wait_for([&] { return !shown.guide(); }, 10s));
  for (const std::string& line : WarningLog::lines()) ADD_FAILURE() << line;
}

// The pages' events reach the workbench after the emitting update.
TEST_F(Launch, ThePagesEventsReachTheWorkbench) {
  auto settings = lumivore_core::settings::Settings::first_run();
  for (auto& source : settings.quota) source.read = false;
  settings.onboarded = true;
  ASSERT_TRUE(settings.save_to(data_dir()));
  WarningLog warnings;
  Running& app = start(false);
  ASSERT_NE(app.views(), nullptr);
  EXPECT_EQ(app.views()->onboarding(), nullptr);
  EXPECT_EQ(app.views()->composition()->page(), static_cast<int>(WorkbenchPage::Dashboard));
  ASSERT_TRUE(wait_for([&] { return app.store().scan_status().first_scan_done; }));
  const std::string key = first_session_key(index_path());
  ASSERT_FALSE(key.empty());
  ASSERT_NE(app.views(), nullptr);
  WindowViews& views = *app.views();
  workbench::Workbench& bench = *views.workbench();

  Q_EMIT views.dashboard()->scopeAgent(ScopeAgentEvent{Agent::Codex});
  ASSERT_TRUE(wait_for([&] { return bench.scope().kind == workbench::ListScope::Kind::Agent; }, 10s));
  EXPECT_EQ(bench.scope().agent, Agent::Codex);

  Q_EMIT views.overview()->scopeProject(ScopeProjectEvent{"/work/p"});
  ASSERT_TRUE(wait_for([&] { return bench.scope().kind == workbench::ListScope::Kind::Project; }, 10s));
  EXPECT_EQ(bench.scope().project, "/work/p");

  Q_EMIT views.overview()->openSession(OpenSessionEvent{key});
  EXPECT_FALSE(bench.open_session_key().has_value());
  ASSERT_TRUE(wait_for([&] { return bench.detail() != nullptr; }, 30s));
  EXPECT_EQ(bench.open_session_key(), key);
  EXPECT_EQ(views.composition()->page(), static_cast<int>(WorkbenchPage::Sessions));
  EXPECT_EQ(views.composition()->detail(), static_cast<int>(DetailContent::Session));

  // The ask page's source rows open their session too.
  ASSERT_NE(views.ask(), nullptr);
  bench.closeDetail();
  ASSERT_TRUE(wait_for([&] { return bench.detail() == nullptr; }, 10s));
  bench.set_page(WorkbenchPage::Ask);
  Q_EMIT views.ask()->openSession(OpenSessionEvent{key});
  ASSERT_TRUE(wait_for([&] { return bench.detail() != nullptr; }, 30s));
  EXPECT_EQ(bench.open_session_key(), key);
  EXPECT_EQ(views.composition()->page(), static_cast<int>(WorkbenchPage::Sessions));
  for (const std::string& line : WarningLog::lines()) ADD_FAILURE() << line;
}

TEST_F(Launch, AQuestionWithoutAnAiOpensTheSetUpDialogInTheWindow) {
  auto settings = lumivore_core::settings::Settings::first_run();
  for (auto& source : settings.quota) source.read = false;
  settings.onboarded = true;
  ASSERT_TRUE(settings.save_to(data_dir()));
  Running& app = start(false);
  QQuickWindow* window = app.app_state().main_window();
  ASSERT_NE(window, nullptr);
  ASSERT_NE(app.views(), nullptr);
  ASSERT_NE(app.views()->ask(), nullptr);
  app.views()->ask()->askText("上周做了什么？");
  // The dialog is made inside the window's overlay slot, not only modelled.
  ASSERT_TRUE(wait_for(
      [&] {
        QObject* layer = window->findChild<QObject*>("ai-setup-slot");
        return layer != nullptr && layer->property("item").value<QObject*>() != nullptr;
      },
      10s));
}

// Every view model of one window, watched for its end.
struct WatchedViews {
  explicit WatchedViews(WindowViews& views)
      : all(&views),
        workbench(views.workbench()),
        dashboard(views.dashboard()),
        overview(views.overview()),
        journal(views.journal()),
        settings(views.settings()),
        ask(views.ask()),
        guide(views.onboarding()),
        setup(views.ai_setup()),
        settings_form(views.settings_ai() ? views.settings_ai()->primary() : nullptr),
        guide_form(views.guide_ai() ? views.guide_ai()->form() : nullptr) {}

  std::vector<QObject*> alive() const {
    std::vector<QObject*> out;
    for (QObject* view : {all.data(), workbench.data(), dashboard.data(), overview.data(), journal.data(),
                          settings.data(), ask.data(), guide.data(), setup.data(), settings_form.data(),
                          guide_form.data()}) {
      if (view != nullptr) out.push_back(view);
    }
    return out;
  }

  QPointer<QObject> all, workbench, dashboard, overview, journal, settings, ask, guide, setup, settings_form,
      guide_form;
};

// Closes the main window and waits until it and its views are gone.
bool close_and_wait(Running& app) {
  QPointer<QQuickWindow> window = app.app_state().main_window();
  if (window.isNull()) return false;
  app.close_main_window();
  return wait_for([&] { return window.isNull(); }, 10s);
}

void save_onboarded(const fs::path& data_dir) {
  auto settings = lumivore_core::settings::Settings::first_run();
  for (auto& source : settings.quota) source.read = false;
  settings.onboarded = true;
  ASSERT_TRUE(settings.save_to(data_dir));
}

// A new user's window, guide open: closing it releases every view model of
// it, the guide and the forms too, and later notifications of the Store and
// the AI entity reach none of them (the tray and the back end stay).
TEST_F(Launch, ClosingTheWindowReleasesItsViewsAndLaterNotificationsReachNone) {
  Running& app = start(false);
  ASSERT_NE(app.views(), nullptr);
  const WatchedViews before(*app.views());
  ASSERT_NE(before.guide, nullptr);
  ASSERT_NE(before.guide_form, nullptr);
  ASSERT_NE(before.settings_form, nullptr);
  ASSERT_NE(before.setup, nullptr);
  ASSERT_EQ(before.alive().size(), 11u);

  ASSERT_TRUE(close_and_wait(app));
  EXPECT_EQ(app.views(), nullptr);
  for (QObject* left : before.alive()) ADD_FAILURE() << left->metaObject()->className() << " outlived its window";
  ASSERT_NE(app.ticker(), nullptr);

  ai::Ai* ai = Root::instance() ? Root::instance()->ai() : nullptr;
  ASSERT_NE(ai, nullptr);
  Q_EMIT app.store().changed();
  Q_EMIT ai->changed();
  app.app_state().navigation.request_page(app_state::PendingPage::None);
  ASSERT_TRUE(jobs::wait_until_idle(10s));
  // The scans go on and are announced with no window to show them.
  ASSERT_TRUE(wait_for([&] { return app.store().scan_status().first_scan_done; }));
}

// Each window gets views of its own, made from what the Store and the files
// hold now: the sidebar's folds (ui.json), the settings, the pending page.
TEST_F(Launch, AReopenedWindowHasNewViewsThatShowTheCurrentState) {
  save_onboarded(data_dir());
  Running& app = start(false);
  ASSERT_TRUE(wait_for([&] { return app.store().scan_status().first_scan_done; }));
  ASSERT_NE(app.views(), nullptr);
  const WatchedViews first(*app.views());
  workbench::Workbench& first_bench = *app.views()->workbench();
  ASSERT_FALSE(first_bench.sessions_folded());
  first_bench.toggleFold(0);
  commands::MenuBarModel& bar = *Root::instance()->menu_bar();
  first_bench.toggleShowHidden();
  ASSERT_TRUE(wait_for([&] { return bar.flags().show_hidden; }, 10s));
  auto settings = app.store().settings();
  settings.auto_daily = !settings.auto_daily;
  ASSERT_TRUE(app.store().set_settings(settings));
  // The performance run's floating level is the first window's alone.
  app.keep_on_top();
  ASSERT_TRUE(app.app_state().main_window()->flags().testFlag(Qt::WindowStaysOnTopHint));
  ASSERT_TRUE(close_and_wait(app));
  EXPECT_TRUE(first.alive().empty());

  // The journal asked for while no window is open: the next one shows it.
  app.app_state().navigation.request_page(app_state::PendingPage::Journal);
  app.open_main_window();
  ASSERT_NE(app.views(), nullptr);
  WindowViews& views = *app.views();
  EXPECT_FALSE(app.app_state().main_window()->flags().testFlag(Qt::WindowStaysOnTopHint));
  workbench::Workbench& bench = *views.workbench();
  EXPECT_TRUE(bench.sessions_folded());
  EXPECT_EQ(views.settings()->working().auto_daily, settings.auto_daily);
  EXPECT_EQ(bench.page_value(), WorkbenchPage::Journal);
  EXPECT_EQ(views.composition()->page(), static_cast<int>(WorkbenchPage::Journal));
  EXPECT_EQ(views.onboarding(), nullptr);
  // The new views load for themselves, and the wiring reaches them.
  ASSERT_TRUE(wait_for([&] { return bench.all_count() > 0; }, 30s));
  Q_EMIT views.dashboard()->scopeAgent(ScopeAgentEvent{Agent::Codex});
  ASSERT_TRUE(wait_for([&] { return bench.scope().kind == workbench::ListScope::Kind::Agent; }, 10s));
  // The menu bar shows the new workbench's flags and follows it.
  ASSERT_TRUE(wait_for([&] { return !bar.flags().show_hidden; }, 10s));
  bench.toggleShowHidden();
  EXPECT_TRUE(wait_for([&] { return bar.flags().show_hidden; }, 10s));
}

// Answers still on their way when the window closes are dropped: the views
// they were for are gone, and nothing of them runs.
TEST_F(Launch, AQueryAnswerThatArrivesAfterTheWindowClosedIsDropped) {
  save_onboarded(data_dir());
  Running& app = start(false);
  ASSERT_TRUE(wait_for([&] { return app.store().scan_status().first_scan_done; }));
  ASSERT_TRUE(jobs::wait_until_idle(10s));

  // Holds the query thread, so that what the window asks for waits behind it.
  std::mutex mu;
  std::condition_variable cv;
  bool open_gate = false;
  QObject back_end;
  app.store().query<int>(
      &back_end,
      [&](lumivore_core::index::Reader&) -> lumivore_core::Result<int> {
        std::unique_lock lock(mu);
        cv.wait(lock, [&] { return open_gate; });
        return 0;
      },
      [](std::optional<lumivore_core::Result<int>>) {});

  ASSERT_NE(app.views(), nullptr);
  const WatchedViews views(*app.views());
  bool applied = false;
  app.store().query<int>(
      app.views()->workbench(), [](lumivore_core::index::Reader&) -> lumivore_core::Result<int> { return 1; },
      [&](std::optional<lumivore_core::Result<int>>) { applied = true; });
  // The views' own loads queue up too.
  app.views()->workbench()->toggleShowHidden();
  app.views()->dashboard()->refresh(true);
  ASSERT_TRUE(close_and_wait(app));
  EXPECT_TRUE(views.alive().empty());

  {
    std::lock_guard lock(mu);
    open_gate = true;
  }
  cv.notify_all();
  ASSERT_TRUE(jobs::wait_until_idle(10s));
  EXPECT_FALSE(applied);
}

// The set-up dialog is the window's: it goes with it and the next window
// opens without one.
TEST_F(Launch, TheSetUpDialogEndsWithItsWindow) {
  save_onboarded(data_dir());
  Running& app = start(false);
  ASSERT_NE(app.views(), nullptr);
  ASSERT_NE(app.views()->ask(), nullptr);
  app.views()->ask()->askText("上周做了什么？");
  ai::AiSetupController* setup = app.views()->ai_setup();
  ASSERT_NE(setup, nullptr);
  ASSERT_TRUE(wait_for([&] { return setup->dialog() != nullptr; }, 10s));
  QPointer<ai::AiSetupDialog> dialog = setup->dialog();
  ASSERT_TRUE(close_and_wait(app));
  EXPECT_TRUE(dialog.isNull());

  app.open_main_window();
  ASSERT_NE(app.views(), nullptr);
  ASSERT_NE(app.views()->ai_setup(), nullptr);
  EXPECT_EQ(app.views()->ai_setup()->dialog(), nullptr);
  EXPECT_FALSE(app.views()->workbench()->setup_open());
  // A job asked for with no window open opens no dialog anywhere.
  ASSERT_TRUE(close_and_wait(app));
  ai::Ai* ai = Root::instance()->ai();
  ai->review_session("claude:none");
  ASSERT_TRUE(jobs::wait_until_idle(10s));
  app.open_main_window();
  ASSERT_NE(app.views(), nullptr);
  EXPECT_EQ(app.views()->ai_setup()->dialog(), nullptr);
}

TEST_F(Launch, AnotherApplicationsDatabaseStopsTheStartWithOpenIndex) {
  const fs::path other = root_ / "other.db";
  {
    auto writer = lumivore_core::sqlite_rw::open(other);
    ASSERT_TRUE(writer);
    ASSERT_TRUE(writer->exec("CREATE TABLE contacts (name TEXT); INSERT INTO contacts VALUES ('x');"));
  }
  env_.set("LUMIVORE_DB", other.string());
  const Run run = run_program({QStringLiteral("--tray-only")});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("open index: "), std::string::npos) << run.err;
}

TEST_F(Launch, AnUnopenableAnalysesDatabaseStopsTheStartWithOpenAnalyses) {
  fs::create_directories(data_dir() / "analyses.db");
  const Run run = run_program({QStringLiteral("--tray-only")});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("open analyses: "), std::string::npos) << run.err;
}

TEST_F(Launch, ASecondStartRaisesTheFirstAndExits) {
  Running& app = start(true);
  // Without a tray the window opened anyway; closed, only the second start
  // can bring it back.
  app.close_main_window();
  ASSERT_EQ(app.app_state().main_window(), nullptr);
  const Run second = run_program();
  EXPECT_EQ(second.status, 0) << second.err;
  ASSERT_TRUE(wait_for([&] { return app.app_state().main_window() != nullptr; }, 10s));
  EXPECT_TRUE(app.app_state().main_window()->isVisible());
}

TEST_F(Launch, AStaleSocketDoesNotStopAStart) {
  // A socket file left by a process that died: bound, nobody listening.
  const std::string path = instance_socket_path().toStdString();
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof(address.sun_path));
  std::copy(path.begin(), path.end(), address.sun_path);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  ::close(fd);
  ASSERT_TRUE(fs::exists(path));

  Running& app = start(true);
  // It serves: a later start reaches it.
  EXPECT_EQ(run_program().status, 0);
  EXPECT_TRUE(wait_for([&] { return app.app_state().main_window() != nullptr; }, 10s));
}

}  // namespace
}  // namespace lumivore::shell
