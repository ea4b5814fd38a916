/*
 * Tests the OpenCode adapter against real SQLite files. The fixture points XDG_DATA_HOME at a temp
 * directory and builds tables in either the old session/message/part layout or the new
 * session_v2/session_message layout. Each test inserts rows, then calls discover and parse.
 * Sessions are addressed as "<database path>#<session id>". Discovery reports a session's version
 * as the file size and its latest stamp as the mtime.
 */
#include "adapters/opencode.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <map>

#include "base/sqlite.h"
#include "adapters/store_ro.h"
#include "testing/msg_rows.h"
#include "testing/temp_env.h"

namespace lumivore_core::adapters::opencode {
namespace {

namespace fs = std::filesystem;
using model::FileDelta;
using model::MsgKind;

// Each row ends in "@<timestamp>#<offset>". In the new layout the offset is the record's seq; in
// the old layout it is the message's position in the session.
std::vector<std::string> describe(const FileDelta& d) { return testing::describe_rows(d, {.detail = true, .offset = true}); }

// The data columns have no declared type, so tests can store malformed JSON or plain text in them.
constexpr const char* kOldSchema =
    "CREATE TABLE session(id TEXT PRIMARY KEY, time_updated INTEGER, parent_id TEXT, title TEXT, directory TEXT,"
    " time_created INTEGER);"
    "CREATE TABLE message(id TEXT PRIMARY KEY, session_id TEXT, time_created INTEGER, time_updated INTEGER, data);"
    "CREATE TABLE part(id TEXT PRIMARY KEY, message_id TEXT, session_id TEXT, data);";
// session_v2 has no directory column, so a new-layout session never gets a project_path.
constexpr const char* kNewSchema =
    "CREATE TABLE session_v2(id TEXT PRIMARY KEY, time_updated INTEGER, parent_id TEXT, title TEXT,"
    " time_created INTEGER, model TEXT, agent TEXT);"
    "CREATE TABLE session_message(id TEXT PRIMARY KEY, session_id TEXT, type TEXT, seq INTEGER,"
    " time_created INTEGER, data);";

class OpenCodeTest : public ::testing::Test {
 protected:
  // PathsAndMissingDatabases treats LUMIVORE_HOME as the home directory. The opencode directory
  // must exist before db() can create a database file in it.
  void SetUp() override {
    env_.set("LUMIVORE_HOME", (dir_ / "home").string()).unset("QW_HOME").set("XDG_DATA_HOME", data_.string());
    fs::create_directories(data_ / "opencode");
  }

