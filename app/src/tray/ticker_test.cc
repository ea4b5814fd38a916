/*
 * Tests Ticker with fakes. FakeBackEnd stores each reply callback so a test can answer it later,
 * FakeIcon records every icon and tooltip that is set, and the pinned application clock makes
 * minutes and frames deterministic. Harness builds a ticker with 27 numbered frames, attaches a
 * fake icon and sets the swim switch to Auto, so each test starts from the waiting title and frame
 * 0. tick_with is the usual step: one tick that must ask, answered at once. A second tick_with
 * therefore needs a new generation or minute first.
 */
#include "tray/ticker.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <string>
#include <utility>
#include <vector>

#include "app_state/perf.h"
#include "format/clock.h"

namespace lumivore::tray {
namespace {

using namespace std::chrono_literals;
using lumivore_core::model::Agent;
using lumivore_core::settings::QuotaSource;
using lumivore_core::settings::Settings;
using store::QuotaState;
using store::TrayStatus;

// 2026-05-11 11:49:00 UTC; the test program runs in UTC.
constexpr std::int64_t kStart = 1'778'500'140'000;

struct FakeBackEnd : TickerBackEnd {
  std::uint64_t generation = 0;
  Settings current;
  std::vector<Reply> replies;  // one per request, in order

  std::uint64_t seen_generation() const override { return generation; }
  Settings settings() const override { return current; }
  void request_status(QObject*, Reply reply) override { replies.push_back(std::move(reply)); }
  // Answers the most recent request with a successful result, so at least one request must have
  // been made before it is called.
  void answer(TrayStatus status) { replies.back()(lumivore_core::Result<TrayStatus>(std::move(status))); }
};

struct FakeHost : app_state::ApplicationHost {
  int quits = 0;
  int opens = 0;
  void quit() override { ++quits; }
  void hide_application() override {}
  void show_about() override {}
  void open_main_window() override { ++opens; }
};

struct FakeIcon : TrayIcon {
  std::vector<QImage> icons;
  std::vector<QString> tooltips;
  // Rendering each icon at 2×2 keeps the first pixel readable by which().
  void set_icon(const QIcon& icon) override { icons.push_back(icon.pixmap(2, 2).toImage()); }
  void set_tooltip(const QString& text) override { tooltips.push_back(text); }
};

// Two-pixel frames whose first pixel's alpha numbers them.
TrayIconSets numbered_icons(std::size_t count) {
  std::vector<assets::SpriteFrame> frames;
  for (std::size_t i = 0; i < count; ++i) {
    assets::SpriteFrame frame{2, std::vector<std::uint8_t>(16, 0)};
    // Alpha i + 1 rather than i keeps frame 0 from being fully transparent; which() subtracts the
    // 1 back.
    frame.rgba[3] = static_cast<std::uint8_t>(i + 1);
    frames.push_back(std::move(frame));
  }
  return std::move(tray_icon_sets(frames)).value();
}

// (white, frame) of an icon made by `numbered_icons`.
std::pair<bool, int> which(const QImage& icon) {
  const QColor px = icon.pixelColor(0, 0);
  // The red channel tells the two sets apart, and alpha minus one recovers the frame index set by
  // numbered_icons.
  return {px.red() == 255, px.alpha() - 1};
}

dashboard::LiveRow row(std::string label, std::int64_t ago_ms, Agent agent = Agent::Claude) {
  // The session key is the label prefixed with "key:", and last_active lies ago_ms before the
  // pinned start.
  return {.label = label, .session_key = "key:" + label, .last_active = kStart - ago_ms, .agent = agent};
}

struct Harness {
  ui::PinnedClock clock{kStart};
  FakeBackEnd back_end;
  FakeHost host;
  app_state::NavigationRequests requests;
  bool dark = false;
  bool reduce_motion = false;
  Ticker ticker{back_end, requests, host, numbered_icons(27),
                TickerLooks{[this] { return dark; }, [this] { return reduce_motion; }}};
  FakeIcon* icon = nullptr;

