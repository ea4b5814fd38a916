/*
 * Tests for the Cursor adapter: which roots it picks, which transcripts and composer conversations
 * discovery lists, how a composer conversation parses into a delta, and the json_field and
 * result_text helpers. Each test gets a temporary home and its own environment. Store writes a
 * SQLite file with a cursorDiskKV table at the path the adapter reads. found() turns discover()
 * output into sorted strings, and composer_ref and parse_ok build the "{db}#{id}" virtual paths
 * and parse calls. Tests that keep one Cursor across several discover() calls exercise the cache
 * that lives between calls.
 */
#include "adapters/cursor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "adapters/cursor_transcript.h"
#include "testing/messages.h"
#include "testing/temp_env.h"
#include "base/timefmt.h"

namespace lumivore_core::adapters::cursor {
namespace {

namespace fs = std::filesystem;
using model::FileDelta;

// Offsets are shown but times are not; the tests check times on single messages instead.
std::vector<std::string> describe(const FileDelta& d) { return testing::describe_messages(d, {.offset = true, .ts = false}); }

void set_mtime_ms(const fs::path& p, std::int64_t ms) {
  using namespace std::chrono;
  // Converts milliseconds since the epoch to file_clock, so a test can give a file an exact mtime
  // and compare the newer of two files.
  fs::last_write_time(p, file_clock::from_sys(sys_time<milliseconds>(milliseconds(ms))));
}

// A stand-in for Cursor's state database, written by the test.
class Store {
 public:
  explicit Store(const fs::path& path) : path_(path) {
    fs::create_directories(path.parent_path());
    conn_ = sqlite::Connection::open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE).value();
    // ON CONFLICT REPLACE lets put() overwrite a key, so putting composerData:b again replaces the
    // conversation rather than failing.
    EXPECT_TRUE(conn_.exec("CREATE TABLE cursorDiskKV (key TEXT UNIQUE ON CONFLICT REPLACE, value BLOB)"));
  }
  void put(const std::string& key, const std::string& value) {
    auto stmt = conn_.prepare("INSERT INTO cursorDiskKV (key, value) VALUES (?1, ?2)");
    ASSERT_TRUE(stmt);
    stmt->bind_all(key, value);
    ASSERT_TRUE(stmt->run());
  }
  // Marks the store as changed, as Cursor's own writes would.
  void touch(std::int64_t ms) { set_mtime_ms(path_, ms); }
  sqlite::Connection& conn() { return conn_; }

 private:
  fs::path path_;
  sqlite::Connection conn_;
};

class CursorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Sets the home to home_ and the index database to a path in the temp dir, and clears
    // XDG_CONFIG_HOME, so the state database falls back to the ~/.config path that db_path()
    // names.
    env_.set("LUMIVORE_HOME", home_.string()).unset("QW_HOME")
        .set("LUMIVORE_DB", (dir_ / "data" / "index.db").string())
        .unset("QW_DB").unset("XDG_CONFIG_HOME");
  }

  // The path Cursor() picks when no desktop database exists and XDG_CONFIG_HOME is unset.
  fs::path db_path() const { return home_ / ".config" / "Cursor" / "User" / "globalStorage" / "state.vscdb"; }
  fs::path transcript(const std::string& project, const std::string& conversation, const std::string& name) {
    return home_ / ".cursor" / "projects" / project / "agent-transcripts" / conversation / name;
  }

  // Discovered paths relative to the home, virtual ones as "#id size mtime".
  std::vector<std::string> found(const Cursor& c) {
    std::vector<std::string> out;
    const std::string db = db_path().string();
    for (const FileRef& f : c.discover()) {
      std::string p = f.path.string();
      // A virtual path is the database path plus "#id". substr keeps "#id", and the size and mtime
      // are added so the change marker can be checked, e.g. "#a 5003 5000".
      if (p.starts_with(db + "#")) {
        p = p.substr(db.size()) + " " + std::to_string(f.size) + " " + std::to_string(f.mtime);
      } else {
        // Real transcripts are shown relative to the projects root.
        p = f.path.lexically_relative(home_ / ".cursor" / "projects").string();
      }
      out.push_back(p);
    }
    // Sorting makes the comparisons independent of the order discovery returns.
    std::sort(out.begin(), out.end());
    return out;
  }

  FileDelta parse_ok(const Cursor& c, const FileRef& f, std::uint64_t start = 0, ParseState state = {}) {
    auto d = c.parse(f, start, std::move(state));
    EXPECT_TRUE(d) << d.error().to_string();
    // On failure the EXPECT above records the error, and an empty delta lets the test go on.
    return d ? std::move(d).value() : FileDelta{};
  }

  FileRef composer_ref(const std::string& id, std::uint64_t size = 10) {
    // The mtime is 0 and `size` is the change marker; a composer parse returns it as the delta's
    // offset.
    return FileRef{fs::path(db_path().string() + "#" + id), size, 0, model::Agent::Cursor};
  }

  testing::TempDir dir_;
  testing::ScopedEnv env_;
  fs::path home_ = dir_ / "home";
};

