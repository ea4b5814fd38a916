/*
 * Tests TrayAnimation against a clock and frame timer driven by hand. The rig records every shown
 * (dark, frame) pair and every timer start or stop. run advances time in kFrameInterval steps and
 * calls on_frame only while the timer is on.
 */
#include "tray/tray_animation.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace lumivore::tray {
namespace {

using namespace std::chrono_literals;

TEST(TrayAnimation, Quantise) {
  // 1.125 and -1.125 sit exactly halfway and round away from zero, to 1.25 and -1.25.
  const std::pair<double, double> cases[] = {{1.12, 1.0}, {1.125, 1.25}, {3.0, 3.0}, {1.9, 2.0}, {-1.125, -1.25}};
  for (const auto& [in, want] : cases) EXPECT_DOUBLE_EQ(quantise_speed(in), want) << in;
}

// A fake clock and a frame timer driven by hand.
struct AnimationRig {
  std::chrono::steady_clock::time_point now{};
  std::vector<std::pair<bool, std::size_t>> shown;
  std::vector<bool> timer;
  TrayAnimation animation{27, {[this] { return now; },
                               [this](bool dark, std::size_t frame) { shown.emplace_back(dark, frame); },
                               [this](bool running) { timer.push_back(running); }}};

  bool timer_running() const { return !timer.empty() && timer.back(); }
  // Runs the frame timer for `span` at its interval.
  void run(std::chrono::milliseconds span) {
    for (auto t = 0ms; t < span; t += kFrameInterval) {
      now += kFrameInterval;
      if (timer_running()) animation.on_frame();
    }
  }
};

TEST(TrayAnimation, StillSetsNoIcon) {
  AnimationRig h;
  // Still to still is no flip, so there is neither a frame nor a timer call.
  h.animation.set_swimming(false, 1.0);
  h.run(1s);
  EXPECT_TRUE(h.shown.empty());
  EXPECT_TRUE(h.timer.empty());
}

TEST(TrayAnimation, SwimOnTwiceStartsOnce) {
  AnimationRig h;
  h.animation.set_swimming(true, 1.0);
  h.animation.set_swimming(true, 1.0);
  EXPECT_EQ(h.timer, std::vector<bool>{true});
  EXPECT_EQ(h.shown, (std::vector<std::pair<bool, std::size_t>>{{false, 0}}));
}

TEST(TrayAnimation, SmallSpeedChangesChangeNothing) {
  AnimationRig h;
  // 1.1 quantises to 1.0, the default, so nothing is carried over or restarted.
  h.animation.set_swimming(true, 1.1);
  EXPECT_DOUBLE_EQ(h.animation.speed(), 1.0);
  h.run(250ms);
  const auto shown = h.shown.size();
  h.animation.set_swimming(true, 1.12);
  EXPECT_DOUBLE_EQ(h.animation.speed(), 1.0);
  EXPECT_EQ(h.shown.size(), shown);
  EXPECT_EQ(h.timer.size(), 1u);
}

TEST(TrayAnimation, OneSecondAtSpeedThreeSetsAtMostEightIcons) {
  AnimationRig h;
  h.animation.set_swimming(true, 3.0);
  h.shown.clear();
  h.run(1s);
  // Each 125 ms call advances the phase 7.5 frames (floors 7, 15, 22, 3, 10, 18, 25, 6), so each
  // of the eight calls here draws a new frame.
  EXPECT_LE(h.shown.size(), 8u);
  EXPECT_GE(h.shown.size(), 7u);
  // 60 frames a second: a second later the phase is at frame 60 mod 27.
  EXPECT_EQ(h.shown.back().second, 60u % 27u);
}

TEST(TrayAnimation, SpeedChangeKeepsTheFrame) {
  AnimationRig h;
  h.animation.set_swimming(true, 1.0);
  h.run(500ms);  // phase 10
  h.animation.set_swimming(true, 2.0);
  h.now += 500ms;  // phase 10 + 20
  h.animation.on_frame();
  // The carried phase 10 plus 500 ms at 40 frames a second gives 30, and 30 mod 27 is 3.
  EXPECT_EQ(h.shown.back().second, 3u);
}

TEST(TrayAnimation, DarkSwitchRestartsWithWhiteFrames) {
  AnimationRig h;
  h.animation.set_swimming(true, 1.0);
  h.run(500ms);
  // A dark switch restarts at frame 0 even mid-swim, and the timer keeps running because the swim
  // flag did not change.
  h.animation.set_dark(true);
  EXPECT_EQ(h.shown.back(), (std::pair<bool, std::size_t>{true, 0}));
  h.run(125ms);
  EXPECT_TRUE(h.shown.back().first);

  AnimationRig still;
  // Even while still, a dark switch shows white frame 0; the repeated call is ignored.
  still.animation.set_dark(true);
  EXPECT_EQ(still.shown, (std::vector<std::pair<bool, std::size_t>>{{true, 0}}));
  still.animation.set_dark(true);
  EXPECT_EQ(still.shown.size(), 1u);
}

TEST(TrayAnimation, StoppingShowsFrameZeroAndStopsTheTimer) {
  AnimationRig h;
  h.animation.set_swimming(true, 1.0);
  h.run(300ms);
  h.animation.set_swimming(false, 1.0);
  // Stopping restarts, which shows frame 0, before the timer is told to stop.
  EXPECT_EQ(h.shown.back().second, 0u);
  EXPECT_FALSE(h.timer_running());
}

}  // namespace
}  // namespace lumivore::tray
