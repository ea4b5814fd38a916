/*
 * Tests the SQLite wrapper against an in-memory database. It checks that bound parameters are
 * stored as plain data, and that the statement cache hands out a second statement while the cached
 * one is still stepping. It also checks that a transaction dropped without commit rolls back, and
 * that errors carry SQLite's own message text.
 */
#include "base/sqlite.h"

#include <gtest/gtest.h>

namespace lumivore_core::sqlite {
namespace {

// Each call opens a separate, empty in-memory database, so no test sees another's tables.
Connection memory_db() {
  auto c = Connection::open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  EXPECT_TRUE(c);
  return std::move(c).value();
}

TEST(SqliteTest, BindsValuesAsParameters) {
  Connection db = memory_db();
  ASSERT_TRUE(db.exec("CREATE TABLE t (a TEXT, b INTEGER)"));
  auto ins = db.cached("INSERT INTO t VALUES (?1, ?2)");
  ASSERT_TRUE(ins);
  // The text holds a quote and a complete SQL statement. Reading it back unchanged, with the table
  // still present, shows it was bound as a parameter rather than spliced into the SQL.
  ASSERT_TRUE(ins->bind_all(std::string("x'); DROP TABLE t; --"), std::int64_t{7}).run());
  auto q = db.prepare("SELECT a, b FROM t");
  ASSERT_TRUE(q);
  ASSERT_TRUE(*q->step());
  EXPECT_EQ(q->text(0), "x'); DROP TABLE t; --");
  EXPECT_EQ(q->i64(1), 7);
}

TEST(SqliteTest, CacheHandsOutFreshStatementWhenNested) {
  Connection db = memory_db();
  ASSERT_TRUE(db.exec("CREATE TABLE t (v); INSERT INTO t VALUES (1), (2);"));
  auto outer = db.cached("SELECT v FROM t ORDER BY v");
  ASSERT_TRUE(outer);
  ASSERT_TRUE(*outer->step());
  // This is the same SQL while outer is still mid-result. Outer still reads row 2 afterwards,
  // which shows inner got a separate statement instead of outer's.
  auto inner = db.cached("SELECT v FROM t ORDER BY v");
  ASSERT_TRUE(inner);
  ASSERT_TRUE(*inner->step());
  EXPECT_EQ(inner->i64(0), 1);
  ASSERT_TRUE(*outer->step());
  EXPECT_EQ(outer->i64(0), 2);
}

TEST(SqliteTest, TransactionRollsBackUnlessCommitted) {
  Connection db = memory_db();
  ASSERT_TRUE(db.exec("CREATE TABLE t (v)"));
  {
    auto tx = Transaction::begin(db);
    ASSERT_TRUE(tx);
    ASSERT_TRUE(db.exec("INSERT INTO t VALUES (1)"));
  }
  // The first tx left its scope without commit, so its insert is undone and the count is 0.
  EXPECT_EQ(*db.query_i64("SELECT count(*) FROM t"), 0);
  {
    auto tx = Transaction::begin(db);
    ASSERT_TRUE(db.exec("INSERT INTO t VALUES (1)"));
    ASSERT_TRUE(tx->commit());
  }
  EXPECT_EQ(*db.query_i64("SELECT count(*) FROM t"), 1);
}

TEST(SqliteTest, ErrorsCarrySqliteText) {
  Connection db = memory_db();
  auto r = db.prepare("SELECT * FROM missing");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().to_string(), "no such table: missing");
  EXPECT_EQ(quote_literal("it's"), "'it''s'");
}

}  // namespace
}  // namespace lumivore_core::sqlite