// The default is the ~/.config path. XDG_CONFIG_HOME moves it, and once the desktop-path file
// exists it wins even with XDG_CONFIG_HOME set.
TEST_F(CursorTest, RootsPreferTheDesktopPathWhenItExists) {
  EXPECT_EQ(Cursor().roots(), (std::vector<fs::path>{home_ / ".cursor" / "projects", db_path()}));
  env_.set("XDG_CONFIG_HOME", (dir_ / "cfg").string());
  EXPECT_EQ(Cursor().state_db(), dir_ / "cfg" / "Cursor" / "User" / "globalStorage" / "state.vscdb");
  const fs::path mac = home_ / "Library" / "Application Support" / "Cursor" / "User" / "globalStorage" / "state.vscdb";
  testing::write_file(mac, "");
  EXPECT_EQ(Cursor().state_db(), mac);
}

// None of the first four files is listed: one has no role, one is empty, one is not .jsonl, and
// top.jsonl lies directly under agent-transcripts.
TEST_F(CursorTest, DiscoveryListsTranscriptsHoldingAMessage) {
  const Cursor c;
  const fs::path a = transcript("proj", "c1", "c1.jsonl");
  testing::write_file(a, "{\"type\":\"x\"}\n");
  testing::write_file(transcript("proj", "c1", "empty.jsonl"), "");
  testing::write_file(transcript("proj", "c1", "notes.txt"), "{\"role\":\"user\"}\n");
  testing::write_file(home_ / ".cursor" / "projects" / "proj" / "agent-transcripts" / "top.jsonl", "{\"role\":1}\n");
  EXPECT_EQ(found(c), std::vector<std::string>{});

  // The word arrives split over two appends: the overlap still finds it.
  testing::append_file(a, "{\"ro");
  // After the first append the record is still incomplete, so the file is not yet listed.
  EXPECT_EQ(found(c), std::vector<std::string>{});
  testing::append_file(a, "le\":\"user\"}\n");
  testing::write_file(transcript("proj", "c1", "subagents/s1.jsonl"), "{\"role\":\"assistant\"}\n");
  EXPECT_EQ(found(c), (std::vector<std::string>{"proj/agent-transcripts/c1/c1.jsonl",
                                                "proj/agent-transcripts/c1/subagents/s1.jsonl"}));

  // A transcript that shrank is searched again from its start.
  const fs::path b = transcript("proj", "c2", "c2.jsonl");
  // The 101 blank bytes are searched and hold no message. The rewrite is 16 bytes, fewer than
  // already searched, so the search restarts and finds the role.
  testing::write_file(b, std::string(100, ' ') + "\n");
  EXPECT_EQ(found(c).size(), 2u);
  testing::write_file(b, "{\"role\":\"user\"}\n");
  EXPECT_EQ(found(c).size(), 3u);
}

