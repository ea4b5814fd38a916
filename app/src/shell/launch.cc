#include "shell/launch.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSystemTrayIcon>
#include <QUrl>

#include <chrono>
#include <future>
#include <iostream>
#include <utility>
#include <vector>

#include "adapters/adapter.h"
#include "ai/ai.h"
#include "ai/ai_setup.h"
#include "analysis/store.h"
#include "app_state/application_commands.h"
#include "app_state/desktop_host.h"
#include "app_state/perf.h"
#include "archive/archive.h"
#include "assets/embedded.h"
#include "base/paths.h"
#include "commands/dispatch.h"
#include "engine/call.h"
#include "index/agents_off.h"
#include "index/path.h"
#include "index/reader.h"
#include "model/settings.h"
#include "overview/cache_writer.h"
#include "overview/overview_cache.h"
#include "quota/claude.h"
#include "scan/scanner.h"
#include "shell/startup.h"
#include "shell/window_views.h"
#include "store/archive_loop.h"
#include "store/channel.h"
#include "store/inotify_watcher.h"
#include "store/quota_poller.h"
#include "store/scan_loop.h"
#include "store/single_instance.h"
#include "store/watch_handler.h"
#include "store/worker_group.h"
#include "store/worker_threads.h"
#include "theme/portal_settings.h"
#include "theme/theme.h"
#include "tray/ticker.h"
#include "tray/tray_sprite.h"

