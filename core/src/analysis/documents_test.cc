/*
 * Tests the JSON documents by printing them with json::pretty or json::compact and comparing whole
 * strings, which checks both values and key order. sample_session fills every field, including
 * some the document leaves out, and message_of builds messages with a fixed seq of 7. The cases
 * cover null handling, shell quoting of the resume command, cost rounding, clipping and the
 * nesting of the session document.
 */
#include "analysis/documents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace lumivore_core::documents {
namespace {

using json::Json;
using model::Message;
using model::MsgKind;

model::SessionInfo sample_session() {
  // Each field gets a distinct value, so a swapped or missing key shows in the printed text.
  model::SessionInfo s;
  s.key = "claude:abc";
  s.agent = model::Agent::Claude;
  s.kind = model::SessionKind::Subagent;
  s.parent_key = "claude:top";
  s.title = "Fix \"it\"";
  s.project_path = "/w/proj";
  s.project = "proj";
  s.git_branch = "main";
  s.model = "claude-sonnet-4-5";
  s.source = "cli";
  s.created_at = 1000;
  s.updated_at = 2000;
  s.user_msgs = 3;
  s.assistant_msgs = 4;
  s.subagents = 2;
  // Not part of the document.
  s.file_path = "/logs/abc.jsonl";
  // Like file_path and note, this field must not appear in the output.
  s.starred = true;
  s.note = "n";
  return s;
}

TEST(SessionDocumentTest, MembersInOrderWithUsage) {
  // 1234 tokens and a cost of 0.123456 print as 1234 and 0.1235; as a sub-agent with parent
  // "claude:top", the resume command uses the parent's part after the colon, "top".
  EXPECT_EQ(json::pretty(session(sample_session(), index::SessionUsage{.tokens = 1234, .cost = 0.123456})), R"({
  "schema": "lumivore.session/1",
  "key": "claude:abc",
  "agent": "claude",
  "kind": "subagent",
  "parent_key": "claude:top",
  "title": "Fix \"it\"",
  "project": "proj",
  "project_path": "/w/proj",
  "git_branch": "main",
  "model": "claude-sonnet-4-5",
  "source": "cli",
  "created_ms": 1000,
  "updated_ms": 2000,
  "user_msgs": 3,
  "assistant_msgs": 4,
  "subagents": 2,
  "tokens": 1234,
  "cost_usd": 0.1235,
  "resume": "claude --resume top"
})");
}

// Every optional member keeps its key; without usage both totals are null.
TEST(SessionDocumentTest, AbsentValuesArePrintedAsNull) {
  model::SessionInfo s;
  s.key = "popagent";  // no colon: an empty native id
  s.agent = model::Agent::PopAgent;
  const Json doc = session(s, std::nullopt);
  // Defaulted fields print as empty strings or zeros, optional ones as null, and PopAgent gets no
  // resume command.
  EXPECT_EQ(json::compact(doc),
            R"({"schema":"lumivore.session/1","key":"popagent","agent":"popagent","kind":"main","parent_key":null,)"
            R"("title":"","project":"","project_path":"","git_branch":null,"model":null,"source":null,)"
            R"("created_ms":0,"updated_ms":0,"user_msgs":0,"assistant_msgs":0,"subagents":0,"tokens":null,)"
            R"("cost_usd":null,"resume":null})");

  s.agent = model::Agent::Codex;
  // Codex with the same empty id still gets a command, with the empty id quoted as ''.
  EXPECT_EQ(session(s, std::nullopt)["resume"], "codex resume ''");
}

// The ids come from the logs: pasted into a shell, the command runs nothing
// else, and a sub-agent resumes its parent.
TEST(SessionDocumentTest, ResumeIsOneQuotedShellWord) {
  model::SessionInfo s;
  s.agent = model::Agent::Claude;
  // The id after "claude:" holds a semicolon and a hash; wrapped in single quotes, it stays one
  // argument.
  s.key = "claude:a; touch X #";
  EXPECT_EQ(session(s, std::nullopt)["resume"], "claude --resume 'a; touch X #'");
  s.key = "claude:parent/agent-1";
  s.kind = model::SessionKind::Subagent;
  // A single quote in the id is closed, escaped and reopened, so it's becomes 'it'\''s'.
  s.parent_key = "claude:it's";
  EXPECT_EQ(session(s, std::nullopt)["resume"], "claude --resume 'it'\\''s'");
}

