// The status item's swimming sprite, as a tray takes it: whole icons. A
// phase advances 20 × speed frames a second; while swimming a frame timer
// shows the phase's frame at most 8 times a second; still shows frame 0.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>

namespace lumivore::tray {

inline constexpr double kFramesPerSecond = 20.0;
inline constexpr std::chrono::milliseconds kFrameInterval{125};

// Quarter steps, halves away from zero.
double quantise_speed(double speed);

struct AnimationHooks {
  std::function<std::chrono::steady_clock::time_point()> now;
  // The icon to show: the white set when dark, else the black set.
  std::function<void(bool dark, std::size_t frame)> show;
  // Starts or stops the frame timer, which calls `on_frame`.
  std::function<void(bool running)> run_timer;
};

class TrayAnimation {
 public:
  TrayAnimation(std::size_t frame_count, AnimationHooks hooks);

  // Called every tick; a flag that does not flip restarts nothing, and a
  // new speed keeps the current frame (no jump).
  void set_swimming(bool swimming, double speed);
  // The frame set follows the theme; a change restarts the swim at frame 0.
  void set_dark(bool dark);
  void on_frame();

  bool swimming() const { return swimming_; }
  double speed() const { return speed_; }
  bool dark() const { return dark_; }

 private:
  double phase_now() const;
  void restart();

  std::size_t frame_count_;
  AnimationHooks hooks_;
  bool swimming_ = false;
  bool dark_ = false;
  double speed_ = 1.0;
  // The phase (in frames) was `phase_at_` at `since_`.
  double phase_at_ = 0;
  std::chrono::steady_clock::time_point since_{};
  std::size_t shown_ = 0;
};

}  // namespace lumivore::tray
