/*
 * Tests audit() against a fixture index that holds one known Claude session, so a lookup of
 * "claude:known" finds its details and other keys find nothing. call() and day_session() build
 * minimal inputs. Table-driven cases check each session rule's flag and tag, the session and
 * period figures, and each period finding. Other tests cover title cutting, the empty audit, and
 * an index error ending the audit.
 */
#include "analysis/audit.h"

#include <gtest/gtest.h>

#include "testing/temp_env.h"
#include "testing/test_index.h"

namespace lumivore_core::analysis {
namespace {

// One call of `key` (a sub-agent's when `parent` is set).
index::UsageCall call(std::string key, double cost, std::int64_t input, std::int64_t cache_reads = 0,
                   std::optional<std::string> parent = std::nullopt, std::string model = "claude-haiku-4-5") {
  // Output and cache writes are left unset; the expected figures below treat them as 0, so context
  // is input plus cache reads.
  index::UsageCall c;
  c.session_key = std::move(key);
  c.parent_key = std::move(parent);
  c.model = std::move(model);
  c.input = input;
  c.cache_reads = cache_reads;
  c.cost = cost;
  return c;
}

DaySession day_session(std::string key, std::int64_t prompts, std::int64_t failures = 0, int compacts = 0) {
  DaySession d;
  d.session.key = std::move(key);
  d.session.title = "Day title";
  d.session.project = "alpha";
  d.session.agent = model::Agent::Codex;
  d.prompts = prompts;
  d.failures = failures;
  // Each compaction is a message named "compact", the form count_compactions counts.
  for (int i = 0; i < compacts; ++i) d.msgs.emplace_back().name = "compact";
  return d;
}

std::string joined(const std::vector<std::string>& items) {
  std::string out;
  // Joins with " | " so a whole list compares as one string; an empty list gives "".
  for (const std::string& s : items) out += (out.empty() ? "" : " | ") + s;
  return out;
}

class AuditTest : public ::testing::Test {
 protected:
  // The only session the index knows; its project path /w/alpha is expected back as project
  // "alpha".
  AuditTest() : index_(dir_ / "index.db") {
    model::FileDelta d;
    d.agent = model::Agent::Claude;
    d.path = "/logs/known.jsonl";
    d.key = "claude:known";
    d.native_id = "known";
    d.kind = model::SessionKind::Main;
    d.custom_title = "Known title";
    d.project_path = "/w/alpha";
    d.full_replace = true;
    EXPECT_TRUE(index_.writer().apply(std::span(&d, 1)));
  }

  Audit run(const std::vector<index::UsageCall>& calls, const std::vector<DaySession>& days = {},
            Period period = Period::Day) {
    // The fixture's index supplies details for sessions not among `days`.
    auto a = audit(calls, days, index_.reader(), period);
    EXPECT_TRUE(a) << a.error().to_string();
    // On failure an empty Audit comes back, so later checks fail instead of reading an error.
    return a ? std::move(a).value() : Audit();
  }

