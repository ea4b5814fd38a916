// Local-time labels of epoch-millisecond times. A time outside the
// calendar's range gives an empty text; "now" is the application's clock.
#pragma once

#include <cstdint>
#include <string>

namespace lumivore::ui {

// "刚刚", "{} 分钟前", "今天 %H:%M", "昨天 %H:%M", "%m-%d %H:%M" within the
// year, else "%Y-%m-%d".
std::string format_relative_time(std::int64_t ms);
// "5月11日 11:49".
std::string format_month_day_time(std::int64_t ms);
// "5月11日 11:49:07".
std::string format_month_day_seconds(std::int64_t ms);
// "%Y-%m-%d %H:%M:%S".
std::string format_datetime(std::int64_t ms);
// The day relative to today: "今天", "昨天", "前天", else "M/D" (days ahead
// too).
std::string relative_day_label(std::int64_t ms);
// Epoch ms of 00:00 of the current local day (the earlier instant when
// midnight occurs twice, the first instant of the day when it is skipped).
std::int64_t local_now();

}  // namespace lumivore::ui