// Both files share the stem "same" in different projects. The newer mtime wins first (a, 2000
// against 1000); at equal times the larger file b wins.
TEST_F(CursorTest, OneSessionPerStemTheNewerOrLarger) {
  const fs::path a = transcript("p1", "x", "same.jsonl");
  const fs::path b = transcript("p2", "x", "same.jsonl");
  testing::write_file(a, "{\"role\":\"user\"}\n");
  testing::write_file(b, "{\"role\":\"user\"}\n{\"role\":\"user\"}\n");
  set_mtime_ms(a, 2000);
  set_mtime_ms(b, 1000);
  EXPECT_EQ(found(Cursor()), std::vector<std::string>{"p1/agent-transcripts/x/same.jsonl"});
  set_mtime_ms(a, 1000);
  EXPECT_EQ(found(Cursor()), std::vector<std::string>{"p2/agent-transcripts/x/same.jsonl"});
}

TEST_F(CursorTest, ComposerRowsFollowTheStore) {
  const Cursor c;
  EXPECT_EQ(found(c), std::vector<std::string>{});
  Store store(db_path());
  // a lists as 5003 5000 (lastUpdatedAt 5000 plus 3 headers). b has no time, so 0 plus 3. c uses
  // createdAt 7.9 cut to 7, plus 1 header, giving 8.
  store.put("composerData:a", R"({"lastUpdatedAt":5000,"createdAt":10,"fullConversationHeadersOnly":[{},{},{}]})");
  store.put("composerData:b", R"({"fullConversationHeadersOnly":[{},{},{}]})");
  store.put("composerData:c", R"({"createdAt":7.9,"fullConversationHeadersOnly":[{}]})");
  // Not listed: no headers, no header list, an empty id, text that is not JSON, and t. Composer t
  // shares its id with the transcript stem t, and only the transcript is listed.
  store.put("composerData:empty", R"({"fullConversationHeadersOnly":[]})");
  store.put("composerData:none", R"({"name":"x"})");
  store.put("composerData:", R"({"fullConversationHeadersOnly":[{}]})");
  store.put("composerData:bad", "{not json");
  store.put("composerData:t", R"({"lastUpdatedAt":1,"fullConversationHeadersOnly":[{}]})");
  store.put("bubbleId:a:1", "{}");
  testing::write_file(transcript("proj", "t", "t.jsonl"), "{\"role\":\"user\"}\n");
  // Giving the database a new time makes its stamp differ from the cached DbStamp, so the composer
  // list is read again.
  store.touch(1'000'000);
  EXPECT_EQ(found(c), (std::vector<std::string>{"#a 5003 5000", "#b 3 0", "#c 8 7", "proj/agent-transcripts/t/t.jsonl"}));

  // Growth: a new header changes the marker.
  store.put("composerData:b", R"({"lastUpdatedAt":6000,"fullConversationHeadersOnly":[{},{},{},{}]})");
  store.touch(2'000'000);
  EXPECT_EQ(found(c), (std::vector<std::string>{"#a 5003 5000", "#b 6004 6000", "#c 8 7", "proj/agent-transcripts/t/t.jsonl"}));

  // A store that cannot be read keeps the last list; the next discovery
  // after it recovers reads it again.
  const std::string saved = testing::read_file(db_path());
  // The file is replaced with bytes that are not SQLite. Discovery still succeeds and returns the
  // cached composers.
  testing::write_file(db_path(), "this is no database, it is a half-written file of some sort");
  EXPECT_EQ(found(c), (std::vector<std::string>{"#a 5003 5000", "#b 6004 6000", "#c 8 7", "proj/agent-transcripts/t/t.jsonl"}));

  // Gone: no conversations.
  fs::remove(db_path());
  // With the database gone the composers disappear, but transcripts are still listed.
  EXPECT_EQ(found(c), std::vector<std::string>{"proj/agent-transcripts/t/t.jsonl"});
}

