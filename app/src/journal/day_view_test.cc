/*
 * Tests the day pane builders, the timeline and the audit section on the ZoneTest fixture's
 * local-time helpers. DayViewTest::page calls day_page with the fixed date as both the shown day
 * and today, and 20:00 of that date as now, so the relative label is the one for today.
 * TimelineTest and AuditTest reuse the fixture only for its date and helpers.
 */
#include "journal/day_view.h"

#include "journal/day_audit.h"
#include "journal/day_timeline.h"
#include "journal/journal_zone_test.h"
#include "testing/variant_fields.h"

namespace lumivore::journal {
namespace {

using lumivore::testing::list;
using lumivore::testing::str;
using lumivore_core::analysis::AgentBill;
using lumivore_core::analysis::Day;
using lumivore_core::analysis::DaySession;
using lumivore_core::analysis::SessionAudit;
using lumivore_core::model::Agent;

class DayViewTest : public ZoneTest {
 protected:
  // days defaults to an empty list, which rules out a previous-day comparison. expanded is null,
  // so day_page falls back to its shared empty set.
  QVariantMap page(const Day& d, double width = 1480, const std::vector<DayEntry>& days = {}) {
    return day_page(DayInputs{&d, date, &days, false, width, local_ms(date, 20, 0), date, nullptr});
  }
  const Date date = ymd(2026, 5, 11);
};

// An empty Day gives no bill, no audit, no sessions and no busiest-hour suffix in the token extra.
TEST_F(DayViewTest, SectionsFollowTheRecord) {
  Day empty;
  const QVariantMap p = page(empty);
  EXPECT_FALSE(p["hasBill"].toBool());
  EXPECT_FALSE(p["hasAudit"].toBool());
  EXPECT_TRUE(list(p, "sessions").isEmpty());
  EXPECT_FALSE(str(p["tokens"].toMap(), "extra").contains("点最忙"));
  EXPECT_EQ(str(p, "title"), "5月11日 周一");
  EXPECT_EQ(str(p, "label"), "今天");

  // Audit rows alone do not make the section appear, because calls is still zero; only after calls
  // is set does hasAudit turn true.
  Day with_entries;
  with_entries.audit.sessions.push_back(SessionAudit{});
  EXPECT_FALSE(page(with_entries)["hasAudit"].toBool());
  with_entries.audit.calls = 3;
  with_entries.bill.agents.push_back(AgentBill{});
  const QVariantMap full = page(with_entries);
  EXPECT_TRUE(full["hasAudit"].toBool());
  EXPECT_TRUE(full["hasBill"].toBool());
}

TEST_F(DayViewTest, TokenBlock) {
  Day d;
  d.tokens = 5000;
  // Hours 9 and 15 tie at 4 prompts, so the later one, 15, is named, and hour 3 with 1 never
  // competes.
  d.hours[9] = 4;
  d.hours[15] = 4;
  d.hours[3] = 1;
  EXPECT_TRUE(str(page(d)["tokens"].toMap(), "extra").endsWith(" · 15 点最忙"));
  EXPECT_EQ(busiest_hour(d.hours), 15);
  // The day before is not listed: no comparison.
  const std::vector<DayEntry> days{{1, 1, 800, 1.0, ymd(2026, 5, 9)}};
  const QVariantMap missing = page(d, 1480, days)["tokens"].toMap();
  EXPECT_FALSE(missing["hasComparison"].toBool());
  EXPECT_EQ(str(missing, "sub"), "");
  const std::vector<DayEntry> listed{{1, 1, 800, 1.0, ymd(2026, 5, 10)}};
  const QVariantMap compared = page(d, 1480, listed)["tokens"].toMap();
  EXPECT_TRUE(compared["hasComparison"].toBool());
  EXPECT_EQ(str(compared, "sub"), "前一天 800");
}

TEST_F(DayViewTest, TilesBreakAt560) {
  Day d;
  // 560 + 508 is the window width at which the content width is exactly 560, which still counts as
  // wide; one less turns narrow.
  EXPECT_TRUE(page(d, 560 + 508)["wideTiles"].toBool());
  EXPECT_FALSE(page(d, 559 + 508)["wideTiles"].toBool());
  d.active_minutes = 135;
  d.session_count = 3;
  d.prompts = 100000;
  const QVariantList tiles = list(page(d), "tiles");
  ASSERT_EQ(tiles.size(), 5);
  const char* ids[] = {"tile-active", "tile-focus", "tile-agent", "tile-sessions", "tile-tools"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(str(tiles[i].toMap(), "id"), ids[i]);
  // With no first or last time on the record, both ends of the active tile show a dash.
  EXPECT_EQ(str(tiles[0].toMap(), "sub"), "— – —");
  EXPECT_EQ(str(tiles[2].toMap(), "sub"), "含无人值守");
}

TEST_F(DayViewTest, SessionRows) {
  Day d;
  // The first session's empty title falls back to its project, which the helper sets to proj. The
  // second keeps only the first line of its title, and clearing its project shows the title is
  // used whenever it is present.
  d.sessions.push_back(session("a", Agent::Codex, {local_ms(date, 9, 5), local_ms(date, 10, 30)}, ""));
  d.sessions.push_back(session("b", Agent::Claude, {local_ms(date, 11, 0)}, "第一行\n第二行"));
  d.sessions.back().session.project.clear();
  const QVariantList rows = list(page(d), "sessions");
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(str(rows[0].toMap(), "time"), "09:05–10:30");
  EXPECT_EQ(str(rows[0].toMap(), "title"), "proj");
  EXPECT_EQ(str(rows[1].toMap(), "title"), "第一行");
}

TEST_F(DayViewTest, PendingPage) {
  // PendingInputs fields in order: shown, loading, failed, list_empty, today, week. May 10 against
  // a today of May 11 gets the yesterday label.
  const QVariantMap yesterday = pending_page(PendingInputs{ymd(2026, 5, 10), true, false, false, date, false});
  EXPECT_EQ(str(yesterday, "title"), "5月10日 周日");
  EXPECT_EQ(str(yesterday, "label"), "昨天");
  EXPECT_TRUE(yesterday["loading"].toBool());
  // Not loading and failed, so the failed flag passes through.
  const QVariantMap failed = pending_page(PendingInputs{ymd(2026, 5, 10), false, true, false, date, false});
  EXPECT_FALSE(failed["loading"].toBool());
  EXPECT_TRUE(failed["failed"].toBool());
  // No selection gives no title while list_empty still marks the empty state.
  const QVariantMap bare = pending_page(PendingInputs{std::nullopt, false, false, true, date, false});
  EXPECT_FALSE(bare["hasTitle"].toBool());
  EXPECT_TRUE(bare["empty"].toBool());
  // Sessions older than the list's reach are not "no sessions at all".
  EXPECT_EQ(str(bare, "emptyTitle"), "最近 90 天没有会话记录");
  EXPECT_EQ(str(bare, "emptyText"), "有 agent 工作过之后，这里每天一行");
}

class TimelineTest : public DayViewTest {};

TEST_F(TimelineTest, BarSpans) {
  const auto [start, end] = lumivore_core::analysis::day_bounds(date);
  // One event: a minute wide, raised to 0.3 % of the day (4 min 19.2 s).
  const BarSpan one = bar_span(local_ms(date, 10, 0), local_ms(date, 10, 0), start, end);
  EXPECT_FLOAT_EQ(one.width, 0.003F);
  const BarSpan late = bar_span(local_ms(date, 23, 59, 30), local_ms(date, 23, 59, 30), start, end);
  // At 23:59:30 left is about 0.99965, so left + 0.003 is above 1. The expectation therefore asks
  // for the full minimum width rather than a bar cut off at the day's end.
  EXPECT_FLOAT_EQ(late.left + late.width, std::max(1.0F, late.left + 0.003F));
  // Ends one minute before noon because bar_span adds that minute back: 06:00 to 12:00 is 0.25 to
  // 0.5 of the day.
  const BarSpan hour = bar_span(local_ms(date, 6, 0), local_ms(date, 12, 0) - 60000, start, end);
  EXPECT_FLOAT_EQ(hour.left, 0.25F);
  EXPECT_FLOAT_EQ(hour.width, 0.25F);
}

TEST_F(TimelineTest, PeriodsAgentsIdsAndOpacity) {
  Day d;
  const std::int64_t ten = local_ms(date, 10, 0);
  // Session a's events are exactly 600000 ms apart and stay one period, so a split needs a gap
  // beyond ten minutes.
  d.sessions.push_back(session("a", Agent::Codex, {ten, ten + 600000}));
  d.sessions.push_back(session("b", Agent::Claude, {ten, ten + 600001}));
  d.sessions.back().session.is_auto = true;
  d.sessions.push_back(session("c", Agent::Codex, {ten}));
  d.sessions.back().session.is_auto = true;
  d.sessions.back().session.hidden = false;
  d.sessions.push_back(session("d", Agent::Codex, {ten}));
  d.sessions.back().session.hidden = true;
  SessionAudit audited;
  audited.key = "a";
  audited.fresh = 1000;
  audited.cache_read = 234;
  d.audit.sessions.push_back(audited);
  // Tracks follow the order of each agent's first session, so Codex, seen first in a, gets track 0
  // and Claude track 1.
  const QVariantMap tl = day_timeline(d, date, false, local_ms(date, 12, 0));
  const QVariantList agents = list(tl, "agents");
  ASSERT_EQ(agents.size(), 2);
  EXPECT_EQ(agents[0].toMap()["agent"].toInt(), static_cast<int>(Agent(Agent::Codex).ordinal()));
  EXPECT_EQ(tl["height"].toInt(), 56);
  const QVariantList codex = list(list(tl, "tracks")[0].toMap(), "bars");
  const QVariantList claude = list(list(tl, "tracks")[1].toMap(), "bars");
  ASSERT_EQ(codex.size(), 3);   // a as one period, c, d
  ASSERT_EQ(claude.size(), 2);  // 10 min 1 ms apart: two periods
  // The expected ids read as session index × 1000 + period index: b's second period is 1001, c's
  // only bar is 2000.
  EXPECT_EQ(codex[0].toMap()["id"].toLongLong(), 0);
  EXPECT_EQ(claude[1].toMap()["id"].toLongLong(), 1001);
  EXPECT_EQ(codex[1].toMap()["id"].toLongLong(), 2000);
  EXPECT_FALSE(codex[0].toMap()["dim"].toBool());
  EXPECT_TRUE(claude[0].toMap()["dim"].toBool());   // automatic, no stored flag
  EXPECT_FALSE(codex[1].toMap()["dim"].toBool());   // automatic, shown by choice
  EXPECT_TRUE(codex[2].toMap()["dim"].toBool());    // hidden
  // a's tip tokens are its audit row's fresh plus cache_read, 1000 + 234 = 1234, matched by key; b
  // has no audit row and so gets an empty string.
  EXPECT_EQ(str(codex[0].toMap(), "tokens"), "1234");
  EXPECT_EQ(str(claude[0].toMap(), "tokens"), "");
  EXPECT_EQ(str(codex[0].toMap(), "period"), "10:00 – 10:10 · 10 分钟");
  // A single event shows as a one-minute period, the same minute bar_span adds to the end.
  EXPECT_EQ(str(codex[1].toMap(), "period"), "10:00 – 10:00 · 1 分钟");
}

TEST_F(TimelineTest, NowMarkAndLabels) {
  Day d;
  // At noon of the shown day now sits just past 0.49. For the day before, now falls outside that
  // day and the value is negative.
  EXPECT_GT(day_timeline(d, date, false, local_ms(date, 12, 0))["now"].toDouble(), 0.49);
  EXPECT_LT(day_timeline(d, ymd(2026, 5, 10), false, local_ms(date, 12, 0))["now"].toDouble(), 0);
  QStringList wide;
  for (const QVariant& l : list(day_timeline(d, date, false, 0), "labels")) wide << str(l.toMap(), "text");
  // Stepping by 3 hours from 00:00 to 24:00 inclusive gives 9 labels; stepping by 6 gives the 5
  // listed below.
  EXPECT_EQ(wide.size(), 9);
  QStringList narrow;
  for (const QVariant& l : list(day_timeline(d, date, true, 0), "labels")) narrow << str(l.toMap(), "text");
  EXPECT_EQ(narrow, (QStringList{"00:00", "06:00", "12:00", "18:00", "24:00"}));
}

class AuditTest : public DayViewTest {};

// tags and flags get the same list: tags takes a copy before flags takes it by move.
SessionAudit audit_row(std::string key, double cost, std::vector<std::string> tags = {}) {
  SessionAudit s;
  s.key = std::move(key);
  s.title = s.key;
  s.cost = cost;
  s.tags = tags;
  s.flags = std::move(tags);
  return s;
}

// The cheap 0.999 row goes in right after q2. With q3 expected at index 3 and q7 at 7, that row is
// not among the eight shown.
TEST_F(AuditTest, FirstEightActiveRows) {
  std::vector<SessionAudit> rows;
  for (int i = 0; i < 12; ++i) {
    rows.push_back(audit_row("q" + std::to_string(i), 1.0));
    if (i == 2) rows.push_back(audit_row("cheap", 0.999));
  }
  const auto shown = active_audits(rows, 8);
  ASSERT_EQ(shown.size(), 8U);
  EXPECT_EQ(shown[3]->key, "q3");
  EXPECT_EQ(shown[7]->key, "q7");
}

// 1 over-limit call out of 4 gives 25%. A wide row shows two badges with all three tags in its
// tip; a narrow row shows one. A row built without an agent reports -1.
TEST_F(AuditTest, BadgesAndColumns) {
  lumivore_core::analysis::Audit audit;
  audit.calls = 4;
  audit.over_limit = 1;
  audit.sessions.push_back(audit_row("a", 0.2, {"大上下文", "多调用", "低缓存"}));
  const QVariantMap wide = audit_section(audit, false);
  const QVariantMap row = list(wide, "rows")[0].toMap();
  EXPECT_EQ(row["badges"].toStringList().size(), 2);
  EXPECT_EQ(str(row, "badgeTip"), "大上下文 · 多调用 · 低缓存");
  EXPECT_EQ(str(list(wide, "stats")[1].toMap(), "label"), "超过 15 万的调用");
  EXPECT_EQ(str(list(wide, "stats")[1].toMap(), "value"), "25%");
  const QVariantMap narrow_row = list(audit_section(audit, true), "rows")[0].toMap();
  EXPECT_EQ(narrow_row["badges"].toStringList(), QStringList{"大上下文"});
  EXPECT_EQ(narrow_row["agent"].toInt(), -1);
}

}  // namespace
}  // namespace lumivore::journal
