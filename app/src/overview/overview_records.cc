// The record cards: which records show, their texts and what a click opens.
#include <cmath>

#include "base/timefmt.h"
#include "format/numbers.h"
#include "format/qt_text.h"
#include "overview/overview_page.h"
#include "overview/text_cat.h"
#include "overview/weekday_label.h"

namespace lumivore::overview {

namespace {

using lumivore_core::overview::SessionRef;

// The test's busiest day shows this form as 5月10日 周日.
std::string day_headline(Date d) {
  return cat(static_cast<unsigned>(d.month()), "月", static_cast<unsigned>(d.day()), "日 ", weekday_label(d));
}

// The local calendar date of a call, empty outside the calendar.
std::string call_date(std::int64_t ms) {
  // When local_time cannot place the timestamp, the priciest-call detail starts with an empty
  // date.
  const auto t = lumivore_core::timefmt::local_time(ms);
  if (!t) return {};
  return cat(t->month, "月", t->day, "日");
}

// -1 marks a card with no agent, so the page draws no dot.
int ordinal(const std::optional<Agent>& agent) { return agent ? static_cast<int>(agent->ordinal()) : -1; }

RecordCard card(QString title, std::string headline, std::string detail, std::optional<Agent> agent,
                RecordTarget target) {
  RecordCard c;
  c.title = std::move(title);
  c.headline = q(headline);
  c.detail = q(detail);
  c.agent_ordinal = ordinal(agent);
  // The tooltip joins headline and detail, so a session card's tooltip starts with the session
  // title.
  c.tooltip = q(headline + " · " + detail);
  c.target = std::move(target);
  return c;
}

RecordCard session_card(QString title, const SessionRef& s, std::string detail, RecordTarget target) {
  return card(std::move(title), s.title, std::move(detail), s.agent, std::move(target));
}

}  // namespace

std::string duration_text(std::int64_t ms) {
  constexpr std::int64_t kDay = 86'400'000;
  // From exactly one day (86,400,000 ms) up, days round to the nearest whole: 129,600,000 ms is
  // 1.5 days and gives 2. One ms less than a day falls through and reads 23h 59m.
  if (ms > kDay - 1) {
    const double days = std::round(static_cast<double>(ms) / static_cast<double>(kDay));
    return cat(static_cast<std::int64_t>(days), " 天");
  }
  const std::int64_t minutes = ms / 60'000;
  if (minutes < 60) return cat(minutes, " 分钟");
  // Hours and minutes both truncate. 3,600,000 ms is 60 minutes with rest 0, so it reads 1 小时
  // rather than 1h 0m.
  const std::int64_t hours = ms / 3'600'000;
  const std::int64_t rest = minutes % 60;
  return rest == 0 ? cat(hours, " 小时") : cat(hours, "h ", rest, "m");
}

std::vector<RecordCard> build_records(const Document& doc) {
  const auto& r = doc.records;
  std::vector<RecordCard> cards;
  if (r.biggest) {
    const auto& b = *r.biggest;
    cards.push_back(session_card(QStringLiteral("最大的会话"), b.session,
                                 cat(b.session.project, " · ", ui::format_count(b.tokens), " · ", price_text(b.cost)),
                                 OpenSessionTarget{b.session.key}));
  }
  if (r.longest) {
    const auto& l = *r.longest;
    cards.push_back(session_card(QStringLiteral("最长的会话"), l.session,
                                 cat(l.session.project, " · ", duration_text(l.span_ms), " · ",
                                     count_text(l.prompts), " 次提问"),
                                 OpenSessionTarget{l.session.key}));
  }
  if (r.busiest_day) {
    const auto& d = *r.busiest_day;
    // A busiest day whose date does not parse gets no card, because its ShowDayTarget needs a real
    // date.
    if (const auto day = lumivore_core::analysis::parse_date(d.date)) {
      cards.push_back(card(QStringLiteral("最忙的一天"), day_headline(*day),
                           cat(ui::format_count(d.tokens), " · ", d.sessions, " 个会话 · ", count_text(d.prompts),
                               " 次提问"),
                           std::nullopt, ShowDayTarget{*day}));
    }
  }
  if (r.priciest_call) {
    const auto& p = *r.priciest_call;
    cards.push_back(session_card(QStringLiteral("最贵的一次调用"), p.session,
                                 cat(call_date(p.ts), " · 上下文 ", ui::format_count(p.context_tokens), " · ",
                                     price_text(p.cost)),
                                 OpenContextTarget{p.session.key, p.ts}));
  }
  if (r.most_subagents) {
    const auto& m = *r.most_subagents;
    cards.push_back(session_card(QStringLiteral("子代理最多"), m.session, cat(m.count, " 个子代理"),
                                 OpenSessionTarget{m.session.key}));
  }
  if (r.longest_stretch) {
    const auto& s = *r.longest_stretch;
    if (const auto day = lumivore_core::analysis::parse_date(s.date)) {
      cards.push_back(card(QStringLiteral("最长的一次连续工作"), day_headline(*day),
                           cat(s.minutes, " 分钟 · ", s.project), std::nullopt, ShowDayTarget{*day}));
    }
  }
  // Indices are set after the filtering above, so they run 0, 1, 2… even when a day card was
  // skipped. Clicks come back by this index.
  for (std::size_t i = 0; i < cards.size(); ++i) cards[i].index = static_cast<int>(i);
  return cards;
}

}  // namespace lumivore::overview