TEST_F(CursorTest, LockedStoreKeepsTheLastList) {
  const Cursor c;
  Store store(db_path());
  store.put("composerData:a", R"({"lastUpdatedAt":5000,"fullConversationHeadersOnly":[{}]})");
  store.touch(1'000'000);
  EXPECT_EQ(found(c), std::vector<std::string>{"#a 5001 5000"});
  // The exclusive transaction keeps this write uncommitted and the store locked, so the next
  // discovery cannot read it and reports the old marker.
  ASSERT_TRUE(store.conn().exec("BEGIN EXCLUSIVE"));
  store.put("composerData:a", R"({"lastUpdatedAt":7000,"fullConversationHeadersOnly":[{}]})");
  store.touch(2'000'000);
  EXPECT_EQ(found(c), std::vector<std::string>{"#a 5001 5000"});
  ASSERT_TRUE(store.conn().exec("COMMIT"));
  store.touch(2'000'000);
  EXPECT_EQ(found(c), std::vector<std::string>{"#a 7001 7000"});
}

// A database without cursorDiskKV gives no conversations and no error.
TEST_F(CursorTest, StoreWithoutTheTableHasNoConversations) {
  fs::create_directories(db_path().parent_path());
  auto conn = sqlite::Connection::open(db_path(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE).value();
  ASSERT_TRUE(conn.exec("CREATE TABLE ItemTable (key TEXT, value BLOB)"));
  EXPECT_EQ(found(Cursor()), std::vector<std::string>{});
}

// Everything a composer parse reads, in one conversation.
void fill_composer(Store& s) {
  // conversationLengthAtSpawn 2 leaves old1 and old2 to the parent. "missing" has no row, one
  // header has no bubbleId, img has no header type (its bubble says 1), "bad" is not JSON, and
  // bubbleId:forked:zz belongs to a different id that shares the prefix.
  s.put("composerData:fork", R"({
    "name": "  Fix the parser  ",
    "modelConfig": {"modelName": "claude-4"},
    "workspaceIdentifier": {"uri": {"fsPath": ""}},
    "trackedGitRepos": [{"repoPath": "/src/repo"}],
    "subagentInfo": {"parentComposerId": "root", "forkedFromComposerId": "root", "conversationLengthAtSpawn": 2},
    "createdAt": 1000, "lastUpdatedAt": 9000,
    "fullConversationHeadersOnly": [
      {"bubbleId": "old1", "type": 1}, {"bubbleId": "old2", "type": 2},
      {"bubbleId": "u1", "type": 1},
      {"bubbleId": "missing", "type": 2},
      {"type": 2},
      {"bubbleId": "a1", "type": 2, "createdAt": "2025-01-02T03:04:06Z"},
      {"bubbleId": "img"},
      {"bubbleId": "t1", "type": 2},
      {"bubbleId": "t2", "type": 2},
      {"bubbleId": "t3", "type": 2},
      {"bubbleId": "t4", "type": 2},
      {"bubbleId": "bad", "type": 2}
    ]})");
  s.put("bubbleId:fork:old1", R"({"text":"before the fork"})");
  s.put("bubbleId:fork:old2", R"({"text":"old answer"})");
  s.put("bubbleId:fork:u1", R"({"createdAt":"2025-01-02T03:04:05Z","text":"  Please fix it\nnow  "})");
  s.put("bubbleId:fork:a1", R"({"modelInfo":{"modelName":"default"},"thinking":{"text":"hmm"},"text":"Done"})");
  s.put("bubbleId:fork:img", R"({"type":1,"text":"  ","images":[{}]})");
  s.put("bubbleId:fork:t1",
        R"({"modelInfo":{"modelName":"gpt-5"},"toolFormerData":{"name":"read_file","params":"{\"toolCallId\":\"x\",\"path\":\"/a.txt\",\"limit\":5}","result":"{\"contents\":\"hello\"}","toolCallId":"x"}})");
  s.put("bubbleId:fork:t2", R"({"toolFormerData":{"params":"{}","rawArgs":"ls -la","status":"error"}})");
  s.put("bubbleId:fork:t3",
        R"({"toolFormerData":{"name":"run","params":{"command":"make"},"result":"  ","status":"error","error":{"clientVisibleErrorMessage":"boom"}}})");
  s.put("bubbleId:fork:t4", R"({"toolFormerData":{"name":"grep","result":{"output":"3 hits"}}})");
  s.put("bubbleId:fork:bad", "{nope");
  s.put("bubbleId:forked:zz", R"({"text":"another conversation"})");
}