namespace lumivore::shell {

namespace fs = std::filesystem;
using lumivore_core::index::Reader;
using lumivore_core::model::Agent;

// Declared so that what QML objects use outlives them: the windows (below
// the global state) go first, the engine, the root and the Store after.
struct Running::Parts {
  std::unique_ptr<InstanceServer> instance;
  std::shared_ptr<store::Shared> shared;
  std::shared_ptr<WorkerGroup> workers = std::make_shared<WorkerGroup>();
  // Wake-ups that reach the two sleeping loops when a test stops them.
  std::optional<Sender<Wake>> scan_wake;
  std::optional<Sender<Wake>> quota_wake;
  std::unique_ptr<store::Store> store;
  // The AI entity reads the Store's settings: it goes first.
  std::unique_ptr<ai::Ai> ai;
  // overview.json's one writer, kept across windows.
  std::shared_ptr<overview::CacheWriter> overview_cache;
  std::unique_ptr<Root> root;
  std::unique_ptr<QQmlEngine> engine;
  std::unique_ptr<AppState> app_state;
  // The application handlers' effects and the handlers, over the slot.
  std::unique_ptr<app_state::DesktopHost> host;
  std::unique_ptr<app_state::ApplicationCommands> commands;
  // The status item, first to go: it uses the Store and the handlers.
  std::unique_ptr<tray::StoreBackEnd> tray_back_end;
  std::unique_ptr<tray::Ticker> ticker;
};

namespace {

const char kMainWindow[] = "qrc:/qt/qml/Lumivore/shell/MainWindow.qml";

void print(const std::string& line) { std::cerr << line << '\n'; }

Stop stop_with(std::string_view what, const lumivore_core::Error& error) {
  return Stop{std::string(what) + ": " + error.to_string()};
}

// Every adapter's roots, in agent order, read once.
std::vector<fs::path> watch_roots() {
  std::vector<fs::path> roots;
  for (const auto& adapter : lumivore_core::adapters::adapters()) {
    for (auto& root : adapter->roots()) roots.push_back(std::move(root));
  }
  return roots;
}

// Without a watcher the scanner rescans on its own schedule.
std::unique_ptr<InotifyWatcher> start_watcher(const Sender<Wake>& scan_wake) {
  auto roots = watch_roots();
  if (roots.empty()) return nullptr;
  auto handler = std::make_shared<WatchHandler>(scan_wake, watch_debug_enabled());
  auto watcher = InotifyWatcher::start(std::move(roots),
                                       [handler](const WatchEvent& event) { handler->handle_event(event); });
  return watcher ? std::move(watcher).value() : nullptr;
}

// Loads the main window from the module with view models of its own, made
// and wired here; the global state owns the window and the window its
// views, so they go with it when it closes.
lumivore_core::Result<QQuickWindow*> make_main_window(Running::Parts& parts) {
  std::unique_ptr<WindowViews> views =
      WindowViews::create(*parts.store, &parts.app_state->navigation, parts.ai.get(), parts.overview_cache);
  wire_views(*views, parts.root->menu_bar());
  QQmlComponent component(parts.engine.get(), QUrl(QString::fromLatin1(kMainWindow)));
  std::unique_ptr<QObject> made(
      component.createWithInitialProperties({{QStringLiteral("views"), QVariant::fromValue(views.get())}}));
  auto* window = qobject_cast<QQuickWindow*>(made.get());
  if (window == nullptr) {
    const QString why = component.isError() ? component.errorString().trimmed() : QStringLiteral("not a window");
    return lumivore_core::fail("load " + std::string(kMainWindow) + ": " + why.toStdString());
  }
  made.release()->setParent(parts.app_state.get());
  // The window's last child: its items, which bind the views, go first.
  views.release()->setParent(window);
  WindowViews::of(window)->workbench()->set_window(window);
  return window;
}

// Linux has no update framework: there is no update controller, so no
// update item and nothing printed.
void start_updater() {}

// The pictures a start decodes off the UI thread while it opens the index:
// the status item's images and, when the window opens, the brand image and
// the agents' logos, each decoded once per process.
lumivore_core::Result<tray::TrayImageSets> decode_start_pictures(bool window) {
  auto images = tray::embedded_tray_images();
  if (window) {
    assets::brand_image();
    for (std::size_t agent = 0; agent < Agent::kCount; ++agent) {
      assets::agent_logo(static_cast<int>(agent));
    }
  }
  return images;
}

// The status item, ticking from now on; true when a tray shows it. The
// sheet is part of the program, so its faults stop the start.
lumivore_core::Result<bool> create_status_item(std::unique_ptr<tray::StoreBackEnd>& back_end,
                                               std::unique_ptr<tray::Ticker>& made, store::Store& store,
                                               app_state::NavigationRequests& navigation,
                                               app_state::ApplicationHost& host,
                                               lumivore_core::Result<tray::TrayImageSets> images) {
  if (!images) return lumivore_core::fail(std::move(images).error());
  back_end = std::make_unique<tray::StoreBackEnd>(store);
  made = std::make_unique<tray::Ticker>(*back_end, navigation, host, tray::tray_icons_from(*images),
                                        tray::theme_looks());
  tray::Ticker& ticker = *made;
  ticker.start();
  if (!QSystemTrayIcon::isSystemTrayAvailable()) {
    print("[tray] no system tray");
    return false;
  }
  auto icon = std::make_unique<tray::SystemTrayIcon>(ticker.menu(), [&ticker] { ticker.open_window(); });
  tray::SystemTrayIcon& shown = *icon;
  ticker.attach_icon(std::move(icon));
  shown.show();
  return true;
}

}  // namespace

bool tray_only_flag(std::span<char* const> args) {
  for (const char* arg : args) {
    if (arg != nullptr && std::string_view(arg) == kTrayOnlyFlag) return true;
  }
  return false;
}

Launched launch(const LaunchOptions& options) {
  // One instance per user, asked before anything opens the index.
  const QString socket = instance_socket_path();
  if (ask_running_instance_to_show(socket)) return HandedOver{};
  auto parts = std::make_unique<Running::Parts>();
  if (auto server = InstanceServer::listen(socket)) {
    parts->instance = std::move(server).value();
  } else {
    print("[instance] " + server.error().to_string());
  }

  // Pictures decode beside the steps below; the status item waits for them.
  auto pictures = std::async(std::launch::async, decode_start_pictures, !options.tray_only);

  // 1. The ready-made views' style and fonts, then the theme.
  prepare_application();
  if (options.install_theme) theme::Theme::install(std::make_unique<theme::PortalSettings>());

  // 2. to 4. The index path, the settings, the switched-off agents before
  // any connection opens.
  const fs::path index_path = lumivore_core::index::default_path();
  auto settings = lumivore_core::settings::Settings::load();
  lumivore_core::index::set_agents_off(settings.agents_off);

  // 5. and 6. The scanner's read-write connection, then the UI's.
  auto scanner = lumivore_core::scan::Scanner::open(index_path);
  if (!scanner) return stop_with("open index", scanner.error());
  auto ui_db = Reader::open(index_path);
  if (!ui_db) return stop_with("open index", ui_db.error());

  // 7. and 8. The stored Claude readings and the shared record.
  parts->shared = std::make_shared<store::Shared>(std::move(settings), lumivore_core::quota::claude::load());

  // 9. to 12. The scanner's wake-ups and the watcher on the log roots. The
  // watcher walks every log folder, so the scanner's thread starts it, before
  // its first scan.
  auto [scan_tx, scan_rx] = make_channel<Wake>();

  // 13. "scanner".
  {
    auto owned = std::make_shared<lumivore_core::scan::Scanner>(std::move(scanner).value());
    auto wake = std::make_shared<Receiver<Wake>>(std::move(scan_rx));
    auto started = WorkerGroup::start(
        parts->workers, "scanner", [owned, tx = scan_tx, wake, shared = parts->shared](std::stop_token stop) {
          const std::unique_ptr<InotifyWatcher> watcher = start_watcher(tx);
          scan_loop(*shared, scanner_loop_deps(*owned), watcher ? wake.get() : nullptr, {}, {}, stop);
        });
    if (!started) return stop_with("open index", started.error());
  }

  // 14. "archiver".
  {
    auto started = WorkerGroup::start(
        parts->workers, "archiver",
        [path = lumivore_core::archive::default_path(), shared = parts->shared](std::stop_token stop) {
          archive_loop(*shared, archive_loop_deps(path), {}, {}, stop);
        });
    if (!started) return stop_with("open index", started.error());
  }

  // 15. The quota wake-ups and "quotas".
  auto [quota_tx, quota_rx] = make_channel<Wake>();
  {
    auto wake = std::make_shared<Receiver<Wake>>(std::move(quota_rx));
    auto started = WorkerGroup::start(
        parts->workers, "quotas", [index_path, wake, shared = parts->shared](std::stop_token stop) {
          QuotaPoller poller(*shared,
                             network_quota_readers([index_path](Agent agent) { return last_usage_ts(index_path, agent); }),
                             {}, std::chrono::steady_clock::now());
          quota_loop(poller, *wake, {}, stop);
        });
    if (!started) return stop_with("open index", started.error());
  }

  // 16. is the Store's own poll timer, started with it in 18.

  // 17. The query jobs and "ui-queries", on a connection of its own.
  auto [query_tx, query_rx] = make_channel<store::QueryJob>();
  {
    auto jobs = std::make_shared<Receiver<store::QueryJob>>(std::move(query_rx));
    auto started = WorkerGroup::start(parts->workers, "ui-queries", [index_path, jobs](std::stop_token) {
      ui_queries_loop<Reader>(*jobs, [&] { return Reader::open(index_path); }, print);
    });
    if (!started) return stop_with("open index", started.error());
  }

  // 18. The Store.
  parts->scan_wake = scan_tx;
  parts->quota_wake = quota_tx;
  parts->store = std::make_unique<store::Store>(
      std::move(ui_db).value(), parts->shared,
      store::Store::Senders{std::move(scan_tx), std::move(quota_tx), std::move(query_tx)});

  // 19. The AI entity over the analyses database; quitting stops the
  // running agents before any pool is waited for.
  auto made_ai = ai::Ai::create(parts->store.get());
  if (!made_ai) return stop_with("open analyses", made_ai.error());
  parts->ai = std::move(made_ai).value();
  QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] {
    lumivore_core::engine::stop_all();
  });

  // 20. The global state, handed to QML through the root object. Each main
  // window is made with its own view models (`make_main_window`).
  parts->engine = std::make_unique<QQmlEngine>();
  {
    Running::Parts* made = parts.get();
    parts->app_state =
        std::make_unique<AppState>(parts->store.get(), nullptr, [made] { return make_main_window(*made); });
  }
  parts->overview_cache =
      std::make_shared<overview::CacheWriter>(overview::cache_path(lumivore_core::paths::data_dir()));
  parts->root = std::make_unique<Root>(nullptr);
  parts->root->set_back_end(parts->store.get(), parts->app_state.get());
  parts->root->set_ai(parts->ai.get());
  Root::set_instance(parts->root.get());
  prepare_engine(*parts->engine);

  auto running = std::unique_ptr<Running>(new Running(std::move(parts)));
  Running& app = *running;
  if (InstanceServer* server = app.parts_->instance.get()) {
    QObject::connect(server, &InstanceServer::show_requested, &app, &Running::open_main_window);
  }

  // 21. The main window's close handler: the slot has emptied itself.
  QObject::connect(&app.parts_->app_state->main_window_slot(), &app_state::MainWindowSlot::changed, &app,
                   &Running::main_window_slot_changed);

  start_updater();  // 22.

  // 23. The key map is a fixed table; the window's outermost key scope owns
  // the global bindings, so there is nothing to register per window.

  // 24. The menu bar is the root's, built with it (20.) with every flag
  // off, before any window binds it.

  // 25. The application handlers, reached when no view takes an action.
  app.parts_->host =
      std::make_unique<app_state::DesktopHost>(app.parts_->app_state->main_window_slot(), *app.parts_->engine);
  app.parts_->commands =
      std::make_unique<app_state::ApplicationCommands>(app.parts_->app_state->navigation, *app.parts_->host);
  commands::set_application_handler(app.parts_->commands.get());

  // 26.
  auto tray = create_status_item(app.parts_->tray_back_end, app.parts_->ticker, app.store(),
                                 app.app_state().navigation, *app.parts_->host, pictures.get());
  if (!tray) return Stop{tray.error().to_string()};

  // 27. Without a tray a start for the tray alone could be neither reached
  // nor quit, so the window opens anyway.
  if (!options.tray_only || !*tray) app.open_main_window();

  // 28.
  perf::start(app, perf::PerfHooks{[&app] { app.keep_on_top(); }, [&app] { app.close_main_window(); }, print});
  return running;
}

