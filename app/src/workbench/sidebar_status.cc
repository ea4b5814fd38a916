/*
 * Turns the store's scan state and session count into the sidebar footer: an optional progress
 * fraction and one status line with its tone. It also gives the projects area's least height and
 * the version line.
 */
#include "workbench/sidebar_status.h"

#include <algorithm>

#include "format/numbers.h"

namespace lumivore::workbench {

SidebarStatus sidebar_status(const store::ScanStatus& scan, std::optional<std::int64_t> all_sessions) {
  SidebarStatus status;
  const bool first_scan = scan.scanning && !scan.first_scan_done;
  if (first_scan && scan.total != 0) {
    status.progress = true;
    // std::max keeps the divisor at least 1, and clamp holds the fraction within 0..1, so 5 done
    // of 10 gives 0.5 and 12 of 10 gives 1.0.
    const double total = static_cast<double>(std::max<std::uint64_t>(scan.total, 1));
    status.fraction = std::clamp(static_cast<double>(scan.done) / total, 0.0, 1.0);
  }
  if (scan.error) {
    status.text = "索引出错：" + *scan.error;
    status.tone = StatusTone::Error;
  } else if (first_scan) {
    status.text = "正在建立索引 " + ui::format_thousands(static_cast<std::int64_t>(scan.done)) + " / " +
                  ui::format_thousands(static_cast<std::int64_t>(scan.total));
    status.tone = StatusTone::Indexing;
  } else {
    status.text = "实时监听中 · " + ui::format_thousands(all_sessions.value_or(0)) + " 个会话";
    status.tone = StatusTone::Listening;
  }
  return status;
}

double projects_min_height(std::size_t projects, bool folded) {
  if (folded || projects == 0) return 0;
  // Five projects cap at three rows, so 3 × 29 + 11 = 98, and one project gives 40.
  return static_cast<double>(std::min<std::size_t>(projects, 3)) * 29 + 11;
}

std::string version_line(std::string_view version) { return "开发版 " + std::string(version); }

}  // namespace lumivore::workbench