TEST_F(CursorTest, ComposerParse) {
  Store store(db_path());
  fill_composer(store);
  ParseState state;
  state.model = "kept";
  // start 30 is ignored, since composers are read whole. The offset comes back as the ref's size,
  // 77.
  const FileDelta d = parse_ok(Cursor(), composer_ref("fork", 77), 30, state);
  EXPECT_EQ(d.key, "cursor:fork");
  EXPECT_EQ(d.native_id, "fork");
  EXPECT_TRUE(d.full_replace);
  EXPECT_EQ(d.offset, 77u);
  EXPECT_EQ(d.source, "ide");
  EXPECT_EQ(d.ai_title, "Fix the parser");
  // The bubble model gpt-5 wins over the conversation's claude-4, and a1's "default" does not
  // count.
  EXPECT_EQ(d.model, "gpt-5");
  // The workspace fsPath is blank, so the tracked git repo's path is used.
  EXPECT_EQ(d.project_path, "/src/repo");
  // The parent and forked-from id "root" differ from this conversation's id, which makes it a
  // subagent.
  EXPECT_EQ(d.kind, model::SessionKind::Subagent);
  EXPECT_EQ(d.parent_key, "cursor:root");
  EXPECT_EQ(d.first_prompt, "Please fix it");
  EXPECT_EQ(d.created_at, 1000);
  // Taken from a1's header time, the latest message time, not from lastUpdatedAt 9000.
  EXPECT_EQ(d.updated_at, 1'735'787'046'000);
  // The users are u1 and img. Only a1 counts as an assistant message; tool bubbles do not.
  EXPECT_EQ(d.user_msgs, 2);
  EXPECT_EQ(d.assistant_msgs, 1);
  // Each prefix is the header's index: u1 is 2, a1 is 5, and t4 is 10. Headers 3, 4 and 11 yield
  // nothing. t2 has no name and shows "[tool]", and t4 has no params and shows "null". A trailing
  // " !" marks an error status: t2 has no result, and t3's blank result gives way to its error
  // message.
  EXPECT_EQ(describe(d), (std::vector<std::string>{
                             "2 user Please fix it\nnow",
                             "5 thinking hmm",
                             "5 assistant Done",
                             "6 user \n[Image]",
                             "7 tool_call [read_file] /a.txt",
                             "7 tool_result [read_file] hello",
                             "8 tool_call [tool] ls -la",
                             "8 tool_result [tool]  !",
                             "9 tool_call [run] make",
                             "9 tool_result [run] boom !",
                             "10 tool_call [grep] null",
                             "10 tool_result [grep] 3 hits",
                         }));
  // The call id leaves the input, its place taken by the last member.
  EXPECT_EQ(d.messages[4].detail, "{\n  \"limit\": 5,\n  \"path\": \"/a.txt\"\n}");
  // params "{}" counts as empty, so rawArgs becomes the input, kept as a JSON text.
  EXPECT_EQ(d.messages[6].detail, "\"ls -la\"");
  // u1's time comes from its bubble and a1's from its header; img has neither.
  EXPECT_EQ(d.messages[0].ts, 1'735'787'045'000);
  EXPECT_EQ(d.messages[1].ts, 1'735'787'046'000);
  EXPECT_EQ(d.messages[3].ts, std::nullopt);
  // The returned state carries the session key, but its model is the caller's "kept", not the
  // delta's gpt-5.
  auto back = ParseState::from_json(d.state);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->key, "cursor:fork");
  EXPECT_EQ(back->model, "kept");
}

