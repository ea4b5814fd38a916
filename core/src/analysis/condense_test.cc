/*
 * Pins the exact Markdown that condense_day, condense_week and condense_session produce from
 * hand-built records, and how each one shrinks under a character budget. The fixture sets TZ to
 * UTC so every timestamp built by testing::at prints as the same clock time. day_session fills a
 * DaySession's derived fields from its messages, while sample_week and sample_session supply the
 * week and session inputs. Most checks compare whole strings, so any change to the output wording
 * must be mirrored here. The budget tests instead count markers and characters.
 */
#include "analysis/condense.h"

#include <gtest/gtest.h>
#include <time.h>

#include "testing/analysis_fixture.h"
#include "testing/temp_env.h"
#include "base/utf8.h"

namespace lumivore_core::analysis {
namespace {

using model::Agent;
using model::MsgKind;
using testing::at;
using testing::date;

const Date kDay = date(2024, 1, 10);

// Sets the kind, timestamp, text, optional tool or meta name and error flag; every other field
// keeps its default.
model::Message message(MsgKind kind, std::optional<std::int64_t> ts, std::string text,
                       std::optional<std::string> name = std::nullopt, bool is_error = false) {
  model::Message m;
  m.kind = kind;
  m.ts = ts;
  m.text = std::move(text);
  m.name = std::move(name);
  m.is_error = is_error;
  return m;
}

// Counts non-overlapping occurrences: after each match the search resumes past the match, so "aa"
// in "aaaa" counts 2.
std::size_t count(const std::string& text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

class CondenseTest : public ::testing::Test {
 protected:
  // Condensed times are local clock times, so TZ is set to UTC and tzset re-reads it; at(kDay, 9)
  // then prints as 09:00.
  CondenseTest() {
    env_.set("TZ", "UTC");
    ::tzset();
  }
  // Unsets TZ and calls tzset again so later tests see the process default.
  ~CondenseTest() override {
    env_.unset("TZ");
    ::tzset();
  }

  // first and last come from the first and last message timestamps, and are 0 when a timestamp is
  // missing or there are no messages. Each User message's index is recorded as a prompt, so
  // prompts equals the number of user messages.
  static DaySession day_session(std::string title, std::vector<model::Message> msgs) {
    DaySession s;
    s.session.agent = Agent::Claude;
    s.session.title = std::move(title);
    s.session.project = "alpha";
    s.msgs = std::move(msgs);
    s.first = s.msgs.empty() ? 0 : s.msgs.front().ts.value_or(0);
    s.last = s.msgs.empty() ? 0 : s.msgs.back().ts.value_or(0);
    for (std::size_t i = 0; i < s.msgs.size(); ++i) {
      if (s.msgs[i].kind == MsgKind::User) s.prompt_at.push_back(i);
    }
    s.prompts = static_cast<std::int64_t>(s.prompt_at.size());
    return s;
  }

  lumivore_core::testing::ScopedEnv env_;
};

// One session rendered in full. Money is printed with two decimals (1.234 → $1.23) and context
// sizes in 万 (150000 → 15.0 万, 12345 → 1.23 万). The table cell turns the title's "|" into "/"
// while the heading keeps it. Prompt newlines become spaces, and only the last reply is quoted.
TEST_F(CondenseTest, DayText) {
  Day d;
  d.date = "2024-01-10";
  d.first = at(kDay, 9);
  d.last = at(kDay, 15, 30);
  d.session_count = 1;
  d.prompts = 2;
  d.active_minutes = 35;
  d.long_runs = 1;
  d.longest_run = 35;
  d.agent_minutes = 41;
  d.peak_parallel = 1;
  d.tool_calls = 3;
  d.tool_failures = 1;
  d.compactions = 1;
  d.cost = 1.234;
  d.tokens = 123456;
  d.by_agent = {{"Claude Code", 1.234}};
  d.by_project = {{"alpha", 1.0}, {"beta", 0.234}};
  d.audit.calls = 5;
  d.audit.avg_context = 12345;
  d.audit.cache_hit = 0.5;
  d.audit.subagent_share = 0.25;
  d.audit.top_share = 1.0;
  d.audit.findings = {"成本集中：「Parser|fix」一个会话占当天 100%"};
  SessionAudit s;
  s.title = "Parser|fix";
  s.agent = Agent::Claude;
  s.cost = 1.234;
  s.calls = 5;
  s.peak_context = 150000;
  s.avg_context = 12345;
  s.cache_hit = 0.5;
  s.prompts = 2;
  s.flags = {"a", "b"};
  d.audit.sessions = {s};
  DaySession ds = day_session("Parser|fix", {message(MsgKind::User, at(kDay, 9), "line1\nline2"),
                                             message(MsgKind::Assistant, at(kDay, 9, 5), "first reply"),
                                             message(MsgKind::User, at(kDay, 9, 30), "again"),
                                             message(MsgKind::Assistant, at(kDay, 9, 31), "last\nreply")});
  ds.tools = 3;
  ds.failures = 1;
  // Overrides last so the heading's active span reads 09:00–09:30 rather than ending at the last
  // reply's 09:31.
  ds.last = at(kDay, 9, 30);
  d.sessions = {ds};
  EXPECT_EQ(condense_day(d, 80000),
            "日期：2024-01-10\n\n## 指标\n- 会话 1 个，提问 2 次\n- 首次/最后活动：09:00 / 15:30\n"
            "- 用户活跃时长约 35 分钟（按提问时间，间隔 ≤30 分钟算连续），≥30 分钟的连续工作时段 1 个，最长 35 分钟\n"
            "- agent 运行时长约 41 分钟（含无人值守的自动运行）\n- 同一 15 分钟内最多并行 1 个会话\n"
            "- 工具调用 3 次，失败 1 次；被中断 0 次；上下文压缩 1 次\n- API 等价花费 $1.23，token 123456\n"
            "- 按 agent：Claude Code $1.23\n- 按项目：alpha $1.00，beta $0.23\n"
            "\n## Token 效率审计\n- 调用 5 次，平均上下文 1.23 万，上下文超过 15.0 万 的调用 0 次\n"
            "- 缓存命中率 50%，高价模型花费占 0%，子代理花费占 25%，最贵会话占 100%\n- 长会话 0 个\n"
            "- 发现：成本集中：「Parser|fix」一个会话占当天 100%\n"
            "\n| 会话 | agent | 花费 | 调用 | 上下文峰值/平均 | 缓存命中 | 提问 | 标记 |\n|---|---|---|---|---|---|---|---|\n"
            "| Parser/fix | Claude Code | $1.23 | 5 | 15.0 万/1.23 万 | 50% | 2 | a；b |\n"
            "\n## 会话\n"
            "\n### [Claude Code] Parser|fix（项目：alpha）\n活跃 09:00–09:30，提问 2，工具调用 3（失败 1）\n"
            "- 提问 09:00：line1 line2\n- 提问 09:30：again\n- 最后回复：last reply\n");
}

// Twenty sessions with two 400-character prompts each: the audit table lists 12 of them while
// every session keeps its own block.
TEST_F(CondenseTest, DayBlocksShareTheBudgetAndTheTableShowsTwelve) {
  Day d;
  d.date = "2024-01-10";
  for (int i = 0; i < 20; ++i) {
    d.audit.sessions.emplace_back().title = "s" + std::to_string(i);
    d.sessions.push_back(day_session("s" + std::to_string(i), {message(MsgKind::User, at(kDay, 9), std::string(400, 'x')),
                                                               message(MsgKind::User, at(kDay, 10), std::string(400, 'y'))}));
  }
  // A budget far above the text's size, so only the per-prompt clip applies.
  const std::string whole = condense_day(d, 1'000'000);
  EXPECT_EQ(count(whole, "\n| s"), 12u);
  EXPECT_EQ(count(whole, "\n### "), 20u);
  EXPECT_EQ(count(whole, "…"), 40u);  // each prompt clipped to 300, no block cut

  // A small budget: every block cut to its share of at least 600
  // characters, then the whole text to the budget.
  const std::string cut = condense_day(d, 5000);
  // 5000 characters plus the closing ellipsis.
  EXPECT_EQ(utf8::count(cut), 5001u);
  EXPECT_TRUE(cut.ends_with("…"));
  const std::size_t first = cut.find("\n### ");
  const std::size_t second = cut.find("\n### ", first + 1);
  // The first session block, measured from its leading newline, is 600 characters plus its own
  // ellipsis.
  EXPECT_EQ(utf8::count(std::string_view(cut).substr(first, second - first)), 601u);
  EXPECT_TRUE(std::string_view(cut).substr(0, second).ends_with("…"));
}

// Seven days from 2024-01-08, with totals summed from the arrays. Only the first and third days
// have prompts, which decides which days appear when they have no report.
Week sample_week() {
  Week w;
  w.start = date(2024, 1, 8);
  const std::int64_t tokens[] = {123456789, 5000, 26000, 0, 0, 0, 0};
  const std::int64_t prompts[] = {5, 0, 3, 0, 0, 0, 0};
  for (int i = 0; i < 7; ++i) {
    w.days.push_back(WeekDay{.tokens = tokens[i], .prompts = prompts[i], .date = add_days(w.start, i)});
    w.tokens += tokens[i];
    w.prompts += prompts[i];
  }
  w.cost = 10.5;
  w.active_minutes = 150;
  w.prev_tokens = 120000;
  w.prev_cost = 2;
  w.agents = {{Agent::Claude, 123456789, 10}, {Agent::Codex, 26000, 0.5}};
  w.projects = {{"alpha", 123456789, 120000, 10}};
  w.audit.calls = 3;
  w.audit.avg_context = 200000;
  w.audit.over_limit = 1;
  w.audit.cache_hit = 0.1;
  w.audit.premium_share = 0.8;
  w.audit.long_sessions = 1;
  w.audit.findings = {"高价模型花费占 80%"};
  // Only the first audit session has flags, and the week text lists just that one.
  w.audit.sessions.resize(2);
  w.audit.sessions[0].title = "Big";
  w.audit.sessions[0].project = "alpha";
  w.audit.sessions[0].flags = {"上下文峰值 25.0 万"};
  w.audit.sessions[1].title = "Calm";
  w.audit.sessions[1].project = "beta";
  return w;
}

// Days with a report are quoted. 01-10 has prompts but no report, so it gets a one-line note of
// its tokens and prompts. The four empty days after it and the flagless session "Calm" are left
// out. Token counts use 亿 and 万 (123456789 → 1.23 亿, 26000 → 3 万), and 150 active minutes read as
// 约 2 小时.
TEST_F(CondenseTest, WeekText) {
  const std::vector<std::pair<Date, std::string>> reports = {{date(2024, 1, 8), "周一报告"},
                                                             {date(2024, 1, 9), "周二报告"}};
  EXPECT_EQ(condense_week(sample_week(), reports, 60000),
            "周：2024-01-08 – 2024-01-14\n\n## 指标\n- token 1.23 亿（上周 12 万），API 等价 $10.50（上周 $2.00）\n"
            "- 提问 8 次，活跃约 2 小时\n"
            "- 每天：01-08 1.23 亿 / 5 问，01-09 0 万 / 0 问，01-10 3 万 / 3 问，01-11 0 万 / 0 问，01-12 0 万 / 0 问，"
            "01-13 0 万 / 0 问，01-14 0 万 / 0 问\n"
            "- 按 agent：Claude Code 1.23 亿，Codex 3 万\n- 按项目（本周 / 上周）：alpha 1.23 亿 / 12 万\n"
            "\n## 本周 Token 审计\n- 调用 3 次，平均上下文 20.0 万，超过 15.0 万 的调用 1 次，缓存命中 10%，高价模型占 80%，"
            "子代理占 0%，长会话 1 个\n- 发现：高价模型花费占 80%\n- 会话「Big」（alpha）：上下文峰值 25.0 万\n"
            "\n## 每天的日报\n\n### 2024-01-08\n周一报告\n\n### 2024-01-09\n周二报告\n"
            "\n### 2024-01-10\n（没有日报）token 3 万，提问 3 次\n");
}

TEST_F(CondenseTest, WeekReportsKeepTheirShareEvenOverBudget) {
  const std::vector<std::pair<Date, std::string>> reports = {{date(2024, 1, 8), std::string(2000, 'r')}};
  EXPECT_NE(condense_week(sample_week(), reports, 100000).find(std::string(2000, 'r') + "\n"), std::string::npos);
  // Little room left: the report's block still gets 800 characters.
  const std::string text = condense_week(sample_week(), reports, 3000);
  const std::size_t block = text.find("\n### 2024-01-08\n");
  ASSERT_NE(block, std::string::npos);
  // The block is 800 characters before its ellipsis: the 16-character heading "\n### 2024-01-08\n"
  // and 784 report characters. The 01-10 line follows untouched.
  EXPECT_EQ(text.substr(block), "\n### 2024-01-08\n" + std::string(800 - 16, 'r') + "…" +
                                    "\n### 2024-01-10\n（没有日报）token 3 万，提问 3 次\n");
  // The metrics alone exceed the budget: the final clip cuts there.
  const std::string small = condense_week(sample_week(), reports, 100);
  // 100 characters plus the ellipsis.
  EXPECT_EQ(utf8::count(small), 101u);
  EXPECT_TRUE(small.ends_with("…"));
}

// A Codex session with no project, which prints as (未知).
model::SessionInfo sample_session() {
  model::SessionInfo s;
  s.title = "Fix bug";
  s.agent = Agent::Codex;
  s.created_at = at(kDay, 9);
  s.updated_at = at(kDay, 10, 30);
  s.user_msgs = 1;
  s.assistant_msgs = 1;
  return s;
}

// Thinking and successful tool results are dropped, and a tool call without a name is labelled
// "tool". A failed result keeps only its first line, with the CRLF removed. The compact meta
// becomes a compaction note and other meta is dropped. Child sessions are listed by title in the
// header.
TEST_F(CondenseTest, SessionText) {
  std::vector<model::SessionInfo> children(2);
  children[0].title = "Sub one";
  children[1].title = "Sub two";
  const std::vector<model::Message> msgs = {
      message(MsgKind::User, at(kDay, 9), "hi"),
      message(MsgKind::Thinking, at(kDay, 9), "hidden"),
      message(MsgKind::ToolCall, at(kDay, 9), "ls", "Bash"),
      message(MsgKind::ToolCall, at(kDay, 9), "cat"),
      message(MsgKind::ToolResult, at(kDay, 9), "fine"),
      message(MsgKind::ToolResult, at(kDay, 9), "boom\r\nmore", std::nullopt, true),
      message(MsgKind::Meta, at(kDay, 9), "", "compact"),
      message(MsgKind::Meta, at(kDay, 9), "other"),
      message(MsgKind::Assistant, at(kDay, 9, 1), "done"),
  };
  EXPECT_EQ(condense_session(sample_session(), msgs, children, 60000, 0.5),
            "会话：Fix bug\nAgent：Codex\n项目：(未知)\n时间：2024-01-10 09:00 → 2024-01-10 10:30\n"
            "提问 1 条，回复 1 条，API 等价花费 $0.50\n子代理 2 个：Sub one；Sub two\n"
            "\n[用户 09:00]\nhi\n  ▸ Bash ls\n  ▸ tool cat\n  ✗ 失败：boom\n  （上下文已压缩）\n[助手] done\n");
  // With no messages and no children only the header remains, and a zero cost still prints as
  // $0.00.
  EXPECT_EQ(condense_session(sample_session(), {}, {}, 60000, 0),
            "会话：Fix bug\nAgent：Codex\n项目：(未知)\n时间：2024-01-10 09:00 → 2024-01-10 10:30\n"
            "提问 1 条，回复 1 条，API 等价花费 $0.00\n");
}

// Twenty 200-character tool calls and a 2000-character reply, condensed at shrinking budgets to
// reach each detail level in turn.
TEST_F(CondenseTest, SessionFallsBackToLessDetail) {
  std::vector<model::Message> msgs = {message(MsgKind::User, at(kDay, 9), "go")};
  for (int i = 0; i < 20; ++i) msgs.push_back(message(MsgKind::ToolCall, at(kDay, 9), std::string(200, 't'), "Bash"));
  msgs.push_back(message(MsgKind::Assistant, at(kDay, 10), std::string(2000, 'a')));
  const model::SessionInfo s = sample_session();

  // Level 1 shows eight tool calls and folds the rest into one "▸ …" line. It clips tool text to
  // 160 characters and the reply to 1500.
  const std::string level1 = condense_session(s, msgs, {}, 1'000'000, 0);
  EXPECT_EQ(count(level1, "  ▸ Bash "), 8u);
  EXPECT_EQ(count(level1, "  ▸ …\n"), 1u);
  EXPECT_NE(level1.find(std::string(1500, 'a') + "…"), std::string::npos);
  EXPECT_NE(level1.find(std::string(160, 't') + "…"), std::string::npos);

  // A budget one below level 1's size is expected to yield level 2: the same eight calls, with
  // tool text clipped to 100 and the reply to 600.
  const std::string level2 = condense_session(s, msgs, {}, level1.size() - 1, 0);
  EXPECT_EQ(count(level2, "  ▸ Bash "), 8u);
  EXPECT_NE(level2.find("[助手] " + std::string(600, 'a') + "…"), std::string::npos);
  EXPECT_NE(level2.find(std::string(100, 't') + "…\n"), std::string::npos);

  // Level 3 drops all tool lines and clips the reply to 300.
  const std::string level3 = condense_session(s, msgs, {}, level2.size() - 1, 0);
  EXPECT_EQ(count(level3, "▸"), 0u);
  EXPECT_NE(level3.find("[助手] " + std::string(300, 'a') + "…"), std::string::npos);

  // At 200 even level 4 is over budget, so the final clip cuts the text to 200 characters plus the
  // ellipsis.
  const std::string level4 = condense_session(s, msgs, {}, 200, 0);
  EXPECT_EQ(count(level4, "▸"), 0u);
  EXPECT_EQ(utf8::count(level4), 201u);
  EXPECT_TRUE(level4.ends_with("…"));
}

}  // namespace
}  // namespace lumivore_core::analysis
