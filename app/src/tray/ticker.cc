/*
 * Drives the tray status item from a periodic tick. Each tick decides whether the sprite swims,
 * rereads the theme's dark flag every kLookEvery ticks, and asks the back end for a status only
 * when status_requests_ reports one is due. The reply comes back through apply_status. That method
 * reports success or failure to status_requests_, then rebuilds the title line, the tooltip and
 * the session items, each only when its text differs from what is already shown. The menu and the
 * requests work with no icon attached; the animation exists only after attach_icon gets one.
 */
#include "tray/ticker.h"

#include <QMetaObject>

#include <utility>

#include "app_state/perf.h"
#include "base/timefmt.h"
#include "format/clock.h"
#include "store/store.h"
#include "theme/theme.h"
#include "tray/status_actions.h"

namespace lumivore::tray {

namespace {

// Passes the byte count explicitly, so the string is decoded as UTF-8 without relying on a
// terminating null.
QString text_of(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

std::uint64_t StoreBackEnd::seen_generation() const { return store_.seen_generation(); }

lumivore_core::settings::Settings StoreBackEnd::settings() const { return store_.settings(); }

void StoreBackEnd::request_status(QObject* receiver, Reply reply) { store_.tray_status(receiver, std::move(reply)); }

// Each call rereads the Theme singleton, so a theme change is seen at the next look rather than
// frozen at construction.
TickerLooks theme_looks() {
  return {[] { return theme::Theme::instance().dark(); }, [] { return theme::Theme::instance().reduce_motion(); }};
}

// Falls back to minute 0 when local_time yields nothing, so status_requests_ still gets a usable
// minute.
int local_minute(std::int64_t ms) {
  const auto local = lumivore_core::timefmt::local_time(ms);
  return local ? local->minute : 0;
}

Ticker::Ticker(TickerBackEnd& back_end, app_state::NavigationRequests& requests, app_state::ApplicationHost& host,
               TrayIconSets icons, TickerLooks looks)
    : back_end_(back_end),
      requests_(requests),
      host_(host),
      icons_(std::move(icons)),
      looks_(std::move(looks)),
      menu_(std::make_unique<QMenu>()),
      tooltip_(tray::tooltip(kTitleWaiting, kTooltipWaiting)) {
  // Linux trays show no title next to the icon: it is the menu's first,
  // disabled line instead.
  title_item_ = shell::add_status_action(*menu_, text_of(title_), false);
  // The open item is the anchor before which show_lines inserts the session header, items and
  // closing separator.
  open_ = shell::add_status_action(*menu_, QString::fromUtf8(kOpenText), true);
  menu_->addSeparator();
  QAction* quit = shell::add_status_action(*menu_, QString::fromUtf8(kQuitText), true);
  connect(open_, &QAction::triggered, this, &Ticker::open_window);
  connect(quit, &QAction::triggered, this, [this] { host_.quit(); });
  // Nothing ticks until start() runs the timer.
  connect(&ticks_timer_, &QTimer::timeout, this, &Ticker::tick);
  frames_.setInterval(kFrameInterval);
  connect(&frames_, &QTimer::timeout, this, &Ticker::frame);
}

// The menu goes before the tray icon that shows it.
Ticker::~Ticker() { icon_.reset(); }

void Ticker::attach_icon(std::unique_ptr<TrayIcon> icon) {
  icon_ = std::move(icon);
  // The old animation is dropped first, because its show hook writes through icon_, which was just
  // replaced.
  animation_.reset();
  if (!icon_) return;
  const bool dark = looks_.dark();
  icon_->set_icon(icons_.icon(dark, 0));
  icon_->set_tooltip(text_of(tooltip_));
  // The animation gets hooks, not the icon: show draws a frame through icon_, and run_timer starts
  // or stops frames_, whose timeout calls frame().
  animation_.emplace(icons_.size(),
                     AnimationHooks{[] { return ui::steady_now(); },
                                    [this](bool white, std::size_t frame) { icon_->set_icon(icons_.icon(white, frame)); },
                                    [this](bool running) {
                                      if (running) {
                                        frames_.start();
                                      } else {
                                        frames_.stop();
                                      }
                                    }});
  // On a fresh animation this acts only when dark is true, restarting at white frame 0; a light
  // theme keeps the frame 0 icon already set.
  animation_->set_dark(dark);
}

void Ticker::start(std::chrono::milliseconds interval) { ticks_timer_.start(interval); }

void Ticker::open_window() {
  // Queued, so the window opens only after the trigger handling returns and the event loop runs.
  QMetaObject::invokeMethod(this, [this] { host_.open_main_window(); }, Qt::QueuedConnection);
}

void Ticker::frame() {
  if (animation_) animation_->on_frame();
}

void Ticker::tick() {
  const std::int64_t now = ui::now_ms();
  // Combines the performance switch, reduced motion and the latest activity time stored by the
  // previous reply.
  const bool swim = swim_decision(perf::swim_mode(), looks_.reduce_motion(), now, latest_activity_);
  ++ticks_;
  if (animation_) {
    // A tray's background is unknown: the icons follow the theme.
    if (ticks_ % kLookEvery == 0) animation_->set_dark(looks_.dark());
    // Called every tick with the last reply's speed; the animation acts only on a flip or on a new
    // quantised speed.
    animation_->set_swimming(swim, speed_);
  }
  const auto request = status_requests_.next(back_end_.seen_generation(), local_minute(now));
  // With no request due the tick ends here, leaving the tooltip and menu untouched.
  if (!request) return;
  // Settings are read now and captured by value, so the reply is formatted with the settings
  // current at the time of asking.
  back_end_.request_status(this, [this, request = *request, settings = back_end_.settings()](auto reply) {
    apply_status(request, settings, std::move(reply));
  });
}

void Ticker::apply_status(const StatusRequest& request, const lumivore_core::settings::Settings& settings,
                          std::optional<lumivore_core::Result<store::TrayStatus>> reply) {
  const bool ok = reply && reply->has_value();
  // Reported before the early return, so a cancelled or failed reply frees the slot and a later
  // tick asks again.
  status_requests_.replied(request, ok);
  if (!ok) return;
  const store::TrayStatus& status = **reply;
  const std::int64_t now = ui::now_ms();
  latest_activity_ = latest_activity(status.rows, now);
  speed_ = swim_speed(status.recent_tokens);
  show_title(title_line(title_tokens(settings, status), menubar_quota_pills(settings.quota, status)));
  show_tooltip(tray::tooltip(title_, tooltip_body(status, now)));
  show_lines(status.rows, now);
}

void Ticker::show_title(std::string title) {
  if (title == title_) return;
  title_ = std::move(title);
  // A new title re-fits the icon, as the eighth tick does.
  if (animation_) animation_->set_dark(looks_.dark());
  if (title_.empty()) {
    // Deleting a QAction removes it from the menu it was added to.
    delete title_item_;
    title_item_ = nullptr;
  } else if (title_item_ != nullptr) {
    title_item_->setText(text_of(title_));
  } else {
    const QList<QAction*> actions = menu_->actions();
    // value(0) is null for an empty list, which makes the insert append; otherwise the title goes
    // back to the top.
    title_item_ = shell::insert_status_action(*menu_, actions.value(0), text_of(title_), false);
  }
}

void Ticker::show_tooltip(std::string text) {
  if (text == tooltip_) return;
  tooltip_ = std::move(text);
  if (icon_) icon_->set_tooltip(text_of(tooltip_));
}

void Ticker::clear_lines() {
  for (QAction* item : line_items_) delete item;
  line_items_.clear();
  delete header_;
  delete lines_end_;
  header_ = nullptr;
  lines_end_ = nullptr;
}

void Ticker::show_lines(const std::vector<dashboard::LiveRow>& rows, std::int64_t now_ms) {
  auto lines = tray_running_session_lines(rows, now_ms);
  // Equal lines return before clearing, so identical replies keep the same QAction objects.
  if (lines == lines_) return;
  clear_lines();
  lines_ = std::move(lines);
  if (lines_.empty()) return;
  // Each insert before open_ lands after the previous one, so the header, the items and the
  // separator keep their order above the open item.
  header_ = shell::insert_status_action(*menu_, open_, text_of(session_header(rows, now_ms)), false);
  for (const SessionLine& line : lines_) {
    QAction* item = shell::insert_status_action(*menu_, open_, text_of(line.text), true);
    connect(item, &QAction::triggered, this, [this, key = line.session_key] {
      requests_.request_session(key);
      open_window();
    });
    line_items_.push_back(item);
  }
  lines_end_ = new QAction(menu_.get());
  lines_end_->setSeparator(true);
  menu_->insertAction(open_, lines_end_);
}

}  // namespace lumivore::tray