  // Opens each named database once and caches the connection in conns_. It uses EXPECT rather than
  // ASSERT because gtest's fatal assertions work only in functions that return void.
  sqlite::Connection& db(const std::string& name = "opencode.db") {
    auto it = conns_.find(name);
    if (it == conns_.end()) {
      auto c = sqlite::Connection::open(data_ / "opencode" / name, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
      EXPECT_TRUE(c) << c.error().to_string();
      EXPECT_TRUE(c->exec("PRAGMA synchronous=OFF"));
      it = conns_.emplace(name, std::move(c).value()).first;
    }
    return it->second;
  }
  void exec(const std::string& sql, const std::string& name = "opencode.db") {
    auto r = db(name).exec(sql);
    ASSERT_TRUE(r) << r.error().to_string();
  }
  // Binds args to ?1, ?2 and so on in order, then runs the statement once. Any failure aborts the
  // test.
  template <class... A>
  void row(const std::string& sql, const A&... args) {
    auto st = db().prepare(sql);
    ASSERT_TRUE(st) << st.error().to_string();
    st->bind_all(args...);
    auto r = st->run();
    ASSERT_TRUE(r) << r.error().to_string();
  }

  std::map<std::string, FileRef> discovered() {
    std::map<std::string, FileRef> out;
    for (FileRef& f : OpenCode().discover()) out.emplace(f.path.string(), std::move(f));
    return out;
  }
  std::string path_of(const std::string& id, const std::string& name = "opencode.db") {
    return (data_ / "opencode" / name).string() + "#" + id;
  }
  // The delta's offset comes from the ref's size, not from start 3. For example, parse("s", 77)
  // gives an offset of 77.
  FileDelta parse(const std::string& id, std::uint64_t size = 7) {
    auto d = OpenCode().parse(FileRef{path_of(id), size, 0, model::Agent::OpenCode}, 3, {});
    EXPECT_TRUE(d) << d.error().to_string();
    return std::move(d).value();
  }

  testing::TempDir dir_;
  testing::ScopedEnv env_;
  fs::path data_ = dir_ / "data";
  // Declared last so it is destroyed first, which closes every connection before the temp
  // directory is removed.
  std::map<std::string, sqlite::Connection> conns_;
};

// With XDG_DATA_HOME empty, the roots fall back to .local/share under the home directory. Parsing
// a missing database must fail without creating the file or its directory.
TEST_F(OpenCodeTest, PathsAndMissingDatabases) {
  env_.set("XDG_DATA_HOME", "");
  const OpenCode oc;
  const fs::path base = dir_ / "home" / ".local" / "share" / "opencode";
  EXPECT_EQ(oc.roots(), (std::vector<fs::path>{base / "opencode.db", base / "opencode-next.db"}));
  EXPECT_TRUE(oc.discover().empty());
  auto d = oc.parse(FileRef{(base / "opencode.db").string() + "#s1", 1, 0, model::Agent::OpenCode}, 0, {});
  EXPECT_FALSE(d);
  EXPECT_FALSE(fs::exists(base / "opencode.db"));
  EXPECT_FALSE(fs::exists(base));

  // A path with no '#' names no session.
  auto bad = oc.parse(FileRef{"/no/hash/here", 1, 0, model::Agent::OpenCode}, 0, {});
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().to_string(), "not an OpenCode session path");
}

TEST_F(OpenCodeTest, LayoutsCandidatesAndStamps) {
  exec(kOldSchema);
  exec(kNewSchema);
  // Rows keyed by aggregate_id add their seq to a new-layout session's version.
  exec("CREATE TABLE event_sequence(aggregate_id TEXT, seq INTEGER)");
  // old only: 2 parts, newest times 100 / 150, session updated 120.
  row("INSERT INTO session(id, time_updated) VALUES ('old', 120)");
  row("INSERT INTO message VALUES ('m1', 'old', 90, 95, '{}'), ('m2', 'old', 100, 150, '{}')");
  row("INSERT INTO part VALUES ('p1', 'm1', 'old', '{}'), ('p2', 'm2', 'old', '{}')");
  // old session with messages but no parts; new session without messages.
  row("INSERT INTO session(id, time_updated) VALUES ('noparts', 5)");
  row("INSERT INTO message VALUES ('m3', 'noparts', 1, 1, '{}')");
  row("INSERT INTO session_v2(id, time_updated) VALUES ('empty', 10)");
  // new only, with an event sequence.
  row("INSERT INTO session_v2(id, time_updated) VALUES ('new', 1000)");
  row("INSERT INTO session_message VALUES ('r1', 'new', 'user', 4, 900, '{}'), ('r2', 'new', 'user', 9, 950, '{}')");
  row("INSERT INTO event_sequence VALUES ('new', 42)");
  // in both, tie on the newest message: new layout wins.
  row("INSERT INTO session(id, time_updated) VALUES ('tie', 1)");
  row("INSERT INTO message VALUES ('m4', 'tie', 500, 500, '{}')");
  row("INSERT INTO part VALUES ('p4', 'm4', 'tie', '{}')");
  row("INSERT INTO session_v2(id, time_updated) VALUES ('tie', 2)");
  row("INSERT INTO session_message VALUES ('r3', 'tie', 'user', 1, 500, '{}')");
  // in both, the old layout newer.
  row("INSERT INTO session(id, time_updated) VALUES ('both', 1)");
  row("INSERT INTO message VALUES ('m5', 'both', 800, 810, '{}')");
  row("INSERT INTO part VALUES ('p5', 'm5', 'both', '{}')");
  row("INSERT INTO session_v2(id, time_updated) VALUES ('both', 2)");
  row("INSERT INTO session_message VALUES ('r4', 'both', 'user', 3, 700, '{}')");

  auto conn = store_ro::open(data_ / "opencode" / "opencode.db");
  ASSERT_TRUE(conn);
  const Layout layout = detect_layout(*conn);
  EXPECT_EQ(layout, (Layout{"session_v2", true, true}));
  // A Cand holds the newest message's creation time, the latest stamp, the version, and whether
  // the new layout was picked. The latest stamp is the larger of time_updated and the newest
  // message stamp: for old, max(120, 150) = 150; for tie, max(2, 500) = 500. noparts and empty are
  // left out.
  auto map = candidates(*conn, layout);
  ASSERT_TRUE(map) << map.error().to_string();
  // An old-layout version is the latest stamp plus the part count: 150 + 2 = 152, and 810 + 1 =
  // 811. A new-layout version is session_v2.time_updated plus the event sequence: 1000 + 42 =
  // 1042. Without an event row it uses the seq instead, so tie gets 2 + 1 = 3.
  EXPECT_EQ(*map, (Candidates{{"old", Cand{100, 150, 152, false}},
                              {"new", Cand{950, 1000, 1042, true}},
                              {"tie", Cand{500, 500, 3, true}},
                              {"both", Cand{800, 810, 811, false}}}));
  auto one = candidates(*conn, layout, "tie");
  ASSERT_TRUE(one);
  EXPECT_EQ(*one, (Candidates{{"tie", Cand{500, 500, 3, true}}}));

  // The size is the version and the mtime is the latest stamp.
  const auto files = discovered();
  ASSERT_EQ(files.size(), 4u);
  EXPECT_EQ(files.at(path_of("new")).size, 1042u);
  EXPECT_EQ(files.at(path_of("new")).mtime, 1000);
  EXPECT_EQ(files.at(path_of("old")).agent, model::Agent::OpenCode);
}

TEST_F(OpenCodeTest, VersionFallsBackToSeqAndBothFilesAreRead) {
  exec(kNewSchema);
  // This event_sequence has no aggregate_id column, so the version falls back to the newest seq:
  // 100 + 7 = 107.
  exec("CREATE TABLE event_sequence(id TEXT, seq INTEGER)");
  row("INSERT INTO session_v2(id, time_updated) VALUES ('s', 100)");
  row("INSERT INTO session_message VALUES ('r1', 's', 'user', 7, 50, '{}')");
  // opencode-next.db is read as a root of its own, with a version of 1 + 1 = 2.
  exec(std::string(kNewSchema) + "INSERT INTO session_v2(id, time_updated) VALUES ('s', 1);"
       "INSERT INTO session_message VALUES ('r', 's', 'user', 1, 2, '{}');",
       "opencode-next.db");
  const auto files = discovered();
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files.at(path_of("s")).size, 107u);
  EXPECT_EQ(files.at(path_of("s", "opencode-next.db")).size, 2u);
  // The read-only opens left the databases unchanged.
  EXPECT_FALSE(fs::exists(data_ / "opencode" / "opencode.db-wal"));
}

TEST_F(OpenCodeTest, NewLayoutSession) {
  exec(kNewSchema);
  // The model column holds JSON, yet d.model below still comes from the records.
  row("INSERT INTO session_v2 VALUES ('s', 10, 'parent', '  Fix it  ', 5, ?1, 'build')",
      R"({"id":"anthropic/claude-x","providerID":"anthropic"})");
  const char* ins = "INSERT INTO session_message VALUES (?1, 's', ?2, ?3, ?4, ?5)";
  row(ins, "u1", "user", 1, 100, R"({"text":"","files":[{"filename":"a.png"},{"url":"data:x","mime":"image/png"}]})");
  row(ins, "u2", "user", 2, 101, R"({"text":"  "})");
  row(ins, "a1", "assistant", 3, 102,
      R"({"model":{"id":"openai/gpt-5"},"time":{"created":110,"completed":130},)"
      R"("tokens":{"input":10,"output":5,"reasoning":3,"cache":{"read":100,"write":0}},"content":[)"
      R"({"type":"reasoning","text":"think"},{"type":"text","text":"done"},)"
      R"({"type":"tool","tool":"bash","state":{"status":"running","input":{"command":"ls"}}},)"
      R"({"type":"tool","tool":"read","state":{"status":"error","error":{"message":"boom"},"time":{"start":111,"end":112}}},)"
      R"({"type":"tool","name":"edit","state":{"status":"error","error":"","output":"partial"}},)"
      R"({"type":"file","path":"data:abc"},{"type":"subtask","prompt":"sub job"},{"type":"mystery"}]})");
  row(ins, "a2", "assistant", 4, 140, R"({"model":{"id":"x"},"error":{"data":{"message":"rate"}},"tokens":{"input":1.0}})");
  // Only the command's first line becomes the summary; the full command stays in the detail.
  row(ins, "sh", "shell", 5, 150, R"({"command":"make\nall","output":"ok"})");
  row(ins, "sy", "system", 6, 160, R"({"text":"note"})");
  row(ins, "c1", "compaction", 7, 170,
      R"({"summary":"sum","status":"completed","model":{"id":"p/m2"},"time":{"completed":999},"tokens":{"output":2}})");
  row(ins, "zz", "other", 8, 1, R"({})");
  // Unparseable data drops the row, so its time 180 never reaches updated_at, which ends at 170.
  row(ins, "bad", "user", 9, 180, "not json");

  const FileDelta d = parse("s", 77);
  EXPECT_TRUE(d.full_replace);
  EXPECT_EQ(d.offset, 77u);
  EXPECT_EQ(d.key, "opencode:s");
  EXPECT_EQ(d.native_id, "s");
  EXPECT_EQ(d.state, R"({"key":"opencode:s","model":null,"has_prompt":false,"history_start":null,"has_records":false,"effort":null})");
  // A non-empty parent_id makes the session a sub-agent.
  EXPECT_EQ(d.parent_key, "opencode:parent");
  EXPECT_EQ(d.kind, model::SessionKind::Subagent);
  EXPECT_EQ(d.ai_title, "Fix it");
  EXPECT_EQ(d.source, "build");
  EXPECT_EQ(d.project_path, std::nullopt);  // no directory column
  EXPECT_EQ(d.created_at, 5);
  EXPECT_EQ(d.updated_at, 170);
  EXPECT_EQ(d.model, "x");  // the last assistant record's model
  // u2 holds only whitespace, so only u1 counts as a user message, and its first file name becomes
  // the first prompt.
  EXPECT_EQ(d.user_msgs, 1);
  EXPECT_EQ(d.assistant_msgs, 1);
  EXPECT_EQ(d.first_prompt, "[file: a.png]");
  // Assistant parts use time.created 110 instead of the row's 102, and a tool with its own start
  // and end uses those times. A running tool yields only a call. An error yields a result marked
  // "!", and an empty error string falls back to the output. The mystery part yields nothing.
  EXPECT_EQ(describe(d), (std::vector<std::string>{
                             "user [file: a.png]\n[file: image/png] @100#1",
                             "thinking think @110#3",
                             "assistant done @110#3",
                             "tool_call [bash] ls {{\n  \"command\": \"ls\"\n}} @110#3",
                             "tool_call [read] null @111#3",
                             "tool_result [read] boom ! @112#3",
                             "tool_call [edit] null @110#3",
                             "tool_result [edit] partial ! @110#3",
                             "meta [file] [file: file] @110#3",
                             "meta [subtask] sub job @110#3",
                             "meta [error] rate ! @140#4",
                             "tool_call [shell] make {make\nall} @150#5",
                             "tool_result [shell] ok @150#5",
                             "meta [system] note @160#6",
                             "meta [compact] Conversation compacted {sum} @170#7",
                         }));
  // a2 has tokens but yields no usage row. a1's row is stamped with time.completed 130. Its output
  // 8 is output 5 plus reasoning 3, and it keeps cache read 100.
  ASSERT_EQ(d.usage.size(), 2u);
  EXPECT_EQ(d.usage[0], (model::UsageRow{"o:a1", 130, "gpt-5", "", 10, 8, 0, 0, 100, 3}));
  // The compaction row uses its row time 170, not the completed time 999 in its data.
  EXPECT_EQ(d.usage[1], (model::UsageRow{"o:c1", 170, "m2", "", 0, 2, 0, 0, 0, 0}));
}

TEST_F(OpenCodeTest, OldLayoutSession) {
  exec(kOldSchema);
  // An empty parent_id leaves the session as main, and this default-style title yields no
  // ai_title.
  row("INSERT INTO session VALUES ('s', 10, '', 'New session - 2025-01-01', '/work/p', 0)");
  const char* msg = "INSERT INTO message VALUES (?1, 's', ?2, ?2, ?3)";
  const char* part = "INSERT INTO part VALUES (?1, ?2, 's', ?3)";
  row(msg, "m1", 100, R"({"role":"user"})");
  row(part, "p1", "m1", R"({"type":"text","text":"hello"})");
  row(part, "p2", "m1", R"({"type":"file","filename":"x.rs"})");
  row(part, "p3", "m1", R"({"type":"text","text":"ctx","synthetic":true})");
  row(part, "p4", "m1", R"({"type":"subtask","description":"look"})");
  // Broken JSON drops m2 but still takes offset 1, so m3 lands at #2.
  row(msg, "m2", 200, "{broken");
  // summary true turns m3's text into a compaction note and keeps it out of assistant_msgs, but
  // its tokens still produce a usage row.
  row(msg, "m3", 300, R"({"role":"assistant","modelID":"a/b","summary":true,"finish":"stop","tokens":{"input":4}})");
  row(part, "p5", "m3", R"({"type":"text","text":"summary text"})");
  row(part, "p6", "m3", "nope");
  row(msg, "m4", 400, R"({"role":"user"})");
  // The ignored flag turns the text into a synthetic note, so m4 adds no user message.
  row(part, "p7", "m4", R"({"type":"text","text":"only","ignored":true})");
  row(msg, "m5", 500, R"({"role":"assistant","error":null})");
  row(part, "p8", "m5", R"({"type":"compaction"})");

  const FileDelta d = parse("s");
  EXPECT_EQ(d.kind, model::SessionKind::Main);
  EXPECT_EQ(d.parent_key, std::nullopt);
  EXPECT_EQ(d.ai_title, std::nullopt);
  EXPECT_EQ(d.project_path, "/work/p");
  EXPECT_EQ(d.model, "b");
  EXPECT_EQ(d.user_msgs, 1);
  EXPECT_EQ(d.assistant_msgs, 0);
  EXPECT_EQ(d.first_prompt, "hello");
  // m1's synthetic and subtask notes come before the user message, which gathers m1's text and
  // file parts.
  EXPECT_EQ(describe(d), (std::vector<std::string>{
                             "meta [synthetic] ctx @100#0",
                             "meta [subtask] look @100#0",
                             "user hello\n[file: x.rs] @100#0",
                             "meta [compact] Conversation compacted {summary text} @300#2",
                             "meta [synthetic] only @400#3",
                             "meta [compact] Conversation compacted @500#4",
                         }));
  ASSERT_EQ(d.usage.size(), 1u);
  EXPECT_EQ(d.usage[0], (model::UsageRow{"o:m3", 300, "b", "", 4, 0, 0, 0, 0, 0}));
}

TEST_F(OpenCodeTest, VanishedSessionAndBadColumns) {
  exec(kOldSchema);
  row("INSERT INTO session(id, time_updated) VALUES ('s', 1)");
  // A session with no messages still yields a full replace that carries only the key, which tells
  // the caller to empty it.
  const FileDelta gone = parse("s");
  EXPECT_TRUE(gone.full_replace);
  EXPECT_EQ(gone.key, "opencode:s");
  EXPECT_EQ(gone.kind, std::nullopt);
  EXPECT_TRUE(gone.messages.empty());

  // A text where the stamp needs an integer fails the whole query.
  row("INSERT INTO message VALUES ('m', 's', 'late', 1, '{}')");
  row("INSERT INTO part VALUES ('p', 'm', 's', '{}')");
  auto d = OpenCode().parse(FileRef{path_of("s"), 1, 0, model::Agent::OpenCode}, 0, {});
  EXPECT_FALSE(d);
  EXPECT_TRUE(discovered().empty());
}

// Counts near the top of the int64 range add up to its top, not past it.
TEST_F(OpenCodeTest, CountsPastTheInt64Range) {
  exec(kNewSchema);
  row("INSERT INTO session_v2(id, time_updated) VALUES ('s', 10)");
  row("INSERT INTO session_message VALUES ('a1', 's', 'assistant', 1, 100, ?1)",
      R"({"time":{"completed":130},"tokens":{"input":9223372036854775807,"output":9223372036854775807,)"
      R"("reasoning":9223372036854775807}})");
  const FileDelta d = parse("s");
  ASSERT_EQ(d.usage.size(), 1u);
  // Output plus reasoning would overflow, so the sum stops at INT64_MAX.
  EXPECT_EQ(d.usage[0].input, INT64_MAX);
  EXPECT_EQ(d.usage[0].output, INT64_MAX);
}

TEST_F(OpenCodeTest, UnreadableStoreFailsTheParseInsteadOfEmptyingTheSession) {
  // Discovery finds nothing in a junk file, but parse must return the error so that an unreadable
  // store never empties a session.
  testing::write_file(data_ / "opencode" / "opencode.db", std::string(4096, 'x'));
  EXPECT_TRUE(discovered().empty());
  auto d = OpenCode().parse(FileRef{path_of("s"), 1, 0, model::Agent::OpenCode}, 0, {});
  ASSERT_FALSE(d);
  EXPECT_NE(d.error().to_string().find("not a database"), std::string::npos) << d.error().to_string();
}

}  // namespace
}  // namespace lumivore_core::adapters::opencode