  testing::TempDir dir_;
  testing::TestIndex index_;
};

TEST_F(AuditTest, SessionRulesGiveTheirFlagsAndTags) {
  struct Case {
    const char* name;
    std::vector<index::UsageCall> calls;
    std::vector<DaySession> days;
    const char* flags;
    const char* tags;
    bool is_long;
  };
  // Cache reads of nine tenths keep rule 4 quiet where a case is about
  // something else.
  const std::vector<Case> cases = {
      {"peak at the threshold", {call("s", 0.1, 20000, 180000)}, {}, "上下文峰值 20.0 万", "上下文大", true},
      {"peak below it", {call("s", 0.1, 19999, 180000)}, {}, "", "", false},
      {"two compactions", {call("s", 0.1, 1, 9)}, {day_session("s", 1, 0, 2)}, "压缩 2 次", "压缩 2 次", true},
      {"300 calls", std::vector<index::UsageCall>(300, call("s", 0, 1, 9)), {}, "调用 300 次", "调用多", true},
      {"poor cache on a dear session", {call("s", 5.0, 50, 50)}, {}, "缓存命中 50%", "缓存命中 50%", false},
      {"dear prompt", {call("s", 12.0, 1, 9)}, {day_session("s", 1)}, "每次提问 $12.0", "每次提问 $12.0", false},
      {"prompt just below", {call("s", 9.99, 1, 9)}, {day_session("s", 1)}, "", "", false},
      {"unattended run", {call("s", 6.0, 1, 9)}, {day_session("s", 0)}, "无人提问的自动运行", "无人提问的自动运行",
       false},
      {"not a day session: no prompt rules", {call("s", 12.0, 1, 9)}, {}, "", "", false},
      {"tool failures", {call("s", 0.1, 1, 9)}, {day_session("s", 1, 10)}, "工具失败 10 次", "工具失败 10 次", false},
      {"sub-agents only", {call("s/a", 1.0, 1, 9, "s")}, {}, "子代理占 100%", "子代理占 100%", false},
      {"several rules in order",
       {call("s", 30.0, 250000, 0)},
       {day_session("s", 2, 12, 3)},
       "上下文峰值 25.0 万 | 压缩 3 次 | 缓存命中 0% | 每次提问 $15.0 | 工具失败 12 次",
       "上下文大 | 压缩 3 次 | 缓存命中 0% | 每次提问 $15.0 | 工具失败 12 次",
       true},
  };
  // Worked numbers: input 20000 plus 180000 reads makes a peak of exactly 200000, which meets the
  // >= line, and 19999 falls one short. Cost 5.0 with 50 input and 50 reads gives a hit rate of
  // 0.5, below 0.6. 300 calls meet kManyCalls exactly. In the last case, 250000 context with no
  // reads gives 0%, $30 over 2 prompts gives $15.0, and no parent means no sub-agent flag.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Audit a = run(c.calls, c.days);
    // Every case has one root session "s"; the sub-agent call "s/a" names "s" as parent and lands
    // there.
    ASSERT_EQ(a.sessions.size(), 1u);
    EXPECT_EQ(a.sessions[0].key, "s");
    EXPECT_EQ(joined(a.sessions[0].flags), c.flags);
    EXPECT_EQ(joined(a.sessions[0].tags), c.tags);
    // Only peak, compactions and call count make a session long; cost, cache and failures do not.
    EXPECT_EQ(a.long_sessions, c.is_long ? 1 : 0);
  }
}

TEST_F(AuditTest, SessionFiguresAndDetails) {
  // For known, contexts 100+300 and 500+100 give peak 600, average 500, hit 400/1000 = 0.4 and
  // fresh 600. Period contexts are 1000 + 1000 + 10 = 2010, and cost is 1 + 3 + 0.5 + 0.25 = 4.75.
  const Audit a = run({call("claude:known", 1.0, 100, 300), call("claude:known/sub", 3.0, 500, 100, "claude:known"),
                       call("codex:d", 0.5, 1000), call("claude:nowhere", 0.25, 10)},
                      {day_session("codex:d", 4, 1, 1)});
  // Sorted by cost: known 4.0, codex:d 0.5, claude:nowhere 0.25.
  ASSERT_EQ(a.sessions.size(), 3u);
  const SessionAudit& known = a.sessions[0];
  EXPECT_EQ(known.key, "claude:known");
  EXPECT_EQ(known.title, "Known title");
  EXPECT_EQ(known.project, "alpha");
  // known is not a day session, so its agent, title and project come from the index.
  EXPECT_EQ(known.agent, model::Agent::Claude);
  EXPECT_EQ(known.calls, 2);
  EXPECT_DOUBLE_EQ(known.cost, 4.0);
  EXPECT_DOUBLE_EQ(known.subagent_cost, 3.0);
  EXPECT_EQ(known.fresh, 600);
  EXPECT_EQ(known.cache_read, 400);
  EXPECT_EQ(known.peak_context, 600);
  EXPECT_EQ(known.avg_context, 500);
  EXPECT_DOUBLE_EQ(known.cache_hit, 0.4);
  const SessionAudit& day = a.sessions[1];
  EXPECT_EQ(day.title, "Day title");
  EXPECT_EQ(day.agent, model::Agent::Codex);
  EXPECT_EQ(day.prompts, 4);
  EXPECT_EQ(day.failures, 1);
  EXPECT_EQ(day.compactions, 1);
  // claude:nowhere is in neither source, so its details stay empty.
  const SessionAudit& unknown = a.sessions[2];
  EXPECT_EQ(unknown.title, "");
  EXPECT_FALSE(unknown.agent);

  EXPECT_EQ(a.calls, 4);
  EXPECT_DOUBLE_EQ(a.cost, 4.75);
  EXPECT_EQ(a.avg_context, 2010 / 4);
  EXPECT_DOUBLE_EQ(a.cache_hit, 400.0 / 2010.0);
  EXPECT_DOUBLE_EQ(a.subagent_share, 3.0 / 4.75);
  EXPECT_DOUBLE_EQ(a.top_share, 4.0 / 4.75);
}

TEST_F(AuditTest, PeriodFindings) {
  struct Case {
    const char* name;
    std::vector<index::UsageCall> calls;
    Period period;
    const char* findings;
  };
  std::vector<index::UsageCall> many;
  // 1234 calls over five keys, the first 1000 with context 150001, give 1000/1234 = 81%. Each key
  // has about 247 calls and a tiny cost, so no other finding fires.
  for (int i = 0; i < 1234; ++i) many.push_back(call("k" + std::to_string(i % 5), 0.001, i < 1000 ? 150001 : 1, 0));
  const std::string long_title(40, 'x');
  // Two sessions over 200000 stay under the three needed for the long-session finding, but 2 of 5
  // calls over the limit is 40%. With three, 3 of 11 is 0.27, under 0.3. Context 150000 itself is
  // not over. Cost shares: 2 of 3 is 67%, each sub-agent root 1 of 5, and a hit rate of 50/100 at
  // cost 6 is low. In the premium case, 8 of 10 calls use the premium models.
  std::vector<Case> cases = {
      {"no calls", {}, Period::Day, ""},
      {"two long sessions",
       {call("a", 1, 1, 200000), call("b", 1, 1, 200000), call("c", 1, 1, 9), call("d", 1, 1, 9), call("e", 1, 1, 9)},
       Period::Day, "40% 的调用上下文超过 15 万（2 / 5 次）"},
      {"three long sessions",
       {call("a", 1, 1, 200000), call("b", 1, 1, 200000), call("c", 1, 1, 200000), call("d", 1, 1, 9),
        call("e", 1, 1, 9), call("f", 1, 1, 9), call("g", 1, 1, 9), call("h", 1, 1, 9), call("i", 1, 1, 9),
        call("j", 1, 1, 9), call("k", 1, 1, 9)},
       Period::Day, "长会话 3 个（上下文 ≥ 20 万、压缩 ≥ 2 次或调用 ≥ 300 次）"},
      {"one of three over the limit",
       {call("a", 0.1, 150001, 0), call("b", 0.1, 150000, 0), call("c", 0.1, 1, 0)}, Period::Day,
       "33% 的调用上下文超过 15 万（1 / 3 次）"},
      {"counts with commas", many, Period::Week, "81% 的调用上下文超过 15 万（1,000 / 1,234 次）"},
      {"cost in one session of the day", {call("claude:known", 2, 1, 9), call("b", 1, 1, 9)}, Period::Day,
       "成本集中：「Known title」一个会话占当天 67%"},
      {"cost in one session of the week", {call("claude:known", 2, 1, 9), call("b", 1, 1, 9)}, Period::Week,
       "成本集中：「Known title」一个会话占本周 67%"},
      {"low cache hit overall", {call("a", 2, 50, 50), call("b", 2, 50, 50), call("c", 2, 50, 50)}, Period::Day,
       "整体缓存命中率偏低：50%"},
      {"premium models", {call("a", 1, 1, 9, std::nullopt, "claude-opus-4-1"), call("b", 1, 1, 9), call("c", 1, 1, 9),
                          call("d", 1, 1, 9, std::nullopt, "claude-opus-4-1"), call("e", 1, 1, 9, std::nullopt, "gpt-5.5"),
                          call("f", 1, 1, 9, std::nullopt, "gpt-5.5"), call("g", 1, 1, 9, std::nullopt, "gpt-5.5"),
                          call("h", 1, 1, 9, std::nullopt, "gpt-5.5"), call("i", 1, 1, 9, std::nullopt, "gpt-5.5"),
                          call("j", 1, 1, 9, std::nullopt, "gpt-5.5")},
       Period::Day, "高价模型花费占 80%"},
      {"sub-agents", {call("a/x", 1, 1, 9, "a"), call("b", 1, 1, 9), call("c", 1, 1, 9), call("d/y", 1, 1, 9, "d"),
                      call("e", 1, 1, 9)},
       Period::Day, "子代理花费占 40%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(joined(run(c.calls, {}, c.period).findings), c.findings);
  }
}

TEST_F(AuditTest, LongTitleIsCutInTheFinding) {
  std::vector<DaySession> days = {day_session("s", 1)};
  // Thirty CJK characters plus two more; the finding keeps exactly the first thirty characters,
  // not thirty bytes.
  days[0].session.title = "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十多余";
  EXPECT_EQ(joined(run({call("s", 1, 1, 9)}, days).findings),
            "成本集中：「一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十」一个会话占当天 100%");
}

TEST_F(AuditTest, NoCallsIsTheEmptyAudit) {
  // With no calls every ratio stays 0 instead of dividing by zero.
  const Audit a = run({});
  EXPECT_TRUE(a.sessions.empty());
  EXPECT_EQ(a.calls, 0);
  EXPECT_EQ(a.cost, 0);
  EXPECT_EQ(a.cache_hit, 0);
  EXPECT_EQ(a.top_share, 0);
  EXPECT_EQ(a.premium_share, 0);
}

TEST_F(AuditTest, SessionLookupErrorEndsTheAudit) {
  // Without the table the lookup of claude:known, which is not a day session, fails, and the error
  // text names the table.
  ASSERT_TRUE(index_.writer().conn().exec("DROP TABLE sessions"));
  const auto a = audit(std::vector<index::UsageCall>{call("claude:known", 1, 1)}, {}, index_.reader(), Period::Day);
  ASSERT_FALSE(a);
  EXPECT_NE(a.error().to_string().find("sessions"), std::string::npos) << a.error().to_string();
}

}  // namespace
}  // namespace lumivore_core::analysis
