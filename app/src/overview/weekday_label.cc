/*
 * Maps Monday-based weekday numbers to the page's labels. The date overload goes through
 * std::chrono, where iso_encoding gives Monday 1 through Sunday 7, so subtracting 1 yields 0
 * through 6.
 */
#include "overview/weekday_label.h"

#include <array>
#include <chrono>

namespace lumivore::overview {

std::string_view weekday_label(unsigned monday_based) {
  static constexpr std::array<std::string_view, 7> kLabels{"周一", "周二", "周三", "周四",
                                                           "周五", "周六", "周日"};
  return monday_based < kLabels.size() ? kLabels[monday_based] : std::string_view();
}

std::string_view weekday_label(lumivore_core::analysis::Date date) {
  const std::chrono::weekday wd{std::chrono::sys_days{date}};
  return weekday_label(wd.iso_encoding() - 1);
}

}  // namespace lumivore::overview
