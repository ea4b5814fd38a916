// Test fixture: one small index, written through the batch writer, that the
// query tests share. Three agents; a session with two sub-agents and an
// orphan sub-agent; an internal session; hidden, starred and script-run
// sessions; one of the program's own AI runs; a message without a time; a
// call whose session is gone; quota readings.
//
// Times are minutes into 2024-01-01 UTC, and TZ is UTC while the suite
// runs, so local days are UTC days.
#pragma once

#include <gtest/gtest.h>
#include <time.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/ai_scratch.h"
#include "analysis/store.h"
#include "testing/test_index.h"
#include "testing/session_delta.h"
#include "testing/temp_env.h"
#include "testing/times.h"

namespace lumivore_core::testing {

// Day one starts at kJan1; at() and minutes_of() both measure from it.
inline constexpr std::int64_t kDay1 = kJan1;  // 2024-01-01T00:00:00Z

// Epoch milliseconds of hours and minutes into day one: at(2, 30) is kDay1 + 2·3,600,000 +
// 30·60,000 = kDay1 + 9,000,000, and minutes_of gives 150 back. Hours past 23 reach later days, as
// at(24 + 1) does.
constexpr std::int64_t at(std::int64_t hours, std::int64_t minutes = 0) {
  return kDay1 + hours * kHour + minutes * kMinute;
}
// A time back in minutes into the first day, for readable expectations.
constexpr std::int64_t minutes_of(std::int64_t ts) { return (ts - kDay1) / kMinute; }

// The index is built once for the whole suite and shared by every test, so the tests only read it
// through db().
class IndexFixture : public ::testing::Test {
 protected:
  // gtest calls this once before the first test of the suite; everything lives in state_, so
  // TearDownTestSuite can undo it in one reset.
  static void SetUpTestSuite() {
    state_ = std::make_unique<State>();
    State& s = *state_;
    // TZ is set before tzset() so that local-time conversions in the code under test see UTC from
    // here on.
    s.env.set("TZ", "UTC");
    ::tzset();
    // TMPDIR is pointed inside the test directory before ai_scratch::dir() is read, and the result
    // is kept in State for write_index and scratch().
    std::filesystem::create_directories(s.dir / "tmp");
    s.env.set("TMPDIR", (s.dir / "tmp").string());
    s.scratch = ai_scratch::dir().string();
    // First: the index attaches the user's store only when it exists.
    write_flags();
    // The Writer opens here, after write_flags has made analyses.db beside the index.
    s.index.emplace(index_path());
    // An ASSERT_* failure inside write_index returns from write_index alone; SetUpTestSuite itself
    // carries on.
    write_index(s.index->writer(), s.scratch);
  }

  static void TearDownTestSuite() {
    // Destroys State's members in reverse order: the index closes first, then env restores TZ and
    // TMPDIR, then dir is removed; the tzset() after it re-reads the restored TZ.
    state_.reset();
    ::tzset();
  }

  // The queries' connection, read-only like every reader's.
  static index::Reader& db() { return state_->index->reader(); }
  static std::filesystem::path index_path() { return state_->dir / "index.db"; }
  // The AI runner's scratch directory, the project of claude:ai.
  static const std::string& scratch() { return state_->scratch; }

 private:
  // Field order matters: dir is declared first, so it is destroyed last, after the index files
  // inside it are closed.
  struct State {
    TempDir dir;
    ScopedEnv env;
    std::string scratch;
    // Optional because TestIndex takes its path only once dir exists.
    std::optional<TestIndex> index;
  };

  static model::FileDelta session(model::Agent agent, std::string key, std::string project, std::int64_t created,
                                  std::int64_t updated) {
    return session_delta(agent, std::move(key), std::move(project), created, updated);
  }

  // Appends one message and keeps the delta's counts in step. The undated note still counts, so
  // claude:p ends with 3 user and 1 assistant messages.
  static void add(model::FileDelta& d, model::MsgKind kind, std::string text, std::optional<std::int64_t> ts) {
    model::MsgRow m;
    m.kind = kind;
    m.text = std::move(text);
    m.ts = ts;
    // Offsets step by 10 in insertion order: claude:p's seventh message gets offset 60.
    m.offset = static_cast<std::int64_t>(d.messages.size()) * 10;
    if (kind == model::MsgKind::ToolCall) m.name = "Bash";
    if (kind == model::MsgKind::User) ++d.user_msgs;
    if (kind == model::MsgKind::Assistant) ++d.assistant_msgs;
    // Only the first user message becomes first_prompt: claude:p's is "please refactor the
    // parser".
    if (kind == model::MsgKind::User && !d.first_prompt) d.first_prompt = m.text;
    d.messages.push_back(std::move(m));
  }

  using Tokens = CallTokens;

  static void call(model::FileDelta& d, std::string dedup_key, std::int64_t ts, std::string model, Tokens t,
                   std::string effort = "") {
    add_call(d, std::move(dedup_key), ts, std::move(model), t, std::move(effort));
  }

