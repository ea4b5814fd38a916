#include "analysis_store.h"

#include <gtest/gtest.h>

#include "sqlite.h"
#include "testing/sql_rows.h"
#include "testing/temp_env.h"

namespace lumivore_core::analysis {
namespace {

using testing::sql_rows;

TEST(AnalysisStoreTest, OpenCreatesDirectoryFileAndTablesAtVersion3AndReopensUnchanged) {
  testing::TempDir dir;
  const auto path = dir / "a/b/analyses.db";
  const char* kSchema = "SELECT name, sql FROM sqlite_master WHERE type = 'table' ORDER BY name";
  std::string schema;
  {
    auto store = AnalysisStore::open(path);
    ASSERT_TRUE(store) << store.error().to_string();
    sqlite::Connection& c = store->conn();
    // user_version counts the schema steps applied, three here.
    EXPECT_EQ(sql_rows(c, "PRAGMA user_version"), "3\n");
    EXPECT_EQ(sql_rows(c, "PRAGMA journal_mode"), "wal\n");
    // One entry per column: name, type, NOT NULL flag, default or '-', and primary-key position.
    // The TEXT primary key shows notnull 0 because SQLite does not imply NOT NULL for it.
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
    // Captured after a row is written, so the reopen below must keep both the schema and the data.
    schema = sql_rows(c, kSchema);
  }
  auto again = AnalysisStore::open(path);
  ASSERT_TRUE(again);
  EXPECT_EQ(sql_rows(again->conn(), kSchema), schema);
  EXPECT_EQ(sql_rows(again->conn(), "SELECT key, hidden FROM session_flags"), "claude:a|1\n");
}

TEST(AnalysisStoreTest, NewerFileIsRefused) {
  testing::TempDir dir;
  {
    auto c = sqlite::Connection::open(dir / "analyses.db", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // One step beyond the three this build knows.
    ASSERT_TRUE(c->exec("PRAGMA user_version=4"));
  }
  auto store = AnalysisStore::open(dir / "analyses.db");
  ASSERT_FALSE(store);
  EXPECT_EQ(store.error().to_string(), "store is at schema step 4, newer than this build (3): update Lumivore");
}

TEST(AnalysisStoreTest, HiddenFlagIsWrittenAsChosenOrDeleted) {
  testing::TempDir dir;
  auto store = AnalysisStore::open(dir / "analyses.db");
  ASSERT_TRUE(store);
  // updated_ms > 0 checks that each write stamped a time, without depending on the clock's value.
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
  // Each case first writes a starred mark, so the empty case proves a row is deleted, not merely
  // never written. The ideographic space and the newline are expected to be trimmed too.
  const Case cases[] = {
      {false, "   ", ""},
      {false, " a ", "k|0|a\n"},
      {true, "", "k|1|\n"},
      {true, "\u3000note\n", "k|1|note\n"},
  };
  testing::TempDir dir;
  auto store = AnalysisStore::open(dir / "analyses.db");
  ASSERT_TRUE(store);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    ASSERT_TRUE(store->set_mark("k", true, "before"));
    ASSERT_TRUE(store->set_mark("k", c.starred, c.note));
    EXPECT_EQ(sql_rows(store->conn(), "SELECT key, starred, note FROM session_marks"), c.row);
  }
}

TEST(AnalysisStoreTest, UnopenableFileIsAnError) {
  testing::TempDir dir;
  // A file of 4096 bytes lacking SQLite's header makes open fail with SQLite's own message, no
  // context added.
  testing::write_file(dir / "analyses.db", std::string(4096, 'z'));
  auto store = AnalysisStore::open(dir / "analyses.db");
  ASSERT_FALSE(store);
  EXPECT_EQ(store.error().to_string(), "file is not a database");
}

}  // namespace
}  // namespace lumivore_core::analysis
