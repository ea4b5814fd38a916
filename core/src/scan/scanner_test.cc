/*
 * Tests the scanner on a temporary home, starting with plan_file's decisions by size. Whole passes
 * are checked to resume grown logs and to restart rewritten, replaced or undecodable ones. Further
 * tests cover a pass waiting on another's scan lock, the check after a pass that never ended,
 * switched-off agents, logs only the archive holds, and write_deltas with scripted adapters that
 * fail, throw or race on a shared call. Most tests write lines built by user_line and
 * assistant_line under the fixture's log folder, scan one or more times, and compare ScanStats and
 * each session's message texts. A pass over files whose sizes match their rows must parse nothing.
 */
#include "scan/scanner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <random>
#include <stdexcept>
#include <thread>

#include "archive/archive.h"
#include "archive/fallback.h"
#include "index/agents_off.h"
#include "index/damage.h"
#include "scan/lock.h"
#include "scan/writer.h"
#include "testing/sql_rows.h"
#include "testing/temp_env.h"
#include "index/writer.h"

namespace lumivore_core::scan {
namespace {

using Call = std::pair<std::uint64_t, std::uint64_t>;

using testing::ScopedEnv;
using testing::TempDir;
namespace fs = std::filesystem;

TEST(PlanFileTest, DecidesBySizeAlone) {
  // The stored state as JSON text, and the same state decoded, which a resumed plan must carry.
  const std::string state = adapters::ParseState{"claude:s", "m", true, std::nullopt, false, std::nullopt}.to_json();
  const adapters::ParseState stored_state{"claude:s", "m", true, std::nullopt, false, std::nullopt};
  struct Case {
    std::string name;
    std::optional<index::FileRow> row;
    std::uint64_t size;
    std::optional<Plan> plan;
  };
  // Rows are {size, mtime, offset, state}. In grown past the offset, 150 is above both the size
  // 100 and the offset 90, so the parse resumes at 90 with the decoded state. In grown but below
  // the offset, 120 is above 100 but below 130, so it starts over.
  const Case cases[] = {
      {"new file", std::nullopt, 500, Plan{}},
      {"new empty file", std::nullopt, 0, Plan{}},
      {"same size, even if rewritten in place", index::FileRow{100, 1, 100, state}, 100, std::nullopt},
      {"grown past the offset", index::FileRow{100, 1, 90, state}, 150, Plan{90, stored_state}},
      {"grown to exactly the offset", index::FileRow{100, 1, 120, state}, 120, std::nullopt},
      {"grown but below the offset", index::FileRow{100, 1, 130, state}, 120, Plan{}},
      {"shorter than stored, above the offset: rewritten", index::FileRow{100, 1, 50, state}, 80, Plan{}},
      {"shorter than stored, at the offset: rewritten", index::FileRow{100, 1, 80, state}, 80, Plan{}},
      {"shorter than the offset", index::FileRow{100, 1, 100, state}, 10, Plan{}},
      {"truncated to nothing", index::FileRow{100, 1, 100, state}, 0, Plan{}},
      {"grown, state empty", index::FileRow{100, 1, 100, ""}, 200, Plan{}},
      {"grown, state not JSON", index::FileRow{100, 1, 100, "{oops"}, 200, Plan{}},
      {"grown, state without key", index::FileRow{100, 1, 100, "{\"model\":null}"}, 200, Plan{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(plan_file(c.size, c.row ? &*c.row : nullptr), c.plan);
    // Planning reads a row's state only when it resumes: elsewhere the plan
    // must not depend on it.
    if (c.row && !resumes(c.size, *c.row)) {
      // Cases where resumes holds (grown past the offset and the three grown cases with a bad
      // state) are skipped, since their plan does depend on the state.
      index::FileRow unread = *c.row;
      unread.state = "{oops";
      EXPECT_EQ(plan_file(c.size, &unread), c.plan);
    }
  }
}

// One user record as a JSONL line ending in a newline. Text and ts are pasted in unescaped, so
// they must hold no quote or backslash.
std::string user_line(const std::string& text, const std::string& ts) {
  return R"({"type":"user","cwd":"/work/p","timestamp":")" + ts + R"(","message":{"role":"user","content":")" +
         text + "\"}}\n";
}

// One assistant record whose id also forms its requestId, with 3 input and 5 output tokens, so
// each such line yields one usage row.
std::string assistant_line(const std::string& text, const std::string& id, const std::string& ts) {
  return R"({"type":"assistant","timestamp":")" + ts + R"(","requestId":"r)" + id +
         R"(","message":{"model":"claude-opus-4-6","id":")" + id +
         R"(","usage":{"input_tokens":3,"output_tokens":5},"content":[{"type":"text","text":")" + text + "\"}]}}\n";
}

// A home of its own with Claude Code's logs below `claude/projects`.
class ScannerTest : public ::testing::Test {
 protected:
  ScannerTest() {
    env_.unset_agent_folders()
        .set("LUMIVORE_HOME", (dir_ / "home").string())
        .set("LUMIVORE_DATA_DIR", (dir_ / "data").string())
        .set("CLAUDE_CONFIG_DIR", (dir_ / "claude").string());
    // The switched-off list is emptied here and in the destructor, so a test that switches an
    // agent off cannot affect the next.
    index::set_agents_off({});
  }
  ~ScannerTest() override { index::set_agents_off({}); }

  fs::path log(const std::string& name) const { return dir_ / "claude" / "projects" / "-work-p" / name; }
  fs::path index() const { return dir_ / "data" / "index.db"; }

  Scanner open() {
    auto s = Scanner::open(index());
    EXPECT_TRUE(s) << s.error().to_string();
    return std::move(s).value();
  }

  // Collects every progress call as (done, total) when calls is given. A failed scan records the
  // failure and returns empty stats.
  ScanStats scan(Scanner& s, std::vector<Call>* calls = nullptr) {
    auto r = s.scan([&](std::uint64_t done, std::uint64_t total) {
      if (calls) calls->emplace_back(done, total);
    });
    EXPECT_TRUE(r) << r.error().to_string();
    return r ? *r : ScanStats{};
  }

  // The texts of a session's messages in order.
  std::vector<std::string> texts(Scanner& s, const std::string& key) {
    auto q = s.writer().conn().prepare("SELECT text FROM messages WHERE session_key = ?1 ORDER BY seq");
    q->bind(1, key);
    std::vector<std::string> out;
    while (*q->step()) out.push_back(q->text(0));
    return out;
  }

  std::int64_t count(Scanner& s, const std::string& sql) { return s.writer().conn().query_i64(sql)->value_or(-1); }

  TempDir dir_;
  ScopedEnv env_;
};

TEST_F(ScannerTest, FirstScanParsesEverythingAndASecondNothing) {
  testing::write_file(log("s1.jsonl"), user_line("hello", "2025-01-02T03:04:05.000Z") +
                                           assistant_line("hi", "m1", "2025-01-02T03:04:06.000Z"));
  // A subagent's log inside the session's folder is a second file with a session key of its own,
  // claude:s1/agent-a.
  testing::write_file(log("s1/subagents/agent-a.jsonl"), user_line("look", "2025-01-02T03:04:07.000Z"));
  Scanner s = open();
  std::vector<Call> calls;
  ScanStats st = scan(s, &calls);
  EXPECT_EQ(st.discovered, 2u);
  EXPECT_EQ(st.parsed, 2u);
  EXPECT_EQ(st.errors, 0u);
  // Three messages from three lines, and one usage row from the single assistant line.
  EXPECT_EQ(st.messages, 3u);
  EXPECT_EQ(st.usage_rows, 1u);
  ASSERT_GE(calls.size(), 2u);
  // Progress starts at (0, total) before any parse and ends at (total, total).
  EXPECT_EQ(calls.front(), Call(0, 2));
  EXPECT_EQ(calls.back(), Call(2, 2));
  EXPECT_EQ(texts(s, "claude:s1"), (std::vector<std::string>{"hello", "hi"}));
  EXPECT_EQ(texts(s, "claude:s1/agent-a"), (std::vector<std::string>{"look"}));
  EXPECT_EQ(count(s, "SELECT count(*) FROM files"), 2);

  calls.clear();
  st = scan(s, &calls);
  // Both files are found again, but their sizes match their rows. So nothing is planned,
  // discovered stays 2 with every other count 0, and scan makes no progress call, since it reports
  // only when there are jobs.
  EXPECT_EQ(st, (ScanStats{2, 0, 0, 0, 0, st.elapsed}));
  EXPECT_TRUE(calls.empty());
}

// A pass of another scanner (the desktop application's, another command)
// holds the index's scan lock: this pass waits, then reads what that one
// left and parses only what is new.
TEST_F(ScannerTest, PassWaitsForAnotherScannersPassAndThenRunsItsOwn) {
  testing::write_file(log("s1.jsonl"), user_line("hello", "2025-01-02T03:04:05.000Z"));
  // Another scanner indexes the first line; the appended line is what the waiting pass must read.
  Scanner other = open();
  scan(other);
  testing::append_file(log("s1.jsonl"), user_line("again", "2025-01-02T03:04:06.000Z"));
  std::optional<ScanLock> held(ScanLock::acquire(index(), nullptr).value());

  Scanner s = open();
  std::promise<void> waiting;
  // on_wait runs once the pass finds the lock taken, so the promise tells the test that the pass
  // is waiting rather than done.
  s.set_on_wait([&] { waiting.set_value(); });
  std::atomic<bool> done = false;
  ScanStats st;
  std::thread pass([&] {
    st = scan(s);
    done = true;
  });
  waiting.get_future().wait();
  EXPECT_FALSE(done);
  // Releasing the lock lets the pass plan. The row left by the other scanner makes it resume past
  // hello, so only one message is parsed.
  held.reset();
  pass.join();
  EXPECT_EQ(st.parsed, 1u);
  EXPECT_EQ(st.messages, 1u);
  EXPECT_EQ(texts(s, "claude:s1"), (std::vector<std::string>{"hello", "again"}));
}

TEST_F(ScannerTest, GrowthResumesAndARewriteStartsOver) {
  testing::write_file(log("s1.jsonl"), user_line("one", "2025-01-02T03:04:05.000Z"));
  Scanner s = open();
  scan(s);
  // A torn last line is left for the next pass.
  testing::append_file(log("s1.jsonl"), assistant_line("two", "m2", "2025-01-02T03:04:06.000Z") +
                                            R"({"type":"user","message":)");
  // The partial record has no newline, so this pass leaves it unread and indexes only the whole
  // assistant line.
  ScanStats st = scan(s);
  EXPECT_EQ(st.parsed, 1u);
  EXPECT_EQ(st.messages, 1u);
  EXPECT_EQ(texts(s, "claude:s1"), (std::vector<std::string>{"one", "two"}));
  // The rest of the torn record, ending in a newline: together the two pieces form one user
  // record.
  testing::append_file(log("s1.jsonl"), R"({"role":"user","content":"three"},"type":"user"})" "\n");
  st = scan(s);
  EXPECT_EQ(texts(s, "claude:s1"), (std::vector<std::string>{"one", "two", "three"}));

  // Rewritten shorter, with other content: parsed from the start, replacing.
  testing::write_file(log("s1.jsonl"), user_line("new", "2025-01-03T03:04:05.000Z"));
  // Shorter than the stored size, so plan_file starts over, and the old session's rows are
  // replaced rather than kept beside the new one.
  st = scan(s);
  EXPECT_EQ(st.parsed, 1u);
  EXPECT_EQ(texts(s, "claude:s1"), (std::vector<std::string>{"new"}));
}

// A log resumes only where it is the file that was read: one replaced by
// another file, or rewritten in place, is read again from its start even
// when it is longer than the offset.
TEST_F(ScannerTest, AReplacedLogIsReadFromTheStart) {
  // Six lines of equal length, m0 to m5, a second apart.
  std::vector<std::string> lines;
  for (int i = 0; i < 6; ++i) lines.push_back(user_line("m" + std::to_string(i), "2025-01-02T03:04:0" + std::to_string(i) + ".000Z"));
  const auto join = [&](std::initializer_list<int> at) {
    std::string out;
    for (const int i : at) out += lines[i];
    return out;
  };
  struct Case {
    std::string name;
    std::function<void(const fs::path&)> change;
    std::vector<std::string> want;
    std::uint64_t messages;  // parsed by the second pass
  };
  // Four lines with other texts, longer than the three first read.
  const std::string longer = user_line("other0", "2025-01-03T03:04:00.000Z") + user_line("other1", "2025-01-03T03:04:01.000Z") +
                             user_line("other2", "2025-01-03T03:04:02.000Z") + user_line("other3", "2025-01-03T03:04:03.000Z");
  const Case cases[] = {
      {"grown", [&](const fs::path& p) { testing::append_file(p, join({3})); }, {"m0", "m1", "m2", "m3"}, 1},
      {"renamed over by a longer file",
       [&](const fs::path& p) {
         // Written aside and then renamed over the log, so the path now names another file.
         testing::write_file(p.string() + ".tmp", longer);
         fs::rename(p.string() + ".tmp", p);
       },
       {"other0", "other1", "other2", "other3"}, 4},
      {"renamed over by a copy that grew",
       [&](const fs::path& p) {
         // The same first three lines plus a fourth, but as a new file renamed over the log, so it
         // is read whole.
         testing::write_file(p.string() + ".tmp", join({0, 1, 2, 3}));
         fs::rename(p.string() + ".tmp", p);
       },
       {"m0", "m1", "m2", "m3"}, 4},
      {"rewritten in place, longer", [&](const fs::path& p) { testing::write_file(p, longer); },
       {"other0", "other1", "other2", "other3"}, 4},
      {"rewritten in place, longer, the last line read kept",
       [&](const fs::path& p) { testing::write_file(p, join({4, 5, 2, 3})); }, {"m4", "m5", "m2", "m3"}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_ / "data");
    testing::write_file(log("s1.jsonl"), join({0, 1, 2}));
    Scanner s = open();
    scan(s);
    c.change(log("s1.jsonl"));
    const ScanStats st = scan(s);
    EXPECT_EQ(st.messages, c.messages);
    EXPECT_EQ(texts(s, "claude:s1"), c.want);
    // The row the second pass stored matches the file, so a third pass parses nothing.
    EXPECT_EQ(scan(s).parsed, 0u);
  }
}

// A state stored before it named its file resumes by size, as it did.
TEST_F(ScannerTest, AStateWithoutItsFileResumesBySize) {
  testing::write_file(log("s1.jsonl"), user_line("one", "2025-01-02T03:04:05.000Z"));
  Scanner s = open();
  scan(s);
  // The stored state names its file in a source field; this makes sure the removal below has
  // something to remove.
  EXPECT_EQ(count(s, "SELECT count(*) FROM files WHERE state LIKE '%\"source\":\"%'"), 1);
  // Without source, the state holds no identity to compare, so the pass resumes by size alone and
  // reads only the new line.
  ASSERT_TRUE(s.writer().conn().exec("UPDATE files SET state = json_remove(state, '$.source')"));
  testing::append_file(log("s1.jsonl"), user_line("two", "2025-01-02T03:04:06.000Z"));
  EXPECT_EQ(scan(s).messages, 1u);
  EXPECT_EQ(texts(s, "claude:s1"), (std::vector<std::string>{"one", "two"}));
}

TEST_F(ScannerTest, UnreadableStoredStateStartsOver) {
  testing::write_file(log("s1.jsonl"), user_line("one", "2025-01-02T03:04:05.000Z"));
  Scanner s = open();
  scan(s);
  // A state that fails to decode makes plan_file start over from 0.
  ASSERT_TRUE(s.writer().conn().exec("UPDATE files SET state = 'not json'"));
  testing::append_file(log("s1.jsonl"), user_line("two", "2025-01-02T03:04:06.000Z"));
  const ScanStats st = scan(s);
  // Both lines are parsed, yet each appears once, because the restart replaces the session's rows.
  EXPECT_EQ(st.messages, 2u);
  EXPECT_EQ(texts(s, "claude:s1"), (std::vector<std::string>{"one", "two"}));
  // The pass stores a decodable state again, beginning with the session key.
  EXPECT_EQ(count(s, "SELECT count(*) FROM files WHERE state LIKE '{\"key\":\"claude:s1\"%'"), 1);
}

// A pass marks the index while it writes. One that finds the mark of a pass
// that never ended checks the index first and refuses a damaged one.
TEST_F(ScannerTest, APassThatNeverEndedHasTheIndexChecked) {
  testing::write_file(log("s1.jsonl"), user_line("one", "2025-01-02T03:04:05.000Z") +
                                           assistant_line("two", "m1", "2025-01-02T03:04:06.000Z"));
  std::int64_t page = 0, page_size = 0;
  {
    Scanner s = open();
    scan(s);
    // A pass that ended leaves no pass_open mark.
    EXPECT_EQ(count(s, "SELECT count(*) FROM meta WHERE key = 'pass_open'"), 0);
    page = count(s, "SELECT rootpage FROM sqlite_master WHERE name = 'messages'");
    page_size = count(s, "PRAGMA page_size");
    // Moves every page from the write-ahead log into the main file, so the bytes edited below are
    // the ones read.
    ASSERT_TRUE(s.writer().conn().exec("PRAGMA wal_checkpoint(TRUNCATE)"));
  }
  // The messages' first page overwritten: damage that a pass with nothing
  // to do never reads.
  std::string bytes = testing::read_file(index());
  ASSERT_GE(bytes.size(), static_cast<std::size_t>(page * page_size));
  // Page numbers start at 1, so page p covers bytes (p-1)*page_size up to p*page_size. These bytes
  // are filled with a repeating pattern.
  for (std::int64_t i = (page - 1) * page_size; i < page * page_size; ++i) bytes[i] = static_cast<char>(i % 7 + 3);
  testing::write_file(index(), bytes);
  Scanner s = open();
  EXPECT_EQ(scan(s).parsed, 0u);
  // A pass_open row, as a killed pass would leave, makes the next scan check the index before
  // planning, and that check fails on the damaged page.
  ASSERT_TRUE(s.writer().conn().exec("INSERT INTO meta VALUES ('pass_open', '1')"));
  const Result<ScanStats> checked = s.scan({});
  ASSERT_FALSE(checked);
  EXPECT_TRUE(checked.error().to_string().starts_with(index::damaged_index_text(index()))) << checked.error().to_string();
}

TEST_F(ScannerTest, SwitchedOffAgentsAreNotAsked) {
  testing::write_file(log("s1.jsonl"), user_line("one", "2025-01-02T03:04:05.000Z"));
  // Switched off before the scanner opens; scan reads the list again at each pass.
  index::set_agents_off({"claude"});
  Scanner s = open();
  std::vector<Call> calls;
  const ScanStats st = scan(s, &calls);
  // The adapter is never asked to discover, so nothing is counted, no progress is reported and no
  // file row is written.
  EXPECT_EQ(st, (ScanStats{0, 0, 0, 0, 0, st.elapsed}));
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(count(s, "SELECT count(*) FROM files"), 0);
}

TEST_F(ScannerTest, GoneFilesAreParsedFromTheArchive) {
  Scanner s = open();
  // The archive beside the index holds a log whose source is gone.
  const std::string gone = log("gone.jsonl").string();
  const std::string lines =
      user_line("kept", "2025-01-02T03:04:05.000Z") + assistant_line("safe", "m1", "2025-01-02T03:04:06.000Z");
  {
    auto a = archive::Archive::open(s.archive_path());
    ASSERT_TRUE(a) << a.error().to_string();
    archive::ChunkBuilder b(0);
    std::string_view rest = lines;
    while (!rest.empty()) {
      // n includes the newline, so each piece appended to the chunk is one whole line.
      const std::size_t n = rest.find('\n') + 1;
      ASSERT_TRUE(b.append(rest.substr(0, n), n));
      rest.remove_prefix(n);
    }
    auto chunk = b.finish();
    // Two gone logs: the claude one, archived to the full length of its lines, and a codex one
    // with no chunks.
    auto ins = a->conn().prepare(
        "INSERT INTO files (path, agent, archived_to, mtime, gone) VALUES (?1, ?2, ?3, 5, 1), (?4, 'codex', 9, 5, 1)");
    ins->bind_all(gone, std::string("claude"), static_cast<std::int64_t>(lines.size()),
                  (dir_ / "codex.jsonl").string());
    ASSERT_TRUE(ins->run());
    // One chunk holding both lines, keyed by the gone log's path.
    auto chunks = a->conn().prepare("INSERT INTO chunks VALUES (?1, 0, ?2, ?3, ?4, ?5)");
    chunks->bind(1, gone).bind(2, static_cast<std::int64_t>(chunk->end)).bind(3, static_cast<std::int64_t>(chunk->lines));
    chunks->bind_blob(4, chunk->data).bind_blob(5, chunk->lens);
    ASSERT_TRUE(chunks->run());
  }
  // With codex switched off, find_gone_files skips its row, so only one file is discovered.
  index::set_agents_off({"codex"});
  ScanStats st = scan(s);
  EXPECT_EQ(st.discovered, 1u);
  EXPECT_EQ(st.parsed, 1u);
  EXPECT_EQ(texts(s, "claude:gone"), (std::vector<std::string>{"kept", "safe"}));
  // Now the index knows it: not planned again.
  st = scan(s);
  // The index row's offset now equals the archived size, so plan drops the gone job before
  // counting it.
  EXPECT_EQ(st.discovered, 0u);
  EXPECT_EQ(st.parsed, 0u);
}

// What the index holds of its sessions, as a clean scan would write it.
std::string indexed_rows(Scanner& s) {
  sqlite::Connection& c = s.writer().conn();
  return testing::sql_rows(c, "SELECT key, first_prompt, created_at, updated_at, user_msgs, assistant_msgs "
                              "FROM sessions ORDER BY key") +
         testing::sql_rows(c, "SELECT session_key, seq, ts, kind, text, offset FROM messages ORDER BY session_key, seq") +
         testing::sql_rows(c, "SELECT * FROM usage ORDER BY dedup_key");
}

TEST_F(ScannerTest, AnArchivedTailOfAGoneLogReachesTheIndex) {
  const std::string head = user_line("one", "2025-01-02T03:04:05.000Z") +
                           assistant_line("two", "m1", "2025-01-02T03:04:06.000Z");
  const std::string tail = user_line("three", "2025-01-02T03:04:07.000Z") +
                           assistant_line("four", "m2", "2025-01-02T03:04:08.000Z");
  // Gone for good, or back on disk after the archive marked it gone: the
  // growth is read once either way.
  for (const bool restored : {false, true}) {
    SCOPED_TRACE(restored ? "restored" : "gone");
    fs::remove_all(dir_ / "data");
    testing::write_file(log("s1.jsonl"), head);
    Scanner s = open();
    scan(s);
    // The log grows, the archive takes the growth, and the log goes before
    // the next pass.
    testing::append_file(log("s1.jsonl"), tail);
    // The first sync archives the log with its tail; the second, after the removal, marks it gone.
    ASSERT_TRUE(archive::sync_all(s.archive_path(), {}));
    fs::remove(log("s1.jsonl"));
    ASSERT_TRUE(archive::sync_all(s.archive_path(), {}));
    // Written back with the same content. The discovered file now plans this path, and the gone
    // job is dropped because it shares that path.
    if (restored) testing::write_file(log("s1.jsonl"), head + tail);
    // In the gone case, the parse resumes at the index's offset with the stored state, so only the
    // tail's two lines are new.
    ScanStats st = scan(s);
    EXPECT_EQ(st.parsed, 1u);
    // A file written back is another file: it may be read from its start.
    if (!restored) EXPECT_EQ(st.messages, 2u);
    EXPECT_EQ(texts(s, "claude:s1"), (std::vector<std::string>{"one", "two", "three", "four"}));
    EXPECT_EQ(scan(s).parsed, 0u);

    // Equal to a scan of the whole log.
    TempDir other;
    // Points the agent and data folders at another directory for a reference scan that reads head
    // and tail as one log.
    ScopedEnv env;
    env.set("CLAUDE_CONFIG_DIR", (other / "claude").string()).set("LUMIVORE_DATA_DIR", (other / "data").string());
    testing::write_file(other / "claude" / "projects" / "-work-p" / "s1.jsonl", head + tail);
    auto whole = Scanner::open(other / "data" / "index.db");
    ASSERT_TRUE(whole);
    ASSERT_TRUE(whole->scan({}));
    // Equal rows, offsets included, show that a resume from the archive stores the same as a whole
    // read of the log.
    EXPECT_EQ(indexed_rows(s), indexed_rows(*whole));
  }
}

// A log rewritten shorter: the index reads what it holds now, and the
// archive's copy of what it held before comes back as a session of its own.
TEST_F(ScannerTest, AnEarlierContentOfALogIsASessionOfItsOwn) {
  testing::write_file(log("s1.jsonl"), user_line("one", "2025-01-02T03:04:05.000Z") +
                                           assistant_line("two", "m1", "2025-01-02T03:04:06.000Z"));
  Scanner s = open();
  scan(s);
  ASSERT_TRUE(archive::sync_all(s.archive_path(), {}));
  // Rewritten shorter with other content and then synced, so the archive holds the earlier content
  // beside the new.
  testing::write_file(log("s1.jsonl"), user_line("new", "2025-01-03T03:04:05.000Z"));
  ASSERT_TRUE(archive::sync_all(s.archive_path(), {}));
  const ScanStats st = scan(s);
  // Two parses: the log on disk from its start, and the archive's earlier content, indexed as
  // claude:s1~1.
  EXPECT_EQ(st.parsed, 2u);
  EXPECT_EQ(texts(s, "claude:s1"), (std::vector<std::string>{"new"}));
  EXPECT_EQ(texts(s, "claude:s1~1"), (std::vector<std::string>{"one", "two"}));
  // Its call was counted once already.
  EXPECT_EQ(count(s, "SELECT count(*) FROM usage"), 1);
  EXPECT_EQ(scan(s).parsed, 0u);
}

// Adapters of the write tests: one file's parse succeeds, fails or throws
// as its name says.
class ScriptedAdapter : public adapters::Adapter {
 public:
  model::Agent agent() const override { return model::Agent::Claude; }
  std::vector<adapters::FileRef> discover() const override { return {}; }
  std::vector<fs::path> roots() const override { return {}; }
  Result<model::FileDelta> parse(const adapters::FileRef& file, std::uint64_t start, adapters::ParseState,
                                 const adapters::LineSource&) const override {
    // The file name alone picks the outcome. The files need not exist, since the line source is
    // never read.
    const std::string name = file.path.filename().string();
    if (name.starts_with("bad")) return fail("unreadable");
    if (name.starts_with("boom")) throw std::runtime_error("corrupt record");
    // A success covers the whole file: the offset is its size, and the one message's text is the
    // file name.
    model::FileDelta d = model::FileDelta::make(file, start, "claude:" + name);
    d.offset = file.size;
    d.messages.push_back(model::MsgRow{std::nullopt, model::MsgKind::User, std::nullopt, name, std::nullopt, false, 0});
    return d;
  }
};

TEST(WriteDeltasTest, FailedAndThrowingParsesAreCountedAndTheRestWritten) {
  TempDir dir;
  auto index = index::Writer::open(dir / "index.db");
  ASSERT_TRUE(index);
  auto pool = ParsePool::make(2);
  ASSERT_TRUE(pool);
  Adapters list;
  list.push_back(std::make_unique<ScriptedAdapter>());
  std::vector<ScanJob> jobs;
  for (const char* name : {"ok1", "bad", "boom", "ok2", "ok3"}) {
    jobs.push_back(ScanJob{0, adapters::FileRef{dir / name, 10, 0, model::Agent::Claude}, 0, {}});
  }
  ScanStats stats;
  std::uint64_t last_done = 0;
  auto r = write_deltas(*index, list, adapters::log_files(), **pool, std::move(jobs), stats,
                        [&](std::uint64_t done, std::uint64_t) { last_done = done; }, 5);
  ASSERT_TRUE(r) << r.error().to_string();
  // A failed result and a thrown exception both count as errors, and neither stops the other three
  // from being written.
  EXPECT_EQ(stats.parsed, 3u);
  EXPECT_EQ(stats.errors, 2u);
  EXPECT_EQ(stats.messages, 3u);
  EXPECT_EQ(last_done, 5u);
  auto rows = index->file_rows();
  ASSERT_TRUE(rows);
  EXPECT_EQ(rows->size(), 3u);
  // A failed file gets no row, so the next pass plans it again from the same start.
  EXPECT_FALSE(rows->contains((dir / "bad").string()));
}

TEST(WriteDeltasTest, AFileGoneBeforeItsParseIsAnErrorOnly) {
  TempDir dir;
  ScopedEnv env;
  env.set("CLAUDE_CONFIG_DIR", (dir / "claude").string()).set("LUMIVORE_DATA_DIR", (dir / "data").string());
  const fs::path here = dir / "claude" / "projects" / "p" / "here.jsonl";
  testing::write_file(here, user_line("still here", "2025-01-02T03:04:05.000Z"));
  auto index = index::Writer::open(dir / "index.db");
  auto pool = ParsePool::make(2);
  Adapters list = adapters::adapters();
  // The first job's file does not exist, so its parse fails, while the file that does exist is
  // still written.
  std::vector<ScanJob> jobs = {
      ScanJob{0, adapters::FileRef{dir / "claude" / "projects" / "p" / "vanished.jsonl", 100, 0, model::Agent::Claude}, 0, {}},
      ScanJob{0, adapters::FileRef{here, fs::file_size(here), 0, model::Agent::Claude}, 0, {}},
  };
  ScanStats stats;
  ASSERT_TRUE(write_deltas(*index, list, adapters::log_files(), **pool, std::move(jobs), stats, nullptr, 2));
  EXPECT_EQ(stats.parsed, 1u);
  EXPECT_EQ(stats.errors, 1u);
  EXPECT_EQ(index->file_rows()->size(), 1u);
}

// Both logs report the same call; each parse takes the time its file name
// gives ("slow-<ms>-<name>").
class SharedCallAdapter : public adapters::Adapter {
 public:
  model::Agent agent() const override { return model::Agent::Claude; }
  std::vector<adapters::FileRef> discover() const override { return {}; }
  std::vector<fs::path> roots() const override { return {}; }
  Result<model::FileDelta> parse(const adapters::FileRef& file, std::uint64_t start, adapters::ParseState,
                                 const adapters::LineSource&) const override {
    const std::string name = file.path.filename().string();
    // The delay sits between the fifth character and the next dash: slow-12-newer gives 12 ms and
    // the session claude:newer.
    const std::size_t dash = name.find('-', 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(name.substr(5, dash - 5))));
    model::FileDelta d = model::FileDelta::make(file, start, "claude:" + name.substr(dash + 1));
    d.offset = file.size;
    d.messages.push_back(model::MsgRow{std::nullopt, model::MsgKind::User, std::nullopt, name, std::nullopt, false, 0});
    model::UsageRow u;
    u.dedup_key = "shared-call";
    u.ts = 1;
    u.model = "claude-opus-4-6";
    u.input = 10;
    d.usage.push_back(std::move(u));
    return d;
  }
};

TEST(WriteDeltasTest, ACallInTwoLogsAlwaysLandsWithTheSameOne) {
  // A fixed seed, so the ten runs draw the same delays every time.
  std::mt19937 random(25);
  std::uniform_int_distribution<int> delay(0, 15);
  for (int run = 0; run < 10; ++run) {
    SCOPED_TRACE(run);
    TempDir dir;
    auto index = index::Writer::open(dir / "index.db");
    ASSERT_TRUE(index);
    // Four threads, so both parses run at once and either may end first.
    auto pool = ParsePool::make(4);
    ASSERT_TRUE(pool);
    Adapters list;
    list.push_back(std::make_unique<SharedCallAdapter>());
    // Job 0 is the newer log; whichever parse finishes first, it is applied first.
    std::vector<ScanJob> jobs;
    for (const char* name : {"newer", "older"}) {
      const std::string file = "slow-" + std::to_string(delay(random)) + "-" + name;
      jobs.push_back(ScanJob{0, adapters::FileRef{dir / file, 10, 0, model::Agent::Claude}, 0, {}});
    }
    ScanStats stats;
    ASSERT_TRUE(write_deltas(*index, list, adapters::log_files(), **pool, std::move(jobs), stats, nullptr, 2));
    ASSERT_EQ(stats.parsed, 2u);
    auto newer = index->conn().query_i64(
        "SELECT count(*) FROM usage WHERE dedup_key = 'shared-call' AND session_key = 'claude:newer'");
    ASSERT_TRUE(newer);
    // Exactly one shared-call row, in the newer log's session, whatever the delays.
    EXPECT_EQ(newer->value_or(0), 1);
  }
}

}  // namespace
}  // namespace lumivore_core::scan
