/*
 * Tests parse_plan over a table of replies, gather over sessions written for each case, and the
 * fixed prompt texts. The gather fixture queues FileDeltas and hidden flags. On first use it opens
 * an analysis store, writes the flags into it, then builds the index from the batch, all under
 * TZ=UTC. The gather cases cover sub-agent hits counted for their root, repeated snippets, title
 * matches, hidden sessions, the 30-session cap and per-session share, date bounds reaching the
 * search, and date-only listings.
 */
#include "analysis/history.h"

#include <gtest/gtest.h>
#include <time.h>

#include <string>
#include <vector>

#include "testing/temp_env.h"
#include "base/utf8.h"
#include "base/ai_scratch.h"
#include "testing/test_index.h"

namespace lumivore_core::history {
namespace {

using model::MsgKind;

// One parse_plan case. name is printed when the plan differs.
struct PlanCase {
  std::string name;
  std::string reply;
  Plan plan;
};

TEST(HistoryPlanTest, ParsePlanCases) {
  const Plan none;
  // Ten queries to show that only the first eight are kept.
  const std::string ten = R"({"queries": ["q1","q2","q3","q4","q5","q6","q7","q8","q9","q10"]})";
  // The "every field" case shows that a repeated key inside a nested unknown member is accepted,
  // while a repeated top-level key gives the default plan. The " b " case shows queries are
  // trimmed before the two-character minimum applies.
  const PlanCase cases[] = {
      {"prose around one object", "Sure! Here:\n{\"queries\": [\"lexer bug\"], \"from\": null}\nHope it helps.",
       Plan{{"lexer bug"}, std::nullopt, std::nullopt, std::nullopt}},
      {"every field", R"({"queries":[],"from":"2024-01-01","to":"2024-01-07","agent":"codex","extra":{"a":1,"a":2}})",
       Plan{{}, "2024-01-01", "2024-01-07", "codex"}},
      {"no braces", "queries: lexer", none},
      {"closing brace first", "} {\"queries\": [\"abc\"]", none},
      {"two objects", R"({"queries": ["abc"]} and {"queries": ["def"]})", none},
      {"a key twice", R"({"queries": ["abc"], "queries": ["def"]})", none},
      {"queries not an array", R"({"queries": "abc"})", none},
      {"a query not a text", R"({"queries": ["abc", 1]})", none},
      {"from not a text", R"({"queries": ["abc"], "from": 20240101})", none},
      {"broken JSON", R"({"queries": ["abc",]})", none},
      {"short queries dropped", R"({"queries": ["a", " b ", "ab", "  "]})", Plan{{"ab"}, {}, {}, {}}},
      {"at most eight", ten, Plan{{"q1", "q2", "q3", "q4", "q5", "q6", "q7", "q8"}, {}, {}, {}}},
  };
  // Compared with Plan's defaulted operator==, so every field must match.
  for (const PlanCase& c : cases) EXPECT_EQ(parse_plan(c.reply), c.plan) << c.name;
}

constexpr std::int64_t kDay1 = 1'704'067'200'000;  // 2024-01-01T00:00:00Z
constexpr std::int64_t kMin = 60'000;
// One day in milliseconds: 86,400,000.
constexpr std::int64_t kDayMs = 24 * 60 * kMin;

// Sessions written for one case each, in UTC.
class HistoryGatherTest : public ::testing::Test {
 protected:
  HistoryGatherTest() {
    env_.set("TZ", "UTC");
    ::tzset();
  }
  ~HistoryGatherTest() override { ::tzset(); }

  // Returns a reference into batch_. Use it before the next call to session, because push_back may
  // move the vector's elements.
  model::FileDelta& session(std::string key, std::optional<std::string> parent = std::nullopt) {
    model::FileDelta d;
    d.agent = model::Agent::Claude;
    d.path = "/logs/" + key;
    d.key = std::move(key);
    // A parent key makes the session a sub-agent. Otherwise it is a main session.
    d.kind = parent ? model::SessionKind::Subagent : model::SessionKind::Main;
    d.parent_key = std::move(parent);
    // Every session shares this path, which the excerpt headers show as project "proj".
    d.project_path = "/w/proj";
    d.full_replace = true;
    batch_.push_back(std::move(d));
    return batch_.back();
  }
  // Adds one message. User and assistant counts go up, and created_at and updated_at widen to take
  // in ts.
  static void say(model::FileDelta& d, MsgKind kind, std::string text, std::int64_t ts) {
    model::MsgRow m;
    m.kind = kind;
    m.text = std::move(text);
    m.ts = ts;
    if (kind == MsgKind::User) ++d.user_msgs;
    if (kind == MsgKind::Assistant) ++d.assistant_msgs;
    d.messages.push_back(std::move(m));
    // The first message sets both bounds. Later ones move created_at only earlier and updated_at
    // only later.
    d.created_at = d.created_at ? std::min(*d.created_at, ts) : ts;
    d.updated_at = d.updated_at ? std::max(*d.updated_at, ts) : ts;
  }

