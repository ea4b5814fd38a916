/*
 * Maps a steady clock to sprite frames. The phase grows linearly from a recorded start point, at
 * kFramesPerSecond times the quantised speed, and on_frame shows the floor of the phase modulo the
 * frame count only when that frame differs from the last one shown.
 */
#include "tray/tray_animation.h"

#include <cmath>
#include <limits>

namespace lumivore::tray {

// 1.125 × 4 = 4.5 rounds to 5, giving 1.25, while 1.12 × 4 = 4.48 rounds to 4, giving 1.0.
double quantise_speed(double speed) { return std::round(speed * 4.0) / 4.0; }

TrayAnimation::TrayAnimation(std::size_t frame_count, AnimationHooks hooks)
    : frame_count_(frame_count == 0 ? 1 : frame_count), hooks_(std::move(hooks)) {}

double TrayAnimation::phase_now() const {
  const std::chrono::duration<double> elapsed = hooks_.now() - since_;
  return phase_at_ + elapsed.count() * kFramesPerSecond * speed_;
}

void TrayAnimation::restart() {
  phase_at_ = 0;
  since_ = hooks_.now();
  shown_ = 0;
  hooks_.show(dark_, 0);
}

void TrayAnimation::set_swimming(bool swimming, double speed) {
  const double quantised = quantise_speed(speed);
  if (std::abs(quantised - speed_) > std::numeric_limits<float>::epsilon()) {
    // Carry the phase over so the frame does not jump.
    if (swimming_) phase_at_ = phase_now();
    since_ = hooks_.now();
    speed_ = quantised;
  }
  if (swimming == swimming_) return;
  swimming_ = swimming;
  restart();
  hooks_.run_timer(swimming_);
}

void TrayAnimation::set_dark(bool dark) {
  if (dark == dark_) return;
  dark_ = dark;
  restart();
}

void TrayAnimation::on_frame() {
  if (!swimming_) return;
  const auto frame = static_cast<std::size_t>(std::fmod(std::floor(phase_now()), static_cast<double>(frame_count_)));
  if (frame == shown_) return;
  shown_ = frame;
  hooks_.show(dark_, frame);
}

}  // namespace lumivore::tray
