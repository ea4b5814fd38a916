/*
 * Turns one loaded day record into the QVariantMap the day pane binds to, and builds the fallback
 * map shown when there is no record. day_page gets the token block, five tiles, timeline, optional
 * bill and audit sections and session rows from one DayInputs. The previous-day comparison comes
 * from the day list. One narrow_layout decision sets the tile arrangement and the narrow variants
 * of the timeline and the audit section. pending_page only titles the selection and passes on the
 * loading, failed and empty flags.
 */
#include "journal/day_view.h"

#include "format/numbers.h"
#include "format/qt_text.h"
#include "journal/day_audit.h"
#include "journal/day_timeline.h"
#include "journal/journal_text.h"
#include "overview/text_cat.h"

namespace lumivore::journal {

using lumivore_core::analysis::add_days;
using overview::cat;

namespace {

// Splits the formatted value into its number and optional unit so the page can style them apart; a
// value with no unit gets an empty unit string.
QVariantMap tile(const char* id, const char* label, const std::string& value, const std::string& sub,
                 bool note = false) {
  auto [number, unit] = ui::split_unit(value);
  return QVariantMap{{"id", id},         {"label", label}, {"value", q(number)}, {"unit", q(unit.value_or(""))},
                     {"sub", q(sub)}, {"note", note}};
}

}  // namespace

// Example: a 1480-wide window leaves 1480 − 508 = 972 for the sections.
double content_width(double window_width) { return window_width - 220 - 240 - 48; }
// Narrow means a window under 1068 (560 + 508); a window of exactly 1068 is still wide.
bool narrow_layout(double window_width) { return content_width(window_width) < 560; }

// The scan starts from hour 0 and uses >=, so among equal counts the later hour wins. With hours 9
// and 15 both at 4, it returns 15.
std::optional<int> busiest_hour(const std::array<std::uint32_t, 24>& hours) {
  int best = 0;
  for (int h = 1; h < 24; ++h) {
    if (hours[h] >= hours[best]) best = h;
  }
  // When every hour is zero, >= carries best on to 23, whose count is 0, so no hour is reported;
  // any nonzero maximum survives this check.
  if (hours[best] == 0) return std::nullopt;
  return best;
}

// Only the exact calendar day before counts. If the list has no entry for that day, there is no
// comparison rather than a fallback to the nearest older entry.
std::optional<DayEntry> previous_entry(const std::vector<DayEntry>& days, Date date) {
  const Date before = add_days(date, -1);
  for (const DayEntry& e : days) {
    if (e.date == before) return e;
  }
  return std::nullopt;
}

QVariantMap day_page(const DayInputs& in) {
  const auto& d = *in.record;
  // Without a day list there is no previous entry and so no comparison.
  const std::optional<DayEntry> previous = in.days ? previous_entry(*in.days, in.date) : std::nullopt;
  const std::optional<int> busiest = busiest_hour(d.hours);
  // current and previous go out as doubles for the comparison; with no previous entry, previous is
  // 0 and sub is an empty string.
  const QVariantMap tokens{
      {"value", q(ui::format_count(d.tokens))},
      {"hasComparison", previous.has_value()},
      {"current", static_cast<double>(d.tokens)},
      {"previous", previous ? static_cast<double>(previous->tokens) : 0.0},
      {"sub", previous ? q(cat("前一天 ", ui::format_count(previous->tokens))) : QString()},
      {"extra", q(cat("API 等价 ", ui::format_usd(d.cost), " · 新增 ", ui::format_count(d.fresh), " · 缓存读 ",
                      ui::format_count(d.cache_read), busiest ? cat(" · ", *busiest, " 点最忙") : std::string()))},
  };
  // Absent times and times that clock_text renders as empty both show as a dash.
  const auto clock_or_dash = [](const std::optional<std::int64_t>& t) {
    const std::string text = t ? clock_text(*t) : std::string();
    return text.empty() ? std::string("—") : text;
  };
  const QVariantList tiles{
      tile("tile-active", "你的活跃时长", duration_text(d.active_minutes),
           cat(clock_or_dash(d.first), " – ", clock_or_dash(d.last))),
      tile("tile-focus", "连续工作", cat(d.long_runs, " 段"), cat("最长 ", d.longest_run, " 分钟")),
      tile("tile-agent", "agent 运行", duration_text(d.agent_minutes), "含无人值守", true),
      tile("tile-sessions", "会话 / 提问", cat(count_text(d.session_count), " / ", count_text(d.prompts)),
           cat("最多并行 ", d.peak_parallel, " 个")),
      tile("tile-tools", "工具调用", count_text(d.tool_calls),
           cat("失败 ", d.tool_failures, " · 中断 ", d.interruptions)),
  };
  // Rows keep the order of d.sessions, so index is the position openDaySession uses to find the
  // same session in the loaded day.
  QVariantList sessions;
  int index = 0;
  for (const auto& s : d.sessions) {
    // The title falls back to the project when the session has none, and only its first line is
    // kept.
    sessions.append(QVariantMap{
        {"index", index++},
        {"time", q(cat(clock_text(s.first), "–", clock_text(s.last)))},
        {"title", q(first_line(s.session.title.empty() ? s.session.project : s.session.title))},
        {"agent", static_cast<int>(s.session.agent.ordinal())},
        {"project", q(s.session.project)},
        {"prompts", q(count_text(s.prompts))},
    });
  }
  // This one width decision feeds the tiles, the timeline's label step and the audit layout.
  const bool narrow = narrow_layout(in.window_width);
  const std::optional<std::string_view> label = relative_label(in.date, in.today);
  // Shared empty set used when the caller passes no expanded cards, so bill_section always
  // receives a reference.
  static const ExpandedCards kNone;
  // bill and audit are built only when their has flags are true. The audit counts as present by
  // its call count, not by its session rows.
  return QVariantMap{
      {"title", q(date_title(in.date))},
      {"label", label ? q(*label) : QString()},
      {"loading", in.loading},
      {"tokens", tokens},
      {"tiles", tiles},
      {"wideTiles", !narrow},
      {"timeline", day_timeline(d, in.date, narrow, in.now_ms)},
      {"hasBill", !d.bill.agents.empty()},
      {"bill", d.bill.agents.empty() ? QVariantMap()
                                     : bill_section(d.bill, previous, in.expanded ? *in.expanded : kNone)},
      {"hasAudit", d.audit.calls != 0},
      {"audit", d.audit.calls != 0 ? audit_section(d.audit, narrow) : QVariantMap()},
      {"sessions", sessions},
      {"sessionCount", QString::number(d.sessions.size())},
  };
}

// Title and label stay empty when nothing is shown. A week selection uses the week span and hint;
// a day uses its date title and relative label.
QVariantMap pending_page(const PendingInputs& in) {
  QString title;
  QString label;
  if (in.shown) {
    if (in.week) {
      title = q(week_span(*in.shown));
      label = q(week_hint(*in.shown, in.today));
    } else {
      title = q(date_title(*in.shown));
      const auto relative = relative_label(*in.shown, in.today);
      label = relative ? q(*relative) : QString();
    }
  }
  // failed is reported only while no load runs, so a retry after a failure shows as loading
  // instead.
  return QVariantMap{{"title", title},
                     {"label", label},
                     {"hasTitle", in.shown.has_value()},
                     {"loading", in.loading},
                     {"failed", in.failed && !in.loading},
                     {"empty", in.list_empty},
                     // The list reaches back 90 days: older sessions may exist.
                     {"emptyTitle", QStringLiteral("最近 90 天没有会话记录")},
                     {"emptyText", QStringLiteral("有 agent 工作过之后，这里每天一行")}};
}

}  // namespace lumivore::journal
