/*
 * Lays out one day's sessions as horizontal bars on a 24-hour track, with one track per agent in
 * the order agents first appear. bar_span maps millisecond spans to fractions of the day;
 * day_timeline builds the hour labels, the now marker, a token lookup keyed by session from the
 * day's audit, and one bar for each span of each session.
 */
#include "journal/day_timeline.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "model/text.h"
#include "format/numbers.h"
#include "format/qt_text.h"
#include "journal/journal_text.h"
#include "overview/text_cat.h"

namespace lumivore::journal {

using overview::cat;

// Needs day_end above day_start. The end gains 60000 ms so a span's last minute shows; both edges
// clamp to [0, 1] and the width is at least 0.003: on a day of 86,400,000 ms a span from 0 to 0
// reaches about 0.0007 and is raised to 0.003.
BarSpan bar_span(std::int64_t start, std::int64_t end, std::int64_t day_start, std::int64_t day_end) {
  const auto length = static_cast<float>(day_end - day_start);
  const float left = std::clamp(static_cast<float>(start - day_start) / length, 0.0F, 1.0F);
  const float right = std::clamp(static_cast<float>(end + 60000 - day_start) / length, 0.0F, 1.0F);
  return BarSpan{left, std::max(right - left, 0.003F)};
}

QVariantMap day_timeline(const lumivore_core::analysis::Day& day, lumivore_core::analysis::Date date, bool narrow,
                         std::int64_t now_ms) {
  const auto [start, end] = lumivore_core::analysis::day_bounds(date);
  QVariantList labels;
  // Labels every 3 hours (nine, 00:00 to 24:00), or every 6 when narrow (five).
  const int step = narrow ? 6 : 3;
  for (int hour = 0; hour <= 24; hour += step) {
    labels.append(QVariantMap{{"text", q(cat(overview::two_digits(static_cast<std::size_t>(hour)), ":00"))},
                              {"hour", hour}});
  }
  // The now marker appears only when now_ms lies strictly inside the day; otherwise -1 marks it as
  // absent.
  const double now = start < now_ms && now_ms < end
                         ? std::clamp(static_cast<double>(now_ms - start) / static_cast<double>(end - start), 0.0, 1.0)
                         : -1.0;

  std::unordered_map<std::string, std::int64_t> tokens;
  // A key that appears twice keeps the last audit's total.
  for (const auto& audit : day.audit.sessions) tokens[audit.key] = audit.fresh + audit.cache_read;

  std::vector<lumivore_core::model::Agent> agents;
  for (const auto& s : day.sessions) {
    // Linear search keeps agents in the order of their first session.
    if (std::find(agents.begin(), agents.end(), s.session.agent) == agents.end()) agents.push_back(s.session.agent);
  }
  QVariantList agent_rows;
  QVariantList tracks;
  for (const auto agent : agents) {
    agent_rows.append(QVariantMap{{"agent", static_cast<int>(agent.ordinal())}, {"name", q(agent.display_name())}});
    QVariantList bars;
    for (std::size_t i = 0; i < day.sessions.size(); ++i) {
      const auto& s = day.sessions[i];
      if (s.session.agent != agent) continue;
      // An explicit hidden flag overrides is_auto when it is set.
      const bool dim = s.session.hidden.value_or(s.session.is_auto);
      // An empty title falls back to the project name, then both are clipped at 60.
      const std::string& named = s.session.title.empty() ? s.session.project : s.session.title;
      const std::string title = lumivore_core::model::clip(named, 60);
      const auto found = tokens.find(s.session.key);
      std::size_t p = 0;
      for (const auto& [from, to] : s.spans()) {
        const BarSpan span = bar_span(from, to, start, end);
        // Whole minutes, rounded down and at least 1.
        const std::int64_t minutes = std::max<std::int64_t>((to - from) / 60000, 1);
        // The id 1000 × session index + span index stays distinct while each session has fewer
        // than 1000 spans.
        bars.append(QVariantMap{
            {"id", static_cast<qlonglong>(1000 * i + p)},
            {"session", static_cast<int>(i)},
            {"left", static_cast<double>(span.left)},
            {"width", static_cast<double>(span.width)},
            {"dim", dim},
            {"title", q(title)},
            {"period", q(cat(clock_text(from), " – ", clock_text(to), " · ", duration_text(minutes < 2 ? 1 : minutes)))},
            {"agent", static_cast<int>(agent.ordinal())},
            {"agentName", q(agent.display_name())},
            {"tokens", found != tokens.end() ? q(ui::format_count(found->second)) : QString()},
        });
        ++p;
      }
    }
    tracks.append(QVariantMap{{"agent", static_cast<int>(agent.ordinal())}, {"bars", bars}});
  }
  // 28 per agent track, so a day with no sessions has height 0.
  return QVariantMap{{"labels", labels},
                     {"now", now},
                     {"agents", agent_rows},
                     {"tracks", tracks},
                     {"height", 28 * static_cast<int>(agents.size())}};
}

}  // namespace lumivore::journal