  // A Codex quota reading with a fixed plan, 300-minute window and reset time; only the time and
  // the percentage vary.
  static model::Quota reading(std::int64_t ts, double used) {
    model::Quota q;
    q.agent = model::Agent::Codex;
    q.ts = ts;
    q.plan = "pro";
    q.used_percent = used;
    q.window_minutes = 300;
    q.resets_at = 1704090000;
    return q;
  }

  // Prices (per million tokens): claude-sonnet-4 3/15/3.75/6/0.3,
  // claude-haiku-4 1/5/1.25/2/0.1, claude-opus-4 5/25, gpt-5.5 5/30; the
  // costs in the comments follow from them.
  static void write_index(index::Writer& db, const std::string& scratch) {
    using model::Agent;
    using model::MsgKind;
    std::vector<model::FileDelta> batch;

    // The main Claude session: two parsed sub-agents and one internal session share its project.
    // Its two calls total 5.85 + 1.20 = 7.05.
    model::FileDelta p = session(Agent::Claude, "claude:p", "/w/alpha", at(1), at(5));
    p.ai_title = "Refactor the parser";
    p.git_branch = "main";
    p.model = "claude-sonnet-4-5";
    p.source = "cli";
    add(p, MsgKind::User, "please refactor the parser", at(1));
    add(p, MsgKind::Assistant, "Parser refactored.\nThe tokenizer now streams tokens", at(2));
    add(p, MsgKind::Thinking, "the parser needs care", at(2, 1));
    add(p, MsgKind::ToolCall, "grep parser", at(2, 2));
    add(p, MsgKind::ToolResult, "parser.cc:12", at(2, 3));
    add(p, MsgKind::User, "now add tests for the lexer", at(3));
    add(p, MsgKind::User, "an undated note about the parser", std::nullopt);
    // Sonnet prices: 1,000,000 input at 3 is 3.00, 100,000 output at 15 is 1.50, 200,000
    // five-minute cache writes at 3.75 is 0.75, 2,000,000 cache reads at 0.3 is 0.60, for 5.85.
    call(p, "c:p1", at(1), "claude-sonnet-4-5",
         {.input = 1'000'000, .output = 100'000, .cache_write_5m = 200'000, .cache_read = 2'000'000});  // 5.85
    call(p, "c:p2", at(3), "claude-haiku-4-5", {.input = 1'000'000, .cache_write_1h = 100'000});  // 1.20
    batch.push_back(std::move(p));

    model::FileDelta a = session(Agent::Claude, "claude:p/agent-a", "/w/alpha", at(2), at(3));
    a.kind = model::SessionKind::Subagent;
    a.parent_key = "claude:p";
    add(a, MsgKind::User, "explore the lexer", at(2, 30));
    add(a, MsgKind::Assistant, "the lexer lives in lex.cc", at(2, 40));
    call(a, "c:a1", at(2, 30), "claude-haiku-4-5", {.input = 2'000'000});  // 2.00
    batch.push_back(std::move(a));

    model::FileDelta b = session(Agent::Claude, "claude:p/agent-b", "/w/alpha", at(4), at(4, 10));
    b.kind = model::SessionKind::Subagent;
    b.parent_key = "claude:p";
    add(b, MsgKind::User, "check the build \xE6\x9E\x84\xE5\xBB\xBA", at(4));  // "构建"
    batch.push_back(std::move(b));

    // The orphan: its parent_key names a session that is never added to the batch.
    model::FileDelta x = session(Agent::Claude, "claude:gone/agent-x", "/w/alpha", at(5), at(5, 30));
    x.kind = model::SessionKind::Subagent;
    x.parent_key = "claude:gone";  // never indexed
    add(x, MsgKind::User, "orphan work on the parser", at(5, 10));
    call(x, "c:x1", at(5, 10), "claude-haiku-4-5", {.input = 100'000});  // 0.10
    batch.push_back(std::move(x));

    // The internal session's path is emptied, so no file row goes with it.
    model::FileDelta in = session(Agent::Claude, "claude:int", "/w/alpha", at(2, 50), at(3));
    in.kind = model::SessionKind::Internal;
    in.path.clear();  // kept in another store: no log of its own
    add(in, MsgKind::User, "internal parser summary", at(2, 50));
    call(in, "c:l1", at(2, 50), "claude-opus-4-1", {.output = 10'000});  // 0.25
    batch.push_back(std::move(in));

    // The only Codex session with text, the only one spanning two days: at(4) to at(24 + 1). Its
    // calls give 9.00 on the first day and 10.00 on the second.
    model::FileDelta q = session(Agent::Codex, "codex:q", "/w/beta", at(4), at(24 + 1));
    q.custom_title = "Flaky test hunt";
    add(q, MsgKind::User, "fix the flaky test", at(4));
    add(q, MsgKind::Assistant, "The \"flaky\" test is fixed", at(5));
    add(q, MsgKind::User, "one more flaky run", at(24 + 1));
    // 1,000,000 input at 5 is 5.00 and 100,000 output at 30 is 3.00, for 8.00.
    call(q, "x:q1", at(4), "gpt-5.5", {.input = 1'000'000, .output = 100'000, .reasoning = 50}, "high");  // 8.00
    call(q, "x:q2", at(5), "gpt-5.5", {.input = 200'000});  // 1.00
    call(q, "x:q3", at(24 + 1), "gpt-5.5", {.input = 2'000'000});  // 10.00, on the second day
    // The current reading matches the later of the two samples.
    q.quota = reading(at(5), 42.5);
    q.quota_samples = {reading(at(4), 40), reading(at(5), 42.5)};
    batch.push_back(std::move(q));

    model::FileDelta h = session(Agent::Codex, "codex:h", "/w/beta", at(3), at(3, 30));
    add(h, MsgKind::User, "hidden work on the parser", at(3));
    batch.push_back(std::move(h));

    // Removed below: its call stays, as after a session lost its log.
    model::FileDelta lost = session(Agent::Codex, "codex:lost", "/w/beta", at(6), at(6));
    // Carries no messages, only a call, so once the session row is deleted that call has no
    // session.
    call(lost, "x:l1", at(6), "gpt-5.5", {.input = 100'000}, "high");  // 0.50
    batch.push_back(std::move(lost));

    model::FileDelta scripted = session(Agent::Claude, "claude:auto", "/w/alpha", at(1, 30), at(3, 30));
    scripted.source = "exec";
    add(scripted, MsgKind::User, "scripted run", at(1, 30));
    batch.push_back(std::move(scripted));

    // Project left empty, and set visible explicitly in write_flags.
    model::FileDelta shown = session(Agent::Claude, "claude:shown", "", at(1), at(1));
    shown.source = "sdk-ts";
    add(shown, MsgKind::User, "scripted but shown", at(1));
    // A 142-character text with the marker ZQ at index 40, so a match sits well inside a long
    // text.
    add(shown, MsgKind::Assistant, std::string(40, 'a') + "ZQ" + std::string(100, 'b'), at(1));
    call(shown, "c:g1", at(1), "claude-haiku-4-5", {.input = 400'000});  // 0.40
    batch.push_back(std::move(shown));

    model::FileDelta r = session(Agent::Cursor, "cursor:r", "/w/alpha", at(6), at(6, 30));
    add(r, MsgKind::User, "starred and hidden", at(6, 30));
    call(r, "u:r1", at(6, 30), "mystery-model", {.input = 500});  // no price: 0
    batch.push_back(std::move(r));

    // Its project is the scratch directory that SetUpTestSuite found, not a fixed path.
    model::FileDelta ai = session(Agent::Claude, "claude:ai", scratch, at(7), at(7, 5));
    add(ai, MsgKind::User, "review this diff", at(7));
    call(ai, "c:ai1", at(7), "claude-haiku-4-5", {.input = 3'000'000});  // 3.00
    batch.push_back(std::move(ai));

    // A session with no messages and no calls.
    batch.push_back(session(Agent::Claude, "claude:empty", "/w/alpha", at(8), at(8)));

    // All the fixture's sessions go in as one batch, as the scanner writes them; the listed costs
    // add to 22.30 for calls on the first day and 10.00 on the second.
    ASSERT_TRUE(db.apply(batch));
    // claude:auto, claude:shown, claude:ai and claude:empty become script-run.
    ASSERT_TRUE(db.refresh_auto(ai_scratch::dirs));
    // The deletion comes after apply and refresh_auto, so it leaves codex:lost's usage row in
    // place.
    ASSERT_TRUE(db.conn().exec("DELETE FROM sessions WHERE key = 'codex:lost'"));
  }

  // Hides codex:h and cursor:r, leaves claude:shown explicitly visible, stars cursor:r and
  // claude:p/agent-a, and gives claude:p a note without the star.
  static void write_flags() {
    auto store = analysis::AnalysisStore::open(state_->dir / "analyses.db");
    ASSERT_TRUE(store) << store.error().to_string();
    ASSERT_TRUE(store->set_hidden("codex:h", true));
    ASSERT_TRUE(store->set_hidden("cursor:r", true));
    ASSERT_TRUE(store->set_hidden("claude:shown", false));
    ASSERT_TRUE(store->set_mark("cursor:r", true, ""));
    ASSERT_TRUE(store->set_mark("claude:p/agent-a", true, ""));
    ASSERT_TRUE(store->set_mark("claude:p", false, "check later"));
  }

  // One instance for the suite, made in SetUpTestSuite and freed in TearDownTestSuite; db(),
  // index_path() and scratch() are only valid between the two.
  static inline std::unique_ptr<State> state_;
};

}  // namespace lumivore_core::testing
