// The dashboard's texts: ages, times left, reset lines, shares and the
// colour rules that go with them. Times are epoch ms unless named _s.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "dashboard/dash_data.h"

namespace lumivore::dashboard {

// "刚刚", "{} 秒前", "{} 分钟前" or "{}h {}m 前" of now - t.
std::string format_ago(std::int64_t t, std::int64_t now);
// The time from b to a (epoch seconds): "1d {}h", "{}d", "{}m" or "{}h {}m".
std::string format_duration_short(std::int64_t a_s, std::int64_t b_s);
// The reset line ("已重置", or "[weekday ]%H:%M 重置") and the note, joined
// by a line feed; empty when neither.
std::string reset_time_text(const QuotaRow& row, std::int64_t now_s);
// "周一" … "周日" of a local time; empty when it is no calendar date.
std::string weekday_name(std::int64_t ms);
// Local "%H:%M" (or another strftime format); empty when no calendar date.
std::string local_time_text(std::int64_t ms, const char* format = "%H:%M");

// A share of today's tokens: one decimal below 10, whole from 10 on.
std::string share_text(double percent);
// A quota share's points: "超出 {}%" above 100.5, else the whole percent.
std::string quota_points_text(double points);
bool quota_points_over(double points);
// Calls below 100 000 with thousands separators, else compact.
std::string calls_text(std::int64_t calls);

enum class Level { Normal, Warning, Danger, Muted };
// Of an unrounded remaining percent: below 20 danger, below 50 warning.
Level remaining_level(std::optional<double> remaining);
// The remaining figure: the whole percent, or "—".
std::string remaining_text(std::optional<double> remaining);

}  // namespace lumivore::dashboard