  index::Reader& open() {
    // The store first: the index attaches it only when it exists.
    auto store = analysis::AnalysisStore::open(dir_ / "analyses.db");
    EXPECT_TRUE(store);
    for (const auto& [key, hidden] : flags_) EXPECT_TRUE(store->set_hidden(key, hidden));
    index_.emplace(dir_ / "index.db");
    index_->apply(batch_);
    EXPECT_TRUE(index_->writer().refresh_auto(ai_scratch::dirs));
    // The store is kept open after the index is built, so tests can put reviews into it before
    // searching.
    store_.emplace(std::move(*store));
    db_ = &index_->reader();
    return *db_;
  }

  Excerpts run(const Plan& plan, std::size_t budget = 40000) {
    // Opens on first use only. A test may call open() itself first to add reviews, and later runs
    // reuse the same index.
    if (!db_) open();
    auto r = gather(*db_, &*store_, plan, budget);
    EXPECT_TRUE(r) << r.error().to_string();
    // On failure the error is reported and an empty Excerpts is returned, so the checks that
    // follow fail rather than crash.
    return r ? std::move(r).value() : Excerpts();
  }

  static std::vector<std::string> keys(const Excerpts& e) {
    std::vector<std::string> out;
    for (const Source& s : e.sources) out.push_back(s.key);
    return out;
  }
  static std::size_t count(const std::string& text, std::string_view what) {
    std::size_t n = 0;
    // The search resumes one byte after each match, so overlapping occurrences are counted too.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

  testing::TempDir dir_;
  testing::ScopedEnv env_;
  std::vector<model::FileDelta> batch_;
  std::vector<std::pair<std::string, bool>> flags_;
  std::optional<testing::TestIndex> index_;
  index::Reader* db_ = nullptr;
  std::optional<analysis::AnalysisStore> store_;
};

TEST_F(HistoryGatherTest, NoQueriesAndNoDatesFindNothing) {
  say(session("claude:a"), MsgKind::User, "lexer work", kDay1);
  // An unparseable to date and an agent do not count as a plan. With no queries and no from date,
  // nothing is searched.
  const Excerpts e = run(Plan{{}, std::nullopt, "not a date", "claude"});
  EXPECT_EQ(e.text, "");
  EXPECT_TRUE(e.sources.empty());
}

// Five hits in a sub-agent and two in its parent make one block of seven
// hits for the parent, with at most four excerpts, the review on one line.
TEST_F(HistoryGatherTest, HitsCountForTheRootSession) {
  model::FileDelta& p = session("claude:p");
  p.custom_title = "Lexer rework";
  say(p, MsgKind::User, "lexer tokens first", kDay1);
  say(p, MsgKind::Assistant, "lexer tokens second", kDay1 + kMin);
  model::FileDelta& a = session("claude:p/a", "claude:p");
  for (int i = 0; i < 5; ++i) say(a, MsgKind::User, "sub lexer tokens " + std::to_string(i), kDay1 + (2 + i) * kMin);
  open();
  analysis::Analysis review;
  // A session's review is stored under "session:" plus its key. Its two lines are shown joined on
  // one line.
  review.id = "session:claude:p";
  review.content = "line one\nline two";
  ASSERT_TRUE(store_->put(review));
  const Excerpts e = run(Plan{{"lexer tokens"}, {}, {}, {}});
  ASSERT_EQ(keys(e), (std::vector<std::string>{"claude:p"}));
  // updated_at is the parent's last message, kDay1 + kMin. The sub-agent's later messages do not
  // change it.
  EXPECT_EQ(e.sources[0], (Source{1, "claude:p", "Lexer rework", model::Agent::Claude, "proj", kDay1 + kMin}));
  // Seven hits: two in the parent and five in its sub-agent.
  EXPECT_TRUE(e.text.starts_with("\n[1] Lexer rework（Claude Code · 项目 proj · 2024-01-01 · 命中 7 处）\n"
                                 "AI 回顾：line one line two\n- …"))
      << e.text;
  // Only four of the seven hits get an excerpt line.
  EXPECT_EQ(count(e.text, "\n- …"), 4u);
  // No « or » marks are left in the text.
  EXPECT_EQ(count(e.text, "«") + count(e.text, "»"), 0u);
}

// The same snippet from two queries is listed once but counted twice; a
// title match counts without an excerpt; hidden sessions are left out.
TEST_F(HistoryGatherTest, RepeatedSnippetsAndTitleMatches) {
  model::FileDelta& a = session("claude:a");
  say(a, MsgKind::User, "parser crash", kDay1);
  model::FileDelta& t = session("claude:t");
  t.custom_title = "parser crash notes";
  say(t, MsgKind::User, "unrelated", kDay1 + kMin);
  model::FileDelta& h = session("claude:h");
  say(h, MsgKind::User, "parser crash hidden", kDay1 + 2 * kMin);
  // Hidden in the store, so claude:h is left out although it matches.
  flags_ = {{"claude:h", true}};
  // After trimming, both queries are the same text. Each finds the same hits, which count twice
  // but are listed once.
  const Excerpts e = run(Plan{{"parser crash", " parser crash "}, {}, {}, {}});
  // Title hits come first: equal counts keep the order of first appearance.
  EXPECT_EQ(keys(e), (std::vector<std::string>{"claude:t", "claude:a"}));
  // The title match counts once per query, 2 in all, and adds no excerpt line.
  EXPECT_TRUE(e.text.starts_with("\n[1] parser crash notes（Claude Code · 项目 proj · 2024-01-01 · 命中 2 处）\n\n[2] "))
      << e.text;
  EXPECT_TRUE(e.text.ends_with("命中 2 处）\n- …parser crash…\n")) << e.text;
}

// Of 31 sessions with one hit each, the last found is dropped; blocks are
// cut to the per-session share of the budget.
TEST_F(HistoryGatherTest, ThirtySessionsAtMostEachWithinItsShare) {
  for (int i = 0; i < 31; ++i) {
    model::FileDelta& s = session("claude:s" + std::to_string(100 + i));
    // Titles of 1400 characters make every block longer than its share of the budget.
    s.custom_title = std::string(1400, 't');
    say(s, MsgKind::User, "needle " + std::to_string(i), kDay1 + i * kMin);
  }
  const Excerpts e = run(Plan{{"needle"}, {}, {}, {}});
  ASSERT_EQ(e.sources.size(), 30u);
  EXPECT_EQ(e.sources.front().key, "claude:s130");  // newest first
  // Newest first, so the cut to 30 drops the oldest match.
  EXPECT_EQ(e.sources.back().key, "claude:s101");   // s100, the oldest, is dropped
  EXPECT_EQ(e.sources.back().n, 30u);
  // 40000 / 30 = 1333 characters per block, plus the ellipsis; the whole
  // text is then clipped to the budget.
  const std::size_t second = e.text.find("\n[2] ");
  ASSERT_NE(second, std::string::npos);
  // The share is 40000 / 30 = 1333 characters, and the ellipsis makes 1334.
  EXPECT_EQ(utf8::count(e.text.substr(0, second)), 1334u);
  EXPECT_TRUE(e.text.substr(0, second).ends_with("t…"));
  EXPECT_EQ(utf8::count(e.text), 40001u);
  const Excerpts tight = run(Plan{{"needle"}, {}, {}, {}}, 1000);
  // With a budget of 1000, the text is cut to 1000 characters plus the ellipsis, yet all 30
  // sources are kept.
  EXPECT_EQ(utf8::count(tight.text), 1001u);
  EXPECT_EQ(tight.sources.size(), 30u);
}

// A period's hits are found even when more than a query's limit of hits
// lie after the period.
TEST_F(HistoryGatherTest, UpperBoundReachesTheSearch) {
  model::FileDelta& old = session("claude:old");
  say(old, MsgKind::User, "deploy script", kDay1 + 10 * kMin);
  model::FileDelta& later = session("claude:new");
  // 201 hits all fall on the next day, outside the one-day period.
  for (int i = 0; i < 201; ++i) say(later, MsgKind::User, "deploy script again", kDay1 + kDayMs + i * kMin);
  const Excerpts e = run(Plan{{"deploy script"}, "2024-01-01", "2024-01-01", {}});
  EXPECT_EQ(keys(e), (std::vector<std::string>{"claude:old"}));
}

// Dates alone list the period's main sessions with prompts, most recently
// updated first, by the same visibility rule as every list.
TEST_F(HistoryGatherTest, DatesAloneListThePeriodsVisibleSessions) {
  // Updated before the period starts, so it is left out.
  say(session("claude:early"), MsgKind::User, "x", kDay1 - kMin);
  say(session("claude:one"), MsgKind::User, "x", kDay1 + kMin);
  model::FileDelta& two = session("claude:two");
  // Created the day before but updated inside the period, so it is listed.
  say(two, MsgKind::User, "x", kDay1 - kDayMs);
  say(two, MsgKind::User, "y", kDay1 + 3 * kMin);
  say(session("claude:hidden"), MsgKind::User, "x", kDay1 + 4 * kMin);
  model::FileDelta& scripted = session("claude:scripted");
  // The source "exec" hides a session unless the store flags it as shown. claude:shown below is
  // flagged false and appears.
  scripted.source = "exec";
  say(scripted, MsgKind::User, "x", kDay1 + 5 * kMin);
  model::FileDelta& shown = session("claude:shown");
  shown.source = "exec";
  say(shown, MsgKind::User, "x", kDay1 + 6 * kMin);
  // A sub-agent's session is not listed on its own when only dates are given.
  say(session("claude:one/sub", "claude:one"), MsgKind::User, "x", kDay1 + 7 * kMin);
  model::FileDelta& codex = session("codex:c");
  codex.agent = model::Agent::Codex;
  codex.custom_title = "x";
  say(codex, MsgKind::User, "x", kDay1 + 8 * kMin);
  say(session("claude:next"), MsgKind::User, "x", kDay1 + kDayMs);
  flags_ = {{"claude:hidden", true}, {"claude:shown", false}};
  const Excerpts e = run(Plan{{}, "2024-01-01", "2024-01-01", {}});
  // Ordered by updated_at, newest first: codex:c at +8, shown at +6, two at +3 and one at +1
  // minutes.
  EXPECT_EQ(keys(e), (std::vector<std::string>{"codex:c", "claude:shown", "claude:two", "claude:one"}));
  // A date-only listing reports zero hits for every session.
  EXPECT_TRUE(e.text.starts_with("\n[1] x（Codex · 项目 proj · 2024-01-01 · 命中 0 处）\n")) << e.text;
  // With no to date, claude:next from the following day is in. The agent filter drops codex:c.
  const Excerpts claude_only = run(Plan{{}, "2024-01-01", std::nullopt, "claude"});
  EXPECT_EQ(keys(claude_only),
            (std::vector<std::string>{"claude:next", "claude:shown", "claude:two", "claude:one"}));
}

}  // namespace
}  // namespace lumivore_core::history

namespace lumivore_core::history {
namespace {

TEST(HistoryPromptTest, PromptsAreTheFixedTexts) {
  // Character counts pin the system texts, so any edit to them shows here.
  EXPECT_EQ(utf8::count(kPlanSystem), 50u);
  EXPECT_EQ(utf8::count(kAnswerSystem), 111u);
  const std::string plan = planning_prompt("2024-01-01", "Q");
  // The planning prompt is 375 characters beyond the date and the question.
  EXPECT_EQ(utf8::count(plan) - utf8::count("2024-01-01Q"), 375u);
  EXPECT_TRUE(plan.starts_with("今天是 2024-01-01。用户的问题：\nQ\n\n输出 JSON：{\"queries\": [...], ")) << plan;
  EXPECT_TRUE(plan.ends_with("\n- agent：问题限定了某个 agent 时给出，否则 null")) << plan;
  EXPECT_NE(plan.find("3–6 个检索词"), std::string::npos);
  EXPECT_NE(plan.find("（比如“上周做了什么”）"), std::string::npos);
  // Excerpts that are only whitespace count as none, and the no-sessions line replaces the list.
  EXPECT_EQ(answering_prompt("Q", " \n "), "问题：Q\n\n（没有检索到相关会话）");
  EXPECT_EQ(answering_prompt("Q", "\n[1] x\n"), "问题：Q\n\n检索到的会话：\n\n[1] x\n");
}

}  // namespace
}  // namespace lumivore_core::history
