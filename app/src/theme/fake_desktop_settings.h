// A desktop for tests: answers what it is told, after a pretended delay, and
// counts how often it was asked.
#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include "theme/desktop_settings.h"
#include "theme/theme.h"

namespace lumivore::theme {

class FakeDesktopSettings final : public DesktopSettings {
  Q_OBJECT
 public:
  using DesktopSettings::DesktopSettings;

  std::optional<DesktopAppearance> read(std::chrono::milliseconds timeout) override {
    ++reads;
    if (!answer || delay > timeout) return std::nullopt;
    return answer;
  }

  // Changes the answer and tells the theme, as the portal's signal does.
  void change(std::optional<DesktopAppearance> next) {
    answer = next;
    Q_EMIT changed();
  }

  std::optional<DesktopAppearance> answer;
  std::chrono::milliseconds delay{0};
  int reads = 0;
};

// Installs the application's theme over a fake desktop that answers light
// or dark; the theme owns it.
inline FakeDesktopSettings& install_fake_desktop(bool dark) {
  auto owned = std::make_unique<FakeDesktopSettings>();
  FakeDesktopSettings& desktop = *owned;
  desktop.answer = DesktopAppearance{};
  desktop.answer->dark = dark;
  Theme::install(std::move(owned));
  return desktop;
}

}  // namespace lumivore::theme
