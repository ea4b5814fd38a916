/*
 * Draws a still picture of the tray's menu and tooltip from a data directory's settings and index.
 * settings_in and status_in read what is there and fall back to defaults. FixedBackEnd feeds that
 * status to a real Ticker, NoHost ignores the Ticker's commands, and one tick fills the menu and
 * the tooltip. Both are styled with a palette made from the theme, grabbed, and laid side by side
 * on the canvas colour with a border round the tip.
 */
#include "testing/tray_picture.h"

#include <QLabel>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "app_state/application_commands.h"
#include "format/clock.h"
#include "index/reader.h"
#include "model/settings.h"
#include "quota/claude.h"
#include "theme/theme.h"
#include "tray/ticker.h"
#include "tray/tray_sprite.h"

namespace lumivore::testing {
namespace {

namespace fs = std::filesystem;
using lumivore_core::settings::Settings;

// A missing or unreadable settings.json gives default Settings; otherwise the whole file is
// parsed.
Settings settings_in(const fs::path& data_dir) {
  std::ifstream in(data_dir / "settings.json", std::ios::binary);
  if (!in) return Settings{};
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return Settings::parse(bytes.str());
}

// Returns an empty status when the index is absent, cannot be opened or the load fails, so the
// picture still renders with nothing in it.
store::TrayStatus status_in(const fs::path& data_dir, const Settings& settings, std::int64_t now_ms) {
  std::error_code ec;
  if (!fs::exists(data_dir / "index.db", ec)) return {};
  auto db = lumivore_core::index::Reader::open(data_dir / "index.db");
  if (!db) return {};
  store::QuotaSnapshot snapshot;
  snapshot.reads_claude = settings.reads_quota(lumivore_core::model::Agent::Claude);
  // Keeps only Claude readings whose week timestamp falls within kSnapshotClaudeMs before now_ms;
  // older ones are dropped.
  for (auto& reading : lumivore_core::quota::claude::load()) {
    if (reading.week.ts >= now_ms - store::kSnapshotClaudeMs) snapshot.claude.push_back(std::move(reading));
  }
  auto status = store::load_tray_status(*db, store::kTrayStatusWindowMs, snapshot, now_ms);
  return status ? std::move(status).value() : store::TrayStatus{};
}

// Answers every request at once with the one status.
class FixedBackEnd : public tray::TickerBackEnd {
 public:
  // Its generation is always 0, and each request is answered at once, on the caller's stack, with
  // a copy of the stored status.
  FixedBackEnd(Settings settings, store::TrayStatus status)
      : settings_(std::move(settings)), status_(std::move(status)) {}
  std::uint64_t seen_generation() const override { return 0; }
  Settings settings() const override { return settings_; }
  void request_status(QObject*, Reply reply) override { reply(lumivore_core::Result<store::TrayStatus>(status_)); }

 private:
  Settings settings_;
  store::TrayStatus status_;
};

// Every application command from the menu is a no-op, since nothing here may quit or open windows.
class NoHost : public app_state::ApplicationHost {
 public:
  void quit() override {}
  void hide_application() override {}
  void show_about() override {}
  void open_main_window() override {}
};

// Backgrounds take the raised surface, text roles the text colour (muted when disabled), bevel
// roles the border, and selection the accent background.
QPalette palette_of(const theme::Theme& theme) {
  QPalette palette;
  const QColor raised = theme.bg_raised();
  const QColor text = theme.text();
  const QColor muted = theme.text_muted();
  for (const auto role : {QPalette::Window, QPalette::Base, QPalette::Button, QPalette::ToolTipBase}) {
    palette.setColor(role, raised);
  }
  for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText}) {
    // The Disabled group is set after All, so disabled entries keep the muted colour instead of
    // being overwritten.
    palette.setColor(QPalette::All, role, text);
    palette.setColor(QPalette::Disabled, role, muted);
  }
  for (const auto role : {QPalette::Light, QPalette::Midlight, QPalette::Mid, QPalette::Dark, QPalette::Shadow}) {
    palette.setColor(role, theme.border());
  }
  palette.setColor(QPalette::Highlight, theme.accent_bg());
  palette.setColor(QPalette::HighlightedText, text);
  return palette;
}

}  // namespace

lumivore_core::Result<QImage> render_tray_picture(const fs::path& data_dir, bool dark) {
  const theme::Theme& theme = theme::Theme::instance();
  // The theme is global and installed by the caller; a mismatched mode fails here instead of
  // drawing one mode's colours under the other's name.
  if (theme.dark() != dark) return lumivore_core::fail("tray picture: the theme is not in the asked mode");
  auto icons = tray::embedded_tray_icons();
  if (!icons) return lumivore_core::fail(std::move(icons).error().context("tray picture"));
  const Settings settings = settings_in(data_dir);
  FixedBackEnd back_end(settings, status_in(data_dir, settings, ui::now_ms()));
  NoHost host;
  app_state::NavigationRequests requests;
  tray::Ticker ticker(back_end, requests, host, std::move(icons).value(),
                      tray::TickerLooks{[dark] { return dark; }, [] { return true; }});
  // A single tick is enough because FixedBackEnd replies synchronously, so the menu and the
  // tooltip are filled when it returns.
  ticker.tick();

  const QPalette palette = palette_of(theme);
  QMenu& menu = ticker.menu();
  menu.setPalette(palette);
  // Polished before sizing, so adjustSize measures the menu with its style applied and the grab is
  // not cut short.
  menu.ensurePolished();
  menu.adjustSize();
  QLabel tip(QString::fromStdString(ticker.tooltip()));
  // Plain text, so a tooltip containing markup characters is shown as written.
  tip.setTextFormat(Qt::PlainText);
  tip.setPalette(palette);
  tip.setAutoFillBackground(true);
  tip.setBackgroundRole(QPalette::ToolTipBase);
  tip.setForegroundRole(QPalette::ToolTipText);
  tip.setMargin(6);
  tip.adjustSize();

  // The menu and tip sit one margin from the edges and from each other. For example, a 200x120
  // menu and a 150x40 tip give 24*3+200+150 = 422 by 24*2+120 = 168.
  constexpr int kMargin = 24;
  const QPixmap menu_shot = menu.grab();
  const QPixmap tip_shot = tip.grab();
  QImage picture(kMargin * 3 + menu_shot.width() + tip_shot.width(),
                 kMargin * 2 + std::max(menu_shot.height(), tip_shot.height()), QImage::Format_ARGB32);
  picture.fill(theme.bg_canvas());
  QPainter painter(&picture);
  painter.drawPixmap(kMargin, kMargin, menu_shot);
  const QPoint tip_at(kMargin * 2 + menu_shot.width(), kMargin);
  painter.drawPixmap(tip_at, tip_shot);
  painter.setPen(theme.border());
  // The rectangle is shrunk by one pixel on the right and bottom so the outline falls on the tip's
  // own last row and column.
  painter.drawRect(QRect(tip_at, tip_shot.size()).adjusted(0, 0, -1, -1));
  painter.end();
  return picture;
}

}  // namespace lumivore::testing