TEST_F(CursorTest, ComposerParseErrors) {
  Store store(db_path());
  // Raw SQL, because put() always binds a text; this row's value is NULL.
  ASSERT_TRUE(store.conn().exec("INSERT INTO cursorDiskKV VALUES ('composerData:nulled', NULL)"));
  store.put("composerData:broken", "{\"name\":");
  const Cursor c;
  struct Case {
    FileRef file;
    std::string error;
  };
  // A path without "#id" is rejected. A missing row, a NULL value and broken JSON all give the
  // same "not in store" error.
  const std::vector<Case> cases = {
      {FileRef{db_path(), 1, 0, model::Agent::Cursor}, "not a cursor session path"},
      {composer_ref("gone"), "cursor composer gone not in store"},
      {composer_ref("nulled"), "cursor composer nulled not in store"},
      {composer_ref("broken"), "cursor composer broken not in store"},
  };
  for (const Case& k : cases) {
    auto d = c.parse(k.file, 0, {});
    ASSERT_FALSE(d) << k.file.path;
    EXPECT_EQ(d.error().to_string(), k.error);
  }
  fs::remove(db_path());
  // Even without a database the parse fails rather than returning an empty delta.
  EXPECT_FALSE(c.parse(composer_ref("gone"), 0, {}));
}

TEST_F(CursorTest, MainComposerWithWorkspace) {
  Store store(db_path());
  // parentComposerId equals the conversation's own id, so it stays Main with no parent. An empty
  // name and the model "default" leave both fields unset.
  store.put("composerData:m", R"({"name":"","modelConfig":{"modelName":"default"},
      "workspaceIdentifier":{"uri":{"fsPath":"/w"}},"subagentInfo":{"parentComposerId":"m","conversationLengthAtSpawn":3},
      "fullConversationHeadersOnly":[{"bubbleId":"b"}]})");
  store.put("bubbleId:m:b", R"({"type":2,"text":"hi"})");
  const FileDelta d = parse_ok(Cursor(), composer_ref("m"));
  EXPECT_EQ(d.kind, model::SessionKind::Main);
  EXPECT_EQ(d.parent_key, std::nullopt);
  EXPECT_EQ(d.ai_title, std::nullopt);
  EXPECT_EQ(d.model, std::nullopt);
  EXPECT_EQ(d.project_path, "/w");
  EXPECT_EQ(describe(d), std::vector<std::string>{"0 assistant hi"});
}

TEST(CursorJsonField, Cases) {
  logjson::LineParser doc;
  logjson::LineParser scratch;
  const logjson::Value v = *doc.parse(
      R"({"n":null,"b":"  ","j":" {\"a\":1} ","t":"plain words","num":3,"o":{"k":[1]}})");
  auto field = [&](std::string_view key) -> std::string {
    auto f = json_field(v, key, scratch);
    return f ? logjson::compact(*f) : "absent";
  };
  EXPECT_EQ(field("missing"), "absent");
  EXPECT_EQ(field("n"), "absent");
  EXPECT_EQ(field("b"), "absent");
  EXPECT_EQ(field("j"), R"({"a":1})");
  EXPECT_EQ(field("t"), R"("plain words")");
  EXPECT_EQ(field("num"), "3");
  EXPECT_EQ(field("o"), R"({"k":[1]})");
}

TEST(CursorResultText, Cases) {
  logjson::LineParser p;
  // "output" beats "content" by the fixed member order, and an empty "contents" text is still
  // taken. A non-text "output" falls back to the whole object as compact JSON, and null and arrays
  // come out compact.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"("text")", "text"},
      {R"({"content":"c","output":"o"})", "o"},
      {R"({"contents":""})", ""},
      {R"({"error":"e","other":1})", "e"},
      {R"({"output":1})", R"({"output":1})"},
      {"null", "null"},
      {"[1,2]", "[1,2]"},
  };
  for (const auto& [json, want] : cases) EXPECT_EQ(result_text(*p.parse(json)), want) << json;
}

}  // namespace
}  // namespace lumivore_core::adapters::cursor