TEST(SessionDocumentTest, CostRoundsHalfAwayFromZeroToFourDecimals) {
  struct Case {
    double cost;
    Json want;
  };
  // 0.00005 times 10000 is 0.5, which rounds away from zero to 1 and comes back as 0.0001; 0.00004
  // gives 0.4, which rounds to 0; the negative half goes to -0.0001; NaN and infinity print as
  // null.
  const Case cases[] = {
      {0.123456, 0.1235},
      {0.00005, 0.0001},
      {0.00004, 0.0},
      {-0.00005, -0.0001},
      {2.5, 2.5},
      {std::numeric_limits<double>::quiet_NaN(), nullptr},
      {std::numeric_limits<double>::infinity(), nullptr},
  };
  for (const Case& c : cases) {
    const Json doc = session(model::SessionInfo{}, index::SessionUsage{.tokens = 1, .cost = c.cost});
    EXPECT_EQ(doc["cost_usd"], c.want) << c.cost;
  }
}

Message message_of(MsgKind kind, std::string text, std::optional<std::string> detail = std::nullopt) {
  Message m;
  // One fixed seq, so the compact strings below can spell it out.
  m.seq = 7;
  m.kind = kind;
  m.text = std::move(text);
  m.detail = std::move(detail);
  return m;
}

