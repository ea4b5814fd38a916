/*
 * Runs migrate on an in-memory database whose statements are traced. It checks the statements that
 * run, the version and tables that result, the refusal of a newer file, the rollback of a failed
 * step with a later resume, and an empty step list.
 */
#include "index/migrate.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "testing/sql_rows.h"

namespace lumivore_core::migrate {
namespace {

using testing::sql_rows;

// An in-memory database that records every statement it runs.
class MigrateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto c = sqlite::Connection::open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    ASSERT_TRUE(c);
    conn_ = std::move(c).value();
    // record is called as each statement starts, so trace_ lists the SQL text in run order, with
    // the statements of a multi-statement exec listed one by one.
    sqlite3_trace_v2(conn_.raw(), SQLITE_TRACE_STMT, &MigrateTest::record, &trace_);
  }

  static int record(unsigned, void* ctx, void*, void* sql) {
    static_cast<std::vector<std::string>*>(ctx)->push_back(static_cast<const char*>(sql));
    return 0;
  }

  void set_version(int v) {
    ASSERT_TRUE(conn_.exec("PRAGMA user_version=" + std::to_string(v)));
    trace_.clear();
  }
  std::string version() { return sql_rows(conn_, "PRAGMA user_version"); }
  // group_concat returns a single row, which is NULL when the database has no tables.
  std::string tables() { return sql_rows(conn_, "SELECT group_concat(name) FROM (SELECT name FROM sqlite_master ORDER BY name)"); }

  sqlite::Connection conn_;
  std::vector<std::string> trace_;
};

constexpr std::array<std::string_view, 3> kSteps = {
    "CREATE TABLE a (x);",
    "CREATE TABLE b (x); INSERT INTO b VALUES (1);",
    "CREATE TABLE c (x);",
};

TEST_F(MigrateTest, NewFileRunsEveryStepInItsOwnTransaction) {
  ASSERT_TRUE(migrate(conn_, kSteps));
  // The second step's two statements appear separately, inside one BEGIN/COMMIT pair with their
  // version update.
  EXPECT_EQ(trace_, (std::vector<std::string>{
                        "PRAGMA user_version",
                        "BEGIN DEFERRED", "CREATE TABLE a (x);", "PRAGMA user_version=1", "COMMIT",
                        "BEGIN DEFERRED", "CREATE TABLE b (x);", "INSERT INTO b VALUES (1);",
                        "PRAGMA user_version=2", "COMMIT",
                        "BEGIN DEFERRED", "CREATE TABLE c (x);", "PRAGMA user_version=3", "COMMIT",
                    }));
  EXPECT_EQ(version(), "3\n");
  EXPECT_EQ(tables(), "a,b,c\n");
}

TEST_F(MigrateTest, UpToDateFileOnlyReadsItsVersion) {
  set_version(3);
  ASSERT_TRUE(migrate(conn_, kSteps));
  EXPECT_EQ(trace_, std::vector<std::string>{"PRAGMA user_version"});
}

TEST_F(MigrateTest, NewerFileIsRefusedUntouched) {
  set_version(4);
  auto r = migrate(conn_, kSteps);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().to_string(), "store is at schema step 4, newer than this build (3): update Lumivore");
  EXPECT_EQ(trace_, std::vector<std::string>{"PRAGMA user_version"});
}

TEST_F(MigrateTest, FailingStepIsRolledBackAndARepeatedRunResumesThere) {
  ASSERT_TRUE(conn_.exec("CREATE TABLE a (x);"));
  set_version(1);
  // Step 2 creates table b and then fails, so the test can show that b is rolled back together
  // with the version.
  const std::array<std::string_view, 3> broken = {kSteps[0], "CREATE TABLE b (x); SELECT no_such_function();",
                                                  kSteps[2]};
  auto r = migrate(conn_, broken);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().to_string(), "migration step 2: no such function: no_such_function");
  EXPECT_EQ(version(), "1\n");
  EXPECT_EQ(tables(), "a\n");
  EXPECT_FALSE(conn_.in_transaction());

  // The same connection, now at version 1, runs the working list and creates b and c.
  ASSERT_TRUE(migrate(conn_, kSteps));
  EXPECT_EQ(version(), "3\n");
  EXPECT_EQ(tables(), "a,b,c\n");
}

TEST_F(MigrateTest, EmptyStepListLeavesNewFileAlone) {
  ASSERT_TRUE(migrate(conn_, {}));
  EXPECT_EQ(version(), "0\n");
  // NULL here means no table was created by the empty list.
  EXPECT_EQ(tables(), "NULL\n");
}

}  // namespace
}  // namespace lumivore_core::migrate
