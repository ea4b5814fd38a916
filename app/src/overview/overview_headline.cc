// The page's headline figures and its six tiles.
#include <algorithm>
#include <cmath>

#include "format/numbers.h"
#include "format/qt_text.h"
#include "overview/overview_page.h"
#include "overview/text_cat.h"

namespace lumivore::overview {

using ui::format_count;
using ui::format_thousands;
using ui::round_saturating;

namespace {

// A non-finite cost (written as null, read back as NaN) shows as nothing spent.
double finite_or_zero(double x) { return std::isfinite(x) ? x : 0.0; }

Tile split_tile(QString name, QString label, const std::string& value) {
  auto [number, unit] = ui::split_unit(value);
  Tile t;
  t.name = std::move(name);
  t.label = std::move(label);
  t.value = q(number);
  t.unit = unit ? q(*unit) : QString();
  return t;
}

Tile hours_tile(QString name, QString label, std::int64_t minutes, std::int64_t day_base) {
  Tile t;
  t.name = std::move(name);
  t.label = std::move(label);
  const double hours = static_cast<double>(minutes) / 60.0;
  t.value = q(format_thousands(round_saturating(hours)));
  t.unit = QStringLiteral("h");
  t.note = q(cat("平均每天 ", fixed(hours / static_cast<double>(day_base), 1), "h"));
  return t;
}

}  // namespace

double content_width(double viewport_width) { return std::clamp(viewport_width - 220 - 340 - 48, 0.0, 872.0); }

std::string count_text(std::int64_t n) { return n < 100'000 ? format_thousands(n) : format_count(n); }

std::string price_text(double dollars) { return ui::format_usd(finite_or_zero(dollars)); }

Headline build_headline(const Document& doc) {
  Headline h;
  auto [number, unit] = ui::split_unit(format_count(doc.tokens));
  h.number = q(number);
  h.unit = unit ? q(*unit) : QString();
  const std::int64_t day_base = std::max<std::int64_t>(doc.days, 1);
  h.per_day = q("平均每天 " + format_count(doc.tokens / day_base));
  if (doc.range_days != 0) {
    h.compare_label = q(cat("· 较前 ", doc.range_days, " 天"));
  } else {
    h.compare_label = QStringLiteral("· 最近 30 天");
    h.recent_text = q(format_count(doc.recent));
  }
  h.recent = static_cast<double>(doc.recent);
  h.before = static_cast<double>(doc.before);
  const double share =
      doc.tokens > 0 ? static_cast<double>(doc.cache_read) / static_cast<double>(doc.tokens) * 100.0 : 0.0;
  h.cost_line = q(cat("API 等价 ", price_text(doc.cost), " · 新增 ", format_count(doc.fresh), " · 缓存读 ",
                      format_count(doc.cache_read), "（", fixed(share, 0), "%）"));
  return h;
}

std::vector<Tile> build_tiles(const Document& doc) {
  const std::int64_t day_base = std::max<std::int64_t>(doc.days, 1);
  std::vector<Tile> tiles;
  tiles.reserve(6);

  Tile sessions = split_tile(QStringLiteral("ov-sessions"), QStringLiteral("会话"), count_text(doc.sessions));
  sessions.note = q("子代理 " + format_thousands(doc.subagents));
  tiles.push_back(std::move(sessions));

  Tile prompts;
  prompts.name = QStringLiteral("ov-prompts");
  prompts.label = QStringLiteral("提问");
  prompts.value = q(count_text(doc.prompts));
  const std::int64_t per_session =
      doc.sessions >= 1 ? round_saturating(static_cast<double>(doc.prompts) / static_cast<double>(doc.sessions)) : 0;
  prompts.note = q(cat("每会话 ", per_session, " 次"));
  prompts.has_tooltip = true;
  prompts.tooltip = q("回复 " + count_text(doc.replies));
  tiles.push_back(std::move(prompts));

  Tile tools = split_tile(QStringLiteral("ov-tools"), QStringLiteral("工具调用"), count_text(doc.tool_calls));
  const double failed = doc.tool_calls > 0 ? static_cast<double>(doc.tool_errors) /
                                                 static_cast<double>(doc.tool_calls) * 100.0
                                           : 0.0;
  tools.note = q(cat("失败 ", fixed(failed, 1), "%"));
  tiles.push_back(std::move(tools));

  tiles.push_back(hours_tile(QStringLiteral("ov-agent"), QStringLiteral("agent 运行"), doc.agent_minutes, day_base));
  tiles.push_back(hours_tile(QStringLiteral("ov-you"), QStringLiteral("你的活跃"), doc.active_minutes, day_base));

  Tile days;
  days.name = QStringLiteral("ov-days");
  days.label = QStringLiteral("活跃天数");
  days.value = q(std::to_string(doc.active_days));
  days.unit = q(cat("/ ", doc.days));
  days.note = q(cat("最长连续 ", doc.longest_streak, " 天"));
  tiles.push_back(std::move(days));
  return tiles;
}

}  // namespace lumivore::overview
