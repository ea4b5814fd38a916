#include "dashboard/dash_text.h"

#include <array>
#include <cmath>
#include <ctime>
#include <format>

#include "format/numbers.h"

namespace lumivore::dashboard {
namespace {

std::optional<std::tm> local_tm(std::int64_t ms) {
  const std::int64_t secs = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
  const auto t = static_cast<std::time_t>(secs);
  if (static_cast<std::int64_t>(t) != secs) return std::nullopt;
  std::tm tm{};
  if (!localtime_r(&t, &tm)) return std::nullopt;
  return tm;
}

}  // namespace

std::string format_ago(std::int64_t t, std::int64_t now) {
  const std::int64_t d = now - t;
  const std::int64_t s = std::max<std::int64_t>(d / 1000, 0);
  if (d < 5000) return "刚刚";
  if (d < 60000) return std::format("{} 秒前", s);
  if (d < 3600000) return std::format("{} 分钟前", s / 60);
  return std::format("{}h {}m 前", s / 3600, (s % 3600) / 60);
}

std::string format_duration_short(std::int64_t a_s, std::int64_t b_s) {
  const std::int64_t d = std::max<std::int64_t>(a_s - b_s, 0);
  const std::int64_t days = d / 86400;
  if (days == 1) return std::format("1d {}h", (d / 3600) % 24);
  if (days >= 2) return std::format("{}d", days);
  if (a_s - b_s < 3600) return std::format("{}m", d / 60);
  return std::format("{}h {}m", d / 3600, (d / 60) % 60);
}

std::string weekday_name(std::int64_t ms) {
  static constexpr std::array<const char*, 7> kNames{"周日", "周一", "周二", "周三", "周四", "周五", "周六"};
  const auto tm = local_tm(ms);
  return tm ? kNames[static_cast<std::size_t>(tm->tm_wday)] : std::string();
}

std::string local_time_text(std::int64_t ms, const char* format) {
  const auto tm = local_tm(ms);
  if (!tm) return {};
  char buf[64];
  const std::size_t n = std::strftime(buf, sizeof buf, format, &*tm);
  return std::string(buf, n);
}

std::string reset_time_text(const QuotaRow& row, std::int64_t now_s) {
  std::string text;
  if (row.resets_at >= 1) {
    if (row.resets_at <= now_s) {
      text = "已重置";
    } else if (const auto at = local_time_text(row.resets_at * 1000); !at.empty()) {
      const std::string day = row.resets_at - now_s >= 86400 ? weekday_name(row.resets_at * 1000) + " " : "";
      text = day + at + " 重置";
    }
  }
  if (row.note) text += (text.empty() ? "" : "\n") + *row.note;
  return text;
}

std::string share_text(double percent) {
  if (percent < 10) return std::format("{:.1f}%", percent);
  return std::format("{:.0f}%", std::round(percent));
}

bool quota_points_over(double points) { return points > 100.5; }

std::string quota_points_text(double points) {
  if (quota_points_over(points)) return std::format("超出 {:.0f}%", std::round(points - 100));
  return std::format("{:.0f}%", std::round(points));
}

std::string calls_text(std::int64_t calls) {
  return calls < 100000 ? ui::format_thousands(calls) : ui::format_count(calls);
}

Level remaining_level(std::optional<double> remaining) {
  if (!remaining) return Level::Muted;
  if (*remaining < 20) return Level::Danger;
  if (*remaining < 50) return Level::Warning;
  return Level::Normal;
}

std::string remaining_text(std::optional<double> remaining) {
  return remaining ? std::format("{:.0f}%", std::round(*remaining)) : std::string("—");
}

}  // namespace lumivore::dashboard