  Harness() {
    // Set here and reset in the destructor, so one test's swim mode does not carry into the next.
    perf::set_swim(perf::Swim::Auto);
    back_end.current.menubar_tokens = false;
    back_end.current.quota.clear();
    auto made = std::make_unique<FakeIcon>();
    icon = made.get();
    ticker.attach_icon(std::move(made));
  }
  ~Harness() { perf::reset_swim_for_tests(); }

  // One tick, answered with `status`.
  void tick_with(TrayStatus status) {
    const auto asked = back_end.replies.size();
    ticker.tick();
    // A failure here returns only from this helper, and it keeps answer from running when no new
    // request was made.
    ASSERT_EQ(back_end.replies.size(), asked + 1);
    back_end.answer(std::move(status));
  }

  QStringList texts() {
    QStringList out;
    for (const QAction* action : ticker.menu().actions()) out << (action->isSeparator() ? "-" : action->text());
    return out;
  }
  QAction* item(const QString& text) {
    for (QAction* action : ticker.menu().actions()) {
      if (action->text() == text) return action;
    }
    return nullptr;
  }
};

TEST(Ticker, StartsWaitingWithFrameZeroAndNoUpdateItem) {
  Harness h;
  // Before any reply, the disabled title item holds the waiting title above the open item, a
  // separator and quit.
  EXPECT_EQ(h.texts(), (QStringList{"…", "打开 Lumivore", "-", "退出"}));
  EXPECT_FALSE(h.item("…")->isEnabled());
  EXPECT_EQ(h.ticker.tooltip(), "…\n今日 token 消耗");
  ASSERT_FALSE(h.icon->icons.empty());
  EXPECT_EQ(which(h.icon->icons.back()), std::make_pair(false, 0));
  // Exactly one tooltip has been set so far, the one from attach_icon.
  ASSERT_EQ(h.icon->tooltips.size(), 1u);
  EXPECT_EQ(h.icon->tooltips.back(), "…\n今日 token 消耗");
}

TEST(Ticker, AsksAtOnceThenAtANewMinuteOrGenerationNeverTwiceAtATime) {
  Harness h;
  h.ticker.tick();
  ASSERT_EQ(h.back_end.replies.size(), 1u);  // the first tick asks
  h.ticker.tick();
  EXPECT_EQ(h.back_end.replies.size(), 1u);  // one outstanding
  h.back_end.replies.back()(std::nullopt);   // cancelled
  h.ticker.tick();
  ASSERT_EQ(h.back_end.replies.size(), 2u);  // asks again
  h.back_end.replies.back()(lumivore_core::Result<TrayStatus>(lumivore_core::fail("busy")));
  h.ticker.tick();
  ASSERT_EQ(h.back_end.replies.size(), 3u);  // a failure too
  h.back_end.answer({});
  h.ticker.tick();
  EXPECT_EQ(h.back_end.replies.size(), 3u);  // nothing changed
  h.back_end.generation = 7;
  h.ticker.tick();
  ASSERT_EQ(h.back_end.replies.size(), 4u);
  h.back_end.answer({});
  ui::advance_clock(59s);  // 11:49:59
  h.ticker.tick();
  // 59 s on, the local minute is unchanged, so no ask; one more second reaches a new minute.
  EXPECT_EQ(h.back_end.replies.size(), 4u);
  ui::advance_clock(1s);  // 11:50:00
  h.ticker.tick();
  EXPECT_EQ(h.back_end.replies.size(), 5u);
}

TEST(Ticker, SwimsByTheSwitchReducedMotionAndRecentActivity) {
  struct Case {
    perf::Swim mode;
    bool reduce_motion;
    std::int64_t ago_ms;
    bool swims;
  };
  // Ages of 89 000 and 90 000 ms fall on either side of the activity window Auto uses; Never and
  // Always ignore both reduced motion and activity.
  const Case cases[] = {
      {perf::Swim::Never, false, 89'000, false}, {perf::Swim::Never, true, 90'000, false},
      {perf::Swim::Always, false, 90'000, true}, {perf::Swim::Always, true, 89'000, true},
      {perf::Swim::Auto, false, 89'000, true},   {perf::Swim::Auto, false, 90'000, false},
      {perf::Swim::Auto, true, 89'000, false},   {perf::Swim::Auto, true, 90'000, false},
  };
  for (const Case& c : cases) {
    Harness h;
    h.reduce_motion = c.reduce_motion;
    TrayStatus status;
    status.rows = {row("web", c.ago_ms)};
    // The first tick records the row's activity; the switch is set afterwards, and the second
    // tick, which asks nothing, applies it.
    h.tick_with(status);
    perf::set_swim(c.mode);
    h.ticker.tick();
    EXPECT_EQ(h.ticker.swimming(), c.swims) << static_cast<int>(c.mode) << c.reduce_motion << c.ago_ms;
    EXPECT_EQ(h.ticker.frame_timer_running(), c.swims);
  }
}

TEST(Ticker, SpeedFollowsTheRecentTokens) {
  // 3 million recent tokens give the base speed 1.0, and 18 million or more cap at 3.0; 9 million
  // lands strictly between.
  const std::pair<std::int64_t, double> cases[] = {{3'000'000, 1.0}, {18'000'000, 3.0}, {30'000'000, 3.0}};
  for (const auto& [recent, speed] : cases) {
    Harness h;
    TrayStatus status;
    status.recent_tokens = recent;
    h.tick_with(status);
    EXPECT_DOUBLE_EQ(h.ticker.speed(), speed) << recent;
  }
  Harness h;
  TrayStatus status;
  status.recent_tokens = 9'000'000;
  h.tick_with(status);
  EXPECT_GT(h.ticker.speed(), 1.0);
  EXPECT_LT(h.ticker.speed(), 3.0);
}

TEST(Ticker, TooltipAndSessionItems) {
  Harness h;
  TrayStatus status;
  status.today_tokens = 12'345;
  status.today_cost = 12.5;
  h.tick_with(status);
  // With no rows and tokens off, the title is empty, so the tooltip is the body alone and the menu
  // has no title item.
  EXPECT_EQ(h.ticker.tooltip(), "今日 token 1.23 万 · API 等价 $12.50\n最近 30 分钟没有 agent 在工作");
  EXPECT_EQ(h.icon->tooltips.back().toStdString(), h.ticker.tooltip());
  EXPECT_EQ(h.texts(), (QStringList{"打开 Lumivore", "-", "退出"}));  // no title, no sessions

  status.rows = {row("web", 100'000), row("cli", 180'000, Agent::Codex)};
  // A new generation is what lets the second tick_with ask at all.
  h.back_end.generation = 1;
  h.tick_with(status);
  EXPECT_EQ(h.ticker.tooltip(),
            "今日 token 1.23 万 · API 等价 $12.50\n● Claude · web  运行中\n○ Codex · cli  已停止 3 分钟前");
  EXPECT_EQ(h.texts(), (QStringList{"最近 30 分钟 · 1 个运行中", "● Claude · web", "○ Codex · cli（已停止）", "-",
                                    "打开 Lumivore", "-", "退出"}));
  EXPECT_FALSE(h.item("最近 30 分钟 · 1 个运行中")->isEnabled());
  EXPECT_TRUE(h.item("● Claude · web")->isEnabled());
}

TEST(Ticker, FifteenRowsGiveTwelveItemsUnderAHeaderCountingAll) {
  Harness h;
  TrayStatus status;
  for (int i = 0; i < 15; ++i) status.rows.push_back(row("p" + std::to_string(i), 1'000));
  h.tick_with(status);
  const QStringList texts = h.texts();
  // All 15 rows count in the header but only 12 items are listed, so index 13 is the separator
  // after the header and 12 items.
  EXPECT_EQ(texts.value(0), "最近 30 分钟 · 15 个运行中");
  EXPECT_EQ(texts.filter("● Claude · p").size(), 12);
  EXPECT_EQ(texts.value(13), "-");
}

TEST(Ticker, EqualLinesLeaveTheMenuAlone) {
  Harness h;
  TrayStatus status;
  status.rows = {row("web", 1'000)};
  h.tick_with(status);
  const QList<QAction*> before = h.ticker.menu().actions();
  const auto tooltips = h.icon->tooltips.size();
  status.today_tokens = 0;  // the same figures again, asked at a new generation
  h.back_end.generation = 1;
  h.tick_with(status);
  // Same lines and the same tooltip text mean no QAction is replaced and no tooltip is set again.
  EXPECT_EQ(h.ticker.menu().actions(), before);
  EXPECT_EQ(h.icon->tooltips.size(), tooltips);
  // A tick that asks nothing touches nothing either.
  h.ticker.tick();
  EXPECT_EQ(h.ticker.menu().actions(), before);
  EXPECT_EQ(h.icon->tooltips.size(), tooltips);
}

TEST(Ticker, TitleLineIsTheFirstMenuItemAndTooltipLine) {
  Harness h;
  h.back_end.current.menubar_tokens = true;
  // Grok's None state gives it no pill in the title, while the Stale Codex figure still shows.
  h.back_end.current.quota = {{"grok", true, true}, {"claude", true, true}, {"codex", true, true}};
  TrayStatus status;
  status.today_tokens = 12'345;
  status.claude = {19.6, QuotaState::Current};
  status.codex = {12.5, QuotaState::Stale};
  status.grok = {50, QuotaState::None};
  status.rows = {row("web", 1'000)};
  h.tick_with(status);
  EXPECT_EQ(h.ticker.title(), "1.23万  Claude 20%  Codex 12%");
  EXPECT_EQ(h.texts().value(0), "1.23万  Claude 20%  Codex 12%");
  // The title item stays disabled and sits above the session header.
  EXPECT_FALSE(h.ticker.menu().actions().value(0)->isEnabled());
  EXPECT_EQ(h.texts().value(1), "最近 30 分钟 · 1 个运行中");
  EXPECT_TRUE(h.ticker.tooltip().starts_with("1.23万  Claude 20%  Codex 12%\n今日 token 1.23 万")) << h.ticker.tooltip();

  // Tokens off: the pills alone, with no leading gap.
  h.back_end.current.menubar_tokens = false;
  h.back_end.generation = 1;
  h.tick_with(status);
  EXPECT_EQ(h.texts().value(0), "Claude 20%  Codex 12%");

  // Nothing left to show: the item goes.
  h.back_end.current.quota.clear();
  h.back_end.generation = 2;
  h.tick_with(status);
  EXPECT_EQ(h.texts().value(0), "最近 30 分钟 · 1 个运行中");
  EXPECT_TRUE(h.ticker.tooltip().starts_with("今日 token")) << h.ticker.tooltip();
}

TEST(Ticker, MenuActionsReachTheirCommands) {
  Harness h;
  TrayStatus status;
  status.rows = {row("web", 1'000)};
  h.tick_with(status);

  h.item("打开 Lumivore")->trigger();
  // open_window queues the call, so nothing opens until events are processed.
  EXPECT_EQ(h.host.opens, 0);  // queued
  QCoreApplication::processEvents();
  EXPECT_EQ(h.host.opens, 1);
  EXPECT_FALSE(h.requests.pending_session().has_value());

  h.item("● Claude · web")->trigger();
  // A session item records its key at once, then opens the window through the same queued path.
  EXPECT_EQ(h.requests.pending_session(), "key:web");
  QCoreApplication::processEvents();
  EXPECT_EQ(h.host.opens, 2);

  h.item("退出")->trigger();
  // Quit reaches the host directly, with no queuing.
  EXPECT_EQ(h.host.quits, 1);
}

TEST(Ticker, TheThemeIsLookedAtEveryEighthTick) {
  Harness h;
  h.dark = true;
  // dark changed before the first tick, but only the eighth tick (ticks_ % 8 == 0) reads it, so no
  // icon is set until then.
  for (int i = 1; i < 8; ++i) h.ticker.tick();
  EXPECT_EQ(h.icon->icons.size(), 1u);  // still: no icon since the first
  h.ticker.tick();
  ASSERT_EQ(h.icon->icons.size(), 2u);
  EXPECT_EQ(which(h.icon->icons.back()), std::make_pair(true, 0));
}

TEST(Ticker, ADarkSwitchWhileSwimmingRestartsAtWhiteFrameZero) {
  Harness h;
  perf::set_swim(perf::Swim::Always);
  h.ticker.tick();
  for (int i = 0; i < 4; ++i) {
    ui::advance_clock(kFrameInterval);
    // At speed 1 each frame call advances the phase by 2.5 frames, so after four calls the shown
    // frame is no longer 0.
    h.ticker.frame();
  }
  ASSERT_NE(which(h.icon->icons.back()).second, 0);
  h.dark = true;
  // Ticks 2 to 8 include the eighth, which restarts at white frame 0 while the swim goes on.
  for (int i = 2; i <= 8; ++i) h.ticker.tick();
  EXPECT_EQ(which(h.icon->icons.back()), std::make_pair(true, 0));
  EXPECT_TRUE(h.ticker.swimming());
}

TEST(Ticker, ASecondAtSpeedThreeSetsAtMostEightIconsAndStillNone) {
  Harness h;
  TrayStatus status;
  status.recent_tokens = 18'000'000;
  // The reply sets speed 3, but Auto with no rows keeps the sprite still.
  h.tick_with(status);
  // Still: frames ask nothing.
  const auto still = h.icon->icons.size();
  for (int i = 0; i < 8; ++i) {
    ui::advance_clock(kFrameInterval);
    h.ticker.frame();
  }
  EXPECT_EQ(h.icon->icons.size(), still);

  perf::set_swim(perf::Swim::Always);
  h.ticker.tick();
  const auto started = h.icon->icons.size();
  for (int i = 0; i < 8; ++i) {
    ui::advance_clock(kFrameInterval);
    h.ticker.frame();
  }
  EXPECT_LE(h.icon->icons.size() - started, 8u);
  EXPECT_GE(h.icon->icons.size() - started, 7u);
  // At speed 3, one second of frame calls moves the phase 60 frames, hence 60 mod 27.
  EXPECT_EQ(which(h.icon->icons.back()).second, 60 % 27);
}

TEST(Ticker, WithoutAnIconTheMenuAndRequestsRunOn) {
  ui::PinnedClock clock(kStart);
  FakeBackEnd back_end;
  back_end.current.menubar_tokens = false;
  FakeHost host;
  app_state::NavigationRequests requests;
  // No attach_icon: ticks and replies still build the menu, but nothing can swim without an
  // animation.
  Ticker ticker(back_end, requests, host, numbered_icons(3), TickerLooks{[] { return true; }, [] { return false; }});
  ticker.tick();
  ASSERT_EQ(back_end.replies.size(), 1u);
  TrayStatus status;
  status.rows = {row("web", 1'000)};
  back_end.answer(status);
  EXPECT_FALSE(ticker.swimming());
  // The header, one session item, a separator, open, a separator and quit make six; no title line
  // appears.
  EXPECT_EQ(ticker.menu().actions().size(), 6);  // sessions, open, quit
}

}  // namespace
}  // namespace lumivore::tray
