// The status item: its menu, its tooltip and its swimming icon, driven by
// a 250 ms tick on the UI thread. The figures come from the Store's status
// job, asked at once, then at each new local minute or seen generation,
// never two at a time; the tick itself touches no database and, when
// nothing changed, neither the tooltip nor the menu.
#pragma once

#include <QMenu>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app_state/application_commands.h"
#include "app_state/navigation_requests.h"
#include "base/error.h"
#include "model/settings.h"
#include "store/tray_status.h"
#include "tray/tray_animation.h"
#include "tray/tray_icon.h"
#include "tray/tray_requests.h"
#include "tray/tray_sprite.h"
#include "tray/tray_texts.h"

namespace lumivore::store {
class Store;
}

namespace lumivore::tray {

inline constexpr std::chrono::milliseconds kTickInterval{250};
// The theme's dark flag is looked at every this many ticks.
inline constexpr std::uint32_t kLookEvery = 8;

inline constexpr char kOpenText[] = "打开 Lumivore";
inline constexpr char kQuitText[] = "退出";

// What the ticker reads of the Store and asks of its query thread.
class TickerBackEnd {
 public:
  using Reply = std::function<void(std::optional<lumivore_core::Result<store::TrayStatus>>)>;
  virtual ~TickerBackEnd() = default;
  virtual std::uint64_t seen_generation() const = 0;
  virtual lumivore_core::settings::Settings settings() const = 0;
  // `reply` never runs once `receiver` is gone.
  virtual void request_status(QObject* receiver, Reply reply) = 0;
};

class StoreBackEnd : public TickerBackEnd {
 public:
  explicit StoreBackEnd(store::Store& store) : store_(store) {}
  std::uint64_t seen_generation() const override;
  lumivore_core::settings::Settings settings() const override;
  void request_status(QObject* receiver, Reply reply) override;

 private:
  store::Store& store_;
};

// The theme's two flags the ticker follows.
struct TickerLooks {
  std::function<bool()> dark;
  std::function<bool()> reduce_motion;
};
TickerLooks theme_looks();

// The minute of the hour of the local time at `ms`.
int local_minute(std::int64_t ms);

class Ticker : public QObject {
  Q_OBJECT

 public:
  // All three references must outlive the ticker. Times are the
  // application clock's (`ui::now_ms`, `ui::steady_now`).
  Ticker(TickerBackEnd& back_end, app_state::NavigationRequests& requests, app_state::ApplicationHost& host,
         TrayIconSets icons, TickerLooks looks);
  ~Ticker() override;

  // Shows through `icon` from now on: frame 0, the tooltip, the animation.
  // Without one the ticker runs its menu and requests alone.
  void attach_icon(std::unique_ptr<TrayIcon> icon);
  // Starts the tick timer.
  void start(std::chrono::milliseconds interval = kTickInterval);

  void tick();
  // The frame timer's step.
  void frame();

  QMenu& menu() { return *menu_; }
  // Queues the opening or raising of the main window.
  void open_window();

  double speed() const { return speed_; }
  bool swimming() const { return animation_ && animation_->swimming(); }
  bool frame_timer_running() const { return frames_.isActive(); }
  const std::string& title() const { return title_; }
  const std::string& tooltip() const { return tooltip_; }
  std::uint32_t ticks() const { return ticks_; }

 private:
  void apply_status(const StatusRequest& request, const lumivore_core::settings::Settings& settings,
                    std::optional<lumivore_core::Result<store::TrayStatus>> reply);
  void show_title(std::string title);
  void show_tooltip(std::string text);
  void show_lines(const std::vector<dashboard::LiveRow>& rows, std::int64_t now_ms);
  void clear_lines();

  TickerBackEnd& back_end_;
  app_state::NavigationRequests& requests_;
  app_state::ApplicationHost& host_;
  TrayIconSets icons_;
  TickerLooks looks_;
  std::unique_ptr<QMenu> menu_;
  QAction* open_ = nullptr;
  QAction* title_item_ = nullptr;  // none while the title is empty
  QAction* header_ = nullptr;
  QAction* lines_end_ = nullptr;  // the separator after the session items
  std::vector<QAction*> line_items_;
  std::vector<SessionLine> lines_;
  std::unique_ptr<TrayIcon> icon_;
  std::optional<TrayAnimation> animation_;
  QTimer ticks_timer_;
  QTimer frames_;
  StatusRequests status_requests_;
  std::string title_ = kTitleWaiting;
  std::string tooltip_;
  double speed_ = 1.0;
  std::int64_t latest_activity_ = 0;
  std::uint32_t ticks_ = 0;
};

}  // namespace lumivore::tray
