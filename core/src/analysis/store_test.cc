/*
 * Tests AnalysisStore on real SQLite files in temporary directories. The tests cover creating and
 * reopening a file, refusing a newer schema, waiting on another connection's lock, and the
 * row-level effect of each setter and query. Expected rows are compared as text from sql_rows,
 * which joins columns with '|' and ends each row with a newline.
 */
#include "analysis/store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "base/sqlite.h"
#include "testing/sql_rows.h"
#include "testing/temp_env.h"

namespace lumivore_core::analysis {
namespace {

using lumivore_core::testing::sql_rows;

// The nested missing directory shows that parents are created. After the second open the schema
// text must be identical and the flag written earlier must still be there, so reopening reapplies
// nothing.
TEST(AnalysisStoreTest, OpenCreatesDirectoryFileAndTablesAtVersion3AndReopensUnchanged) {
  lumivore_core::testing::TempDir dir;
  const auto path = dir / "a/b/analyses.db";
  const char* kSchema = "SELECT name, sql FROM sqlite_master WHERE type = 'table' ORDER BY name";
  std::string schema;
  {
    auto store = AnalysisStore::open(path);
    ASSERT_TRUE(store) << store.error().to_string();
    sqlite::Connection& c = store->conn();
    // The version equals the number of schema steps, three.
    EXPECT_EQ(sql_rows(c, "PRAGMA user_version"), "3\n");
    EXPECT_EQ(sql_rows(c, "PRAGMA journal_mode"), "wal\n");
    // Each column is listed as name, type, not-null flag, default and primary-key position, with
    // '-' for no default.
    EXPECT_EQ(sql_rows(c, "SELECT group_concat(name || ' ' || type || ' ' || \"notnull\" || ' ' || "
                          "coalesce(dflt_value, '-') || ' ' || pk, ', ') FROM pragma_table_info('analyses')"),
              "id TEXT 0 - 1, created_at INTEGER 1 - 0, model TEXT 1 '' 0, input_tokens INTEGER 1 0 0, "
              "output_tokens INTEGER 1 0 0, basis INTEGER 1 0 0, content TEXT 1 - 0\n");
    EXPECT_EQ(sql_rows(c, "SELECT sql FROM sqlite_master WHERE name = 'session_flags'"),
              "CREATE TABLE session_flags (key TEXT PRIMARY KEY, hidden INTEGER NOT NULL, "
              "updated_ms INTEGER NOT NULL DEFAULT 0)\n");
    EXPECT_EQ(sql_rows(c, "SELECT sql FROM sqlite_master WHERE name = 'session_marks'"),
              "CREATE TABLE session_marks (key TEXT PRIMARY KEY, starred INTEGER NOT NULL DEFAULT 0, "
              "note TEXT NOT NULL DEFAULT '', updated_ms INTEGER NOT NULL DEFAULT 0)\n");
    ASSERT_TRUE(store->set_hidden("claude:a", true));
    schema = sql_rows(c, kSchema);
  }
  auto again = AnalysisStore::open(path);
  ASSERT_TRUE(again);
  EXPECT_EQ(sql_rows(again->conn(), kSchema), schema);
  EXPECT_EQ(sql_rows(again->conn(), "SELECT key, hidden FROM session_flags"), "claude:a|1\n");
}

// A file marked with a step beyond this build must fail to open, not be migrated or used.
TEST(AnalysisStoreTest, NewerFileIsRefused) {
  lumivore_core::testing::TempDir dir;
  {
    auto c = sqlite::Connection::open(dir / "analyses.db", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    ASSERT_TRUE(c->exec("PRAGMA user_version=4"));
  }
  auto store = AnalysisStore::open(dir / "analyses.db");
  ASSERT_FALSE(store);
  EXPECT_EQ(store.error().to_string(), "store is at schema step 4, newer than this build (3): update Lumivore");
}

// Both true and false leave a row with a nonzero time. Only nullopt removes the row.
TEST(AnalysisStoreTest, HiddenFlagIsWrittenAsChosenOrDeleted) {
  lumivore_core::testing::TempDir dir;
  auto store = AnalysisStore::open(dir / "analyses.db");
  ASSERT_TRUE(store);
  const char* kRows = "SELECT key, hidden, updated_ms > 0 FROM session_flags ORDER BY key";
  ASSERT_TRUE(store->set_hidden("claude:a", true));
  ASSERT_TRUE(store->set_hidden("claude:b", false));  // an explicit un-hide
  EXPECT_EQ(sql_rows(store->conn(), kRows), "claude:a|1|1\nclaude:b|0|1\n");
  ASSERT_TRUE(store->set_hidden("claude:a", std::nullopt));
  EXPECT_EQ(sql_rows(store->conn(), kRows), "claude:b|0|1\n");
}

TEST(AnalysisStoreTest, MarkKeepsATrimmedNoteAndDropsEmptyMarks) {
  struct Case {
    bool starred;
    const char* note;
    const char* row;
  };
  // The last case starts with an ideographic space, so utf8::trim must also strip white space
  // outside ASCII.
  const Case cases[] = {
      {false, "   ", ""},
      {false, " a ", "k|0|a\n"},
      {true, "", "k|1|\n"},
      {true, "\u3000note\n", "k|1|note\n"},
  };
  lumivore_core::testing::TempDir dir;
  auto store = AnalysisStore::open(dir / "analyses.db");
  ASSERT_TRUE(store);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    // Every case starts from an existing mark, so a case that expects no row proves the delete
    // path removes one.
    ASSERT_TRUE(store->set_mark("k", true, "before"));
    ASSERT_TRUE(store->set_mark("k", c.starred, c.note));
    EXPECT_EQ(sql_rows(store->conn(), "SELECT key, starred, note FROM session_marks"), c.row);
  }
}

// Builds an analysis in which only the id, creation time, input size and content vary.
Analysis analysis(std::string id, std::int64_t created, std::int64_t input, std::string content = "text") {
  return Analysis{.id = std::move(id),
                  .created_at = created,
                  .model = "m",
                  .input_tokens = input,
                  .output_tokens = 7,
                  .basis = 11,
                  .content = std::move(content)};
}

// The other connection holds an exclusive lock for about 200 ms. open succeeds only because the
// busy time-out makes it wait instead of failing at once.
TEST(AnalysisStoreTest, OpenWaitsForAnotherConnectionsLock) {
  lumivore_core::testing::TempDir dir;
  auto other = sqlite::Connection::open(dir / "analyses.db", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  ASSERT_TRUE(other);
  // BEGIN EXCLUSIVE leaves the transaction open after exec returns, so the lock lasts until the
  // thread commits.
  ASSERT_TRUE(other->exec("CREATE TABLE t (x); BEGIN EXCLUSIVE; INSERT INTO t VALUES (1);"));
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_TRUE(other->exec("COMMIT;"));
  });
  auto store = AnalysisStore::open(dir / "analyses.db");
  release.join();
  EXPECT_TRUE(store) << store.error().to_string();
}

TEST(AnalysisStoreTest, PutReplacesWholeAndGetTidiesWhatItReturns) {
  lumivore_core::testing::TempDir dir;
  auto store = AnalysisStore::open(dir / "analyses.db");
  ASSERT_TRUE(store);
  ASSERT_TRUE(store->put(analysis("day:2024-01-07", 1, 100, "first")));
  // The second put reuses the id. Its content has the full-width colon inside the bold markers;
  // get returns it moved outside the closing "**", while the stored column keeps it unchanged.
  const Analysis second = analysis("day:2024-01-07", 2, 200, "**结论：**忙");
  ASSERT_TRUE(store->put(second));
  auto got = store->get("day:2024-01-07");
  ASSERT_TRUE(got) << got.error().to_string();
  ASSERT_TRUE(got->has_value());
  Analysis tidied = second;
  tidied.content = "**结论**：忙";
  EXPECT_EQ(**got, tidied);
  // A count of 1 shows the replace left a single row.
  EXPECT_EQ(sql_rows(store->conn(), "SELECT count(*), content FROM analyses"), "1|**结论：**忙\n");

  auto missing = store->get("day:2024-01-08");
  ASSERT_TRUE(missing);
  EXPECT_FALSE(missing->has_value());
}

TEST(AnalysisStoreTest, ReportDaysAndRecentInputsPickTheirIds) {
  lumivore_core::testing::TempDir dir;
  auto store = AnalysisStore::open(dir / "analyses.db");
  ASSERT_TRUE(store);
  // Creation times are out of id order so newest-first can be checked. The day rows by created_at
  // descending are 01-03 (20), 01-01 (10) and 01-04 (5); 01-02 is dropped for its zero input,
  // which gives 300, 100, 400.
  for (const Analysis& a : {analysis("day:2024-01-01", 10, 100), analysis("day:2024-01-02", 30, 0),
                            analysis("week:2024-01-01", 40, 500), analysis("session:claude:x", 50, 600),
                            analysis("day:2024-01-03", 20, 300), analysis("day:2024-01-04", 5, 400)}) {
    ASSERT_TRUE(store->put(a));
  }
  auto days = store->report_days();
  ASSERT_TRUE(days);
  // Sorted here because report_days promises no order.
  std::sort(days->begin(), days->end());
  EXPECT_EQ(*days, (std::vector<std::string>{"2024-01-01", "2024-01-02", "2024-01-03", "2024-01-04"}));
  EXPECT_EQ(store->recent_inputs("day:", 5).value(), (std::vector<std::int64_t>{300, 100, 400}));
  EXPECT_EQ(store->recent_inputs("day:", 2).value(), (std::vector<std::int64_t>{300, 100}));
  // The week and session rows never match "day:", and "session:" finds only the one session
  // analysis.
  EXPECT_EQ(store->recent_inputs("session:", 5).value(), (std::vector<std::int64_t>{600}));
}

TEST(AnalysisStoreTest, IdsAndDefaultPath) {
  const Date d{std::chrono::year(2024), std::chrono::month(1), std::chrono::day(7)};
  EXPECT_EQ(day_id(d), "day:2024-01-07");
  // week_start maps Sunday 2024-01-07 to Monday 2024-01-01.
  EXPECT_EQ(week_id(week_start(d)), "week:2024-01-01");
  EXPECT_EQ(session_id("claude:a/b"), "session:claude:a/b");
  lumivore_core::testing::TempDir dir;
  lumivore_core::testing::ScopedEnv env;
  // With the index set at x/index.db, the default store path follows it to x/analyses.db.
  env.set("LUMIVORE_DB", (dir / "x/index.db").string());
  EXPECT_EQ(AnalysisStore::default_path(), dir / "x/analyses.db");
}

TEST(AnalysisStoreTest, UnopenableFileIsAnError) {
  lumivore_core::testing::TempDir dir;
  // 4096 bytes of 'z' make a file SQLite rejects. The test expects the error text to come through
  // with nothing added.
  lumivore_core::testing::write_file(dir / "analyses.db", std::string(4096, 'z'));
  auto store = AnalysisStore::open(dir / "analyses.db");
  ASSERT_FALSE(store);
  EXPECT_EQ(store.error().to_string(), "file is not a database");
}

}  // namespace
}  // namespace lumivore_core::analysis