TEST(MessageDocumentTest, ClippedLooksAtTheDetailOfToolCallsOnly) {
  struct Case {
    const char* name;
    Message msg;
    bool clipped;
  };
  // Only a tool call's detail decides: its text is ignored, a missing detail means not clipped,
  // and for a tool result only the text counts.
  const Case cases[] = {
      {"a text ending in the ellipsis", message_of(MsgKind::User, "wait…"), true},
      {"a plain text", message_of(MsgKind::Assistant, "done"), false},
      {"a tool call's clipped detail", message_of(MsgKind::ToolCall, "Bash ls", R"({"command":"ls -…)"), true},
      {"a tool call's text is not looked at", message_of(MsgKind::ToolCall, "Bash…", "{}"), false},
      {"a tool call without detail", message_of(MsgKind::ToolCall, "Bash…"), false},
      {"a tool result's detail is not looked at", message_of(MsgKind::ToolResult, "out", "long…"), false},
  };
  for (const Case& c : cases) EXPECT_EQ(message(c.msg)["clipped"], c.clipped) << c.name;

  // A tool result with every optional set, to pin down the full key order.
  Message m = message_of(MsgKind::ToolResult, "failed", "stack");
  m.ts = 99;
  m.name = "Bash";
  m.is_error = true;
  EXPECT_EQ(json::compact(message(m)),
            R"({"seq":7,"ts":99,"kind":"tool_result","name":"Bash","text":"failed","detail":"stack",)"
            R"("is_error":true,"clipped":false})");
  // A meta message with nothing set: ts, name and detail print as null, text as "".
  EXPECT_EQ(json::compact(message(message_of(MsgKind::Meta, ""))),
            R"({"seq":7,"ts":null,"kind":"meta","name":null,"text":"","detail":null,"is_error":false,)"
            R"("clipped":false})");
}

TEST(TranscriptDocumentTest, NestsTheSessionDocument) {
  model::SessionInfo s = sample_session();
  const std::vector<Message> messages = {message_of(MsgKind::User, "hi")};
  const Json doc = transcript(s, std::nullopt, messages);
  // The nested session must match the standalone session document byte for byte, its own schema
  // included.
  EXPECT_EQ(json::compact(doc),
            R"({"schema":"lumivore.transcript/1","session":)" + json::compact(session(s, std::nullopt)) +
                R"(,"messages":[)" + json::compact(message(messages[0])) + "]}");
  // Without messages the list is still present, as [].
  EXPECT_EQ(json::compact(transcript(s, std::nullopt, {})["messages"]), "[]");
}

TEST(TurnsDocumentTest, TurnObjectsInFieldOrder) {
  turns::Turn t;
  t.n = 1;
  t.seq = 4;
  t.prompt = "do [image]";
  t.prompt_chars = 10;
  t.images = 1;
  t.signals.duration_ms = 1500;
  t.signals.tool_calls = 2;
  t.signals.tool_errors = 1;
  t.signals.files_changed = {"a.rs", "b.rs"};
  t.signals.interrupted = true;
  t.signals.compactions = 1;
  t.signals.model_calls = 3;
  t.signals.tokens = 900;
  t.signals.context_after = 400;
  t.signals.subagent_tokens = 50;
  // More than four decimals, to show that a turn's cost is not rounded the way the session's is.
  t.signals.cost = 0.123456789;
  t.signals.reply_preview = "ok";
  const model::SessionInfo s = sample_session();
  const std::vector<turns::Turn> list = {t};
  const Json doc = turns(s, index::SessionUsage{.tokens = 9, .cost = 1}, list);
  EXPECT_EQ(doc["schema"], "lumivore.turns/1");
  // The nested session gets the same usage, so its cost is rounded there even though the turn's is
  // not.
  EXPECT_EQ(doc["session"], session(s, index::SessionUsage{.tokens = 9, .cost = 1}));
  // The turn's cost keeps its full precision.
  EXPECT_EQ(json::pretty(doc["turns"]), R"([
  {
    "n": 1,
    "seq": 4,
    "ts": null,
    "prompt": "do [image]",
    "prompt_chars": 10,
    "images": 1,
    "signals": {
      "duration_ms": 1500,
      "tool_calls": 2,
      "tool_errors": 1,
      "files_changed": [
        "a.rs",
        "b.rs"
      ],
      "interrupted": true,
      "compactions": 1,
      "model_calls": 3,
      "tokens": 900,
      "context_after": 400,
      "subagent_tokens": 50,
      "cost": 0.123456789,
      "reply_preview": "ok"
    }
  }
])");
  // An empty turn list still yields the key, with [].
  EXPECT_EQ(json::compact(turns(s, std::nullopt, {})["turns"]), "[]");
}

TEST(SearchDocumentTest, HitsInOrder) {
  index::SearchHit title;
  title.session = sample_session();
  // A negative seq and the meta kind print exactly as given.
  title.seq = -1;
  title.kind = MsgKind::Meta;
  title.snippet = "Fix it";
  title.ts = 2000;
  title.parent_title = "Top";
  // No ts and no parent_title, so both print as null; its agent is switched to Codex to show that
  // the hit's own session is used.
  index::SearchHit undated;
  undated.session = sample_session();
  undated.session.agent = model::Agent::Codex;
  undated.seq = 3;
  undated.kind = MsgKind::Assistant;
  undated.snippet = "«fix»";
  const std::vector<index::SearchHit> hits = {title, undated};
  EXPECT_EQ(json::pretty(search("fix", hits)), R"({
  "schema": "lumivore.search/1",
  "query": "fix",
  "hits": [
    {
      "session_key": "claude:abc",
      "agent": "claude",
      "title": "Fix \"it\"",
      "parent_title": "Top",
      "project": "proj",
      "seq": -1,
      "ts": 2000,
      "kind": "meta",
      "snippet": "Fix it"
    },
    {
      "session_key": "claude:abc",
      "agent": "codex",
      "title": "Fix \"it\"",
      "parent_title": null,
      "project": "proj",
      "seq": 3,
      "ts": null,
      "kind": "assistant",
      "snippet": "«fix»"
    }
  ]
})");
}

}  // namespace
}  // namespace lumivore_core::documents
