// What the desktop says about appearance, behind one small interface: the
// portal on a running desktop, a fake in tests.
#pragma once

#include <QObject>

#include <chrono>
#include <optional>

#include "theme/color.h"

namespace lumivore::theme {

struct DesktopAppearance {
  std::optional<bool> dark;     // the colour scheme; none when the desktop has none
  std::optional<Rgba> accent;   // where the desktop has one
  bool contrast = false;        // higher contrast
  bool reduce_motion = false;   // animations turned off
  friend bool operator==(const DesktopAppearance&, const DesktopAppearance&) = default;
};

class DesktopSettings : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  // The desktop's settings, or none when it gives no answer within
  // `timeout` (no session bus, no portal).
  virtual std::optional<DesktopAppearance> read(std::chrono::milliseconds timeout) = 0;

 Q_SIGNALS:
  // Some appearance setting changed; read again.
  void changed();
};

// A desktop that never answers: the theme falls back to its defaults.
class NoDesktopSettings final : public DesktopSettings {
  Q_OBJECT
 public:
  using DesktopSettings::DesktopSettings;
  std::optional<DesktopAppearance> read(std::chrono::milliseconds) override { return std::nullopt; }
};

}  // namespace lumivore::theme
