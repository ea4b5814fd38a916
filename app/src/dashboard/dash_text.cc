/*
 * Turns epoch times, durations, percents and call counts into the dashboard's short display
 * strings, and picks the colour level for a remaining quota. Every local-time text goes through
 * local_tm, which floors milliseconds to seconds and gives nothing when the time has no calendar
 * date. The other texts go through print, a bounded snprintf. The functions keep no state.
 */
#include "dashboard/dash_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>
#include <cstdio>

#include "format/numbers.h"

namespace lumivore::dashboard {
namespace {

std::optional<std::tm> local_tm(std::int64_t ms) {
  // Floors toward minus infinity, so a negative time lands in the earlier second: -1 ms and -1000
  // ms give -1 s, and -1001 ms gives -2 s.
  const std::int64_t secs = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
  const auto t = static_cast<std::time_t>(secs);
  // A value that does not survive the round trip through time_t, as with a narrower time_t, is
  // rejected rather than wrapped.
  if (static_cast<std::int64_t>(t) != secs) return std::nullopt;
  std::tm tm{};
  if (!localtime_r(&t, &tm)) return std::nullopt;
  return tm;
}

// printf into a string, for the short texts here.
template <class... Args>
std::string print(const char* format, Args... args) {
  char buf[96];
  const int n = std::snprintf(buf, sizeof buf, format, args...);
  // Output past 95 bytes is cut off, and an encoding error or an empty result gives an empty
  // string.
  return std::string(buf, n > 0 ? static_cast<std::size_t>(std::min<int>(n, sizeof buf - 1)) : 0);
}

long long ll(std::int64_t v) { return static_cast<long long>(v); }

}  // namespace

std::string format_ago(std::int64_t t, std::int64_t now) {
  const std::int64_t d = now - t;
  const std::int64_t s = std::max<std::int64_t>(d / 1000, 0);
  // Negative ages, which are times ahead of now, also land here.
  if (d < 5000) return "刚刚";
  if (d < 60000) return print("%lld 秒前", ll(s));
  if (d < 3600000) return print("%lld 分钟前", ll(s / 60));
  // For example, 7,260,000 ms gives s = 7260, which is 2 hours and (7260 % 3600) / 60 = 1 minute.
  return print("%lldh %lldm 前", ll(s / 3600), ll((s % 3600) / 60));
}

std::string format_duration_short(std::int64_t a_s, std::int64_t b_s) {
  const std::int64_t d = std::max<std::int64_t>(a_s - b_s, 0);
  const std::int64_t days = d / 86400;
  // For example, 90,000 s is one day, and 25 % 24 = 1 hour gives "1d 1h".
  if (days == 1) return print("1d %lldh", ll((d / 3600) % 24));
  if (days >= 2) return print("%lldd", ll(days));
  // Tests the unclamped difference. A negative one was clamped to 0 above, so it prints "0m".
  if (a_s - b_s < 3600) return print("%lldm", ll(d / 60));
  return print("%lldh %lldm", ll(d / 3600), ll((d / 60) % 60));
}

std::string weekday_name(std::int64_t ms) {
  static constexpr std::array<const char*, 7> kNames{"周日", "周一", "周二", "周三", "周四", "周五", "周六"};
  const auto tm = local_tm(ms);
  // tm_wday counts from Sunday as 0, which matches the table's order.
  return tm ? kNames[static_cast<std::size_t>(tm->tm_wday)] : std::string();
}

std::string local_time_text(std::int64_t ms, const char* format) {
  const auto tm = local_tm(ms);
  if (!tm) return {};
  char buf[64];
  // strftime returns 0 when the text does not fit in 64 bytes, so the result is then empty.
  const std::size_t n = std::strftime(buf, sizeof buf, format, &*tm);
  return std::string(buf, n);
}

std::string reset_time_text(const QuotaRow& row, std::int64_t now_s) {
  std::string text;
  // A reset time below 1 means none is known, and only the note can show.
  if (row.resets_at >= 1) {
    if (row.resets_at <= now_s) {
      text = "已重置";
    } else if (const auto at = local_time_text(row.resets_at * 1000); !at.empty()) {
      // The weekday is added only when the reset is a full day or more ahead.
      const std::string day = row.resets_at - now_s >= 86400 ? weekday_name(row.resets_at * 1000) + " " : "";
      text = day + at + " 重置";
    }
  }
  if (row.note) text += (text.empty() ? "" : "\n") + *row.note;
  return text;
}

std::string share_text(double percent) {
  // %.1f does its own rounding, so 9.96 prints "10.0%" while still in the one-decimal branch.
  if (percent < 10) return print("%.1f%%", percent);
  return print("%.0f%%", std::round(percent));
}

bool quota_points_over(double points) { return points > 100.5; }

std::string quota_points_text(double points) {
  if (quota_points_over(points)) return print("超出 %.0f%%", std::round(points - 100));
  return print("%.0f%%", std::round(points));
}

std::string calls_text(std::int64_t calls) {
  return calls < 100000 ? ui::format_thousands(calls) : ui::format_count(calls);
}

Level remaining_level(std::optional<double> remaining) {
  if (!remaining) return Level::Muted;
  // Compares the unrounded value, so 19.6 shows as "20%" but is still Danger.
  if (*remaining < 20) return Level::Danger;
  if (*remaining < 50) return Level::Warning;
  return Level::Normal;
}

std::string remaining_text(std::optional<double> remaining) {
  return remaining ? print("%.0f%%", std::round(*remaining)) : std::string("—");
}

}  // namespace lumivore::dashboard
