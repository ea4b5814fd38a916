// A desktop for tests: answers what it is told, after a pretended delay, and
// counts how often it was asked.
#pragma once

#include <chrono>
#include <optional>

#include "theme/desktop_settings.h"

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

}  // namespace lumivore::theme
