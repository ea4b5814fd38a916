/*
 * Tests the read-only opener against a small SQLite file that the fixture builds. The file holds a
 * table with an added column, an index, a view, an FTS5 virtual table and one row. Each test opens
 * it through open() and checks that reads work and writes fail. It also checks that an absent file
 * is reported and not created, and that columns() and has_table() see only real tables.
 */
#include "adapters/store_ro.h"

#include <gtest/gtest.h>

#include "testing/sql_rows.h"
#include "testing/temp_env.h"

namespace lumivore_core::adapters::store_ro {
namespace {

using testing::sql_rows;

class SqliteRoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fixture writes through its own read-write connection, a local that is destroyed when
    // SetUp returns, so every test opens the file anew.
    auto w = sqlite::Connection::open(path_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    ASSERT_TRUE(w);
    // The ALTER makes "added" the last column, which the column-order test relies on; the view and
    // index are names has_table must reject, while the FTS5 table docs must be accepted.
    ASSERT_TRUE(w->exec("CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT);"
                        "ALTER TABLE items ADD COLUMN added TEXT;"
                        "CREATE INDEX idx_items ON items(name);"
                        "CREATE VIEW item_view AS SELECT * FROM items;"
                        "CREATE VIRTUAL TABLE docs USING fts5(body);"
                        "INSERT INTO items (name) VALUES ('one');"));
  }

  testing::TempDir dir_;
  std::filesystem::path path_ = dir_ / "store.db";
};

TEST_F(SqliteRoTest, ReadsButNeverWrites) {
  auto c = open(path_);
  ASSERT_TRUE(c) << c.error().to_string();
  EXPECT_EQ(sql_rows(*c, "SELECT name FROM items"), "one\n");
  // sql_rows reports a failed statement as text starting with "error: " in place of rows.
  EXPECT_EQ(sql_rows(*c, "INSERT INTO items (name) VALUES ('two')"), "error: attempt to write a readonly database");
}

TEST_F(SqliteRoTest, MissingFileFailsAndIsNotCreated) {
  auto c = open(dir_ / "missing.db");
  ASSERT_FALSE(c);
  EXPECT_EQ(c.error().to_string(), "unable to open database file");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "missing.db"));
}

TEST_F(SqliteRoTest, PathWithNulByteFails) {
  std::string name = path_.string();
  // The part before the NUL is the fixture's real database, so the expected failure shows the name
  // is not silently cut at the NUL.
  name += '\0';
  name += "x";
  EXPECT_FALSE(open(std::filesystem::path(name)));
}

TEST_F(SqliteRoTest, ColumnsListTheTableInColumnOrder) {
  auto c = open(path_);
  ASSERT_TRUE(c);
  EXPECT_EQ(columns(*c, "items"), (std::vector<std::string>{"id", "name", "added"}));
  EXPECT_TRUE(columns(*c, "nothing").empty());
}

TEST_F(SqliteRoTest, HasTableMatchesOnlyTablesByExactName) {
  auto c = open(path_);
  ASSERT_TRUE(c);
  EXPECT_TRUE(has_table(*c, "items"));
  EXPECT_TRUE(has_table(*c, "docs"));
  EXPECT_FALSE(has_table(*c, "Items"));
  EXPECT_FALSE(has_table(*c, "item_view"));
  EXPECT_FALSE(has_table(*c, "idx_items"));
  EXPECT_FALSE(has_table(*c, "nothing"));
}

TEST_F(SqliteRoTest, FileThatIsNotADatabaseOpensButHasNothing) {
  // Open succeeds on this non-database file; the lookups then answer false and empty rather than
  // failing.
  testing::write_file(dir_ / "junk.db", std::string(4096, 'j'));
  auto c = open(dir_ / "junk.db");
  ASSERT_TRUE(c);
  EXPECT_FALSE(has_table(*c, "items"));
  EXPECT_TRUE(columns(*c, "items").empty());
}

}  // namespace
}  // namespace lumivore_core::adapters::store_ro
