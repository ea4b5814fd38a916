// The sidebar's lower half: the indexing bar, the status line with its
// colour, the projects area's least height and the version line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "store/shared.h"

namespace lumivore::workbench {

enum class StatusTone : std::uint8_t { Listening = 0, Indexing = 1, Error = 2 };

struct SidebarStatus {
  std::string text;
  StatusTone tone = StatusTone::Listening;
  // The indexing bar: shown only while the first scan runs with a total.
  bool progress = false;
  double fraction = 0;

  friend bool operator==(const SidebarStatus&, const SidebarStatus&) = default;
};

// An error wins over the indexing line, which wins over the listening one.
SidebarStatus sidebar_status(const store::ScanStatus& scan, std::optional<std::int64_t> all_sessions);

// Up to three project rows stay in view however short the window: 29 px a
// row and 11 px of padding; nothing without projects or when folded.
double projects_min_height(std::size_t projects, bool folded);

// "开发版 0.2.1": no update controller on this platform.
std::string version_line(std::string_view version);

// The group header's fold link.
inline const char* fold_label(bool folded) { return folded ? "显示" : "隐藏"; }

}  // namespace lumivore::workbench