Running::Running(std::unique_ptr<Parts> parts)
    : parts_(std::move(parts)), store_(parts_->store.get()), app_state_(parts_->app_state.get()) {}

Running::~Running() {
  if (!parts_) return;
  parts_->workers->request_stop();
  if (commands::application_handler() == parts_->commands.get()) commands::set_application_handler(nullptr);
  if (app_state_ != nullptr) disconnect(&app_state_->main_window_slot(), nullptr, this, nullptr);
  if (Root::instance() == parts_->root.get()) Root::set_instance(nullptr);
}

WindowViews* Running::views() { return app_state_ ? WindowViews::of(app_state_->main_window()) : nullptr; }

tray::Ticker* Running::ticker() { return parts_ ? parts_->ticker.get() : nullptr; }

void Running::open_main_window() { app_state_->main_window_slot().open_main_window(); }

// Only the window open now floats: one opened later has the normal level.
void Running::keep_on_top() {
  if (QQuickWindow* window = app_state_->main_window()) window->setFlag(Qt::WindowStaysOnTopHint, true);
}

void Running::close_main_window() {
  if (QQuickWindow* window = app_state_->main_window()) window->close();
}

void Running::main_window_slot_changed() {
  QQuickWindow* now = app_state_->main_window();
  QQuickWindow* before = shown_.data();
  shown_ = now;
  // Only the emptying of a shown window is its close. Its views go with it,
  // once it has returned from the close.
  if (now != nullptr || before == nullptr) return;
  before->deleteLater();
  store_->main_window_closed();
}

void Running::stop_workers() {
  if (!parts_) return;
  parts_->workers->request_stop();
  // Windows and the Store go first: the Store holds the query jobs' only
  // sender, whose end closes "ui-queries". Windows go as they would from
  // the event loop, with the engine still there.
  for (QQuickWindow* window : app_state_->findChildren<QQuickWindow*>(Qt::FindDirectChildrenOnly)) {
    window->hide();
    window->deleteLater();
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  if (commands::application_handler() == parts_->commands.get()) commands::set_application_handler(nullptr);
  parts_->ticker.reset();
  parts_->tray_back_end.reset();
  parts_->commands.reset();
  parts_->host.reset();
  parts_->app_state.reset();
  app_state_ = nullptr;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  parts_->ai.reset();
  parts_->store.reset();
  store_ = nullptr;
  if (parts_->scan_wake) parts_->scan_wake->send(Wake{});
  if (parts_->quota_wake) parts_->quota_wake->send(Wake{});
  parts_->workers->wait();
}

}  // namespace lumivore::shell
