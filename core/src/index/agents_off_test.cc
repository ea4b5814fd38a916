/*
 * Checks the process-wide set of switched-off agents and the temporary views that hide those
 * agents from read-only connections. Setting the set filters ids and counts only real changes. A
 * Reader sees filtered sessions, usage and messages while the main tables and the writer's
 * connection keep every row. A failed view rebuild fails the query, prints once per change, and is
 * retried on the next query.
 */
#include "index/agents_off.h"

#include <gtest/gtest.h>

#include <vector>

#include "index/reader.h"
#include "index/writer.h"
#include "testing/sql_rows.h"
#include "testing/temp_env.h"

namespace lumivore_core::index {
namespace {

using model::Agent;
using testing::sql_rows;

// The set is process-wide: every test leaves it empty.
class AgentsOffTest : public ::testing::Test {
 protected:
  // Clearing here keeps one test's switched-off agents from hiding rows in the next.
  void TearDown() override { set_agents_off({}); }
};

// Ids are checked against a starting generation, since other tests may already have advanced the
// count.
TEST_F(AgentsOffTest, SetKeepsKnownIdsSortedOnceAndCountsRealChanges) {
  const std::uint64_t start = agents_off_generation();
  set_agents_off({"codex", "claude", "no-such-agent", "claude"});
  EXPECT_EQ(agents_off(), (std::vector<std::string>{"claude", "codex"}));
  EXPECT_EQ(agents_off_generation(), start + 1);
  EXPECT_TRUE(is_off(Agent::Claude));
  EXPECT_FALSE(is_off(Agent::Cursor));

  set_agents_off({"claude", "codex"});
  // The same content in a new order is no change, so the generation stays put.
  EXPECT_EQ(agents_off_generation(), start + 1);

  // "Claude" names no agent, so the set empties, and that change advances the generation again.
  set_agents_off({"Claude"});  // ids match exactly
  EXPECT_TRUE(agents_off().empty());
  EXPECT_EQ(agents_off_generation(), start + 2);
}

class FilteredViewsTest : public AgentsOffTest {
 protected:
  void SetUp() override {
    auto rw = Writer::open(dir_ / "index.db");
    ASSERT_TRUE(rw) << rw.error().to_string();
    rw_.emplace(std::move(rw).value());
    std::vector<model::FileDelta> batch;
    for (const Agent agent : {Agent::Claude, Agent::Codex}) {
      model::FileDelta d;
      d.agent = agent;
      d.key = std::string(agent.id()) + ":1";
      d.path = "/logs/" + d.key;
      model::MsgRow m;
      m.kind = model::MsgKind::User;
      m.text = "hi";
      d.messages = {m};
      model::UsageRow u;
      u.dedup_key = d.key;
      d.usage = {u};
      batch.push_back(d);
    }
    // Writes one session, message and usage row each for claude and codex.
    ASSERT_TRUE(rw_->apply(batch));
    // A message whose session has no row: nothing says it is switched off.
    ASSERT_TRUE(rw_->conn().exec(
        "INSERT INTO messages (session_key, seq, kind, text) VALUES ('orphan:1', 0, 'user', 'x')"));
  }

  // What a reader sees through the unqualified names, and the main tables.
  static std::string visible(Reader& db) {
    auto c = db.conn();
    if (!c) return "error: " + c.error().to_string();
    return visible(**c);
  }
  static std::string visible(sqlite::Connection& c) {
    // Returns one row: visible sessions, usage keys and sorted message session keys, then the
    // main-table counts of sessions and usage.
    return sql_rows(c,
                    "SELECT (SELECT group_concat(key) FROM sessions), (SELECT group_concat(dedup_key) FROM usage), "
                    "(SELECT group_concat(session_key) FROM (SELECT session_key FROM messages ORDER BY 1)), "
                    "(SELECT count(*) FROM main.sessions), (SELECT count(*) FROM main.usage)");
  }

  testing::TempDir dir_;
  std::optional<Writer> rw_;
};

TEST_F(FilteredViewsTest, ReadersHideSwitchedOffAgentsWhileMainStillCountsThem) {
  auto ro = Reader::open(dir_ / "index.db");
  ASSERT_TRUE(ro);
  // Before anything is switched off, the orphan message is visible along with every other row.
  EXPECT_EQ(visible(*ro), "claude:1,codex:1|claude:1,codex:1|claude:1,codex:1,orphan:1|2|2\n");

  set_agents_off({"claude"});
  // The same open reader picks up the change on its next query, without reopening.
  EXPECT_EQ(visible(*ro), "codex:1|codex:1|codex:1,orphan:1|2|2\n");
  auto late = Reader::open(dir_ / "index.db");  // opened after the change
  ASSERT_TRUE(late);
  EXPECT_EQ(visible(*late), "codex:1|codex:1|codex:1,orphan:1|2|2\n");
  // The writer's connection has no filter and still sees claude.
  EXPECT_EQ(visible(rw_->conn()), "claude:1,codex:1|claude:1,codex:1|claude:1,codex:1,orphan:1|2|2\n");

  set_agents_off({});
  EXPECT_EQ(visible(*ro), "claude:1,codex:1|claude:1,codex:1|claude:1,codex:1,orphan:1|2|2\n");
  // An empty set drops the views entirely instead of leaving filters that match nothing.
  EXPECT_EQ(sql_rows(**ro->conn(), "SELECT count(*) FROM temp.sqlite_master WHERE type = 'view'"), "0\n");
}

TEST_F(FilteredViewsTest, FailedRebuildFailsTheQueryReportsOncePerChangeAndRetries) {
  auto ro = Reader::open(dir_ / "index.db");
  ASSERT_TRUE(ro);
  sqlite::Connection* raw = *ro->conn();
  // A temporary table in the way makes "DROP VIEW IF EXISTS temp.sessions" fail.
  ASSERT_TRUE(raw->exec("CREATE TEMP TABLE sessions (x)"));
  const std::string failed = "error: use DROP TABLE to delete table sessions";
  const std::string line = "[db] agents left out: use DROP TABLE to delete table sessions\n";

  ::testing::internal::CaptureStderr();
  set_agents_off({"claude"});
  EXPECT_EQ(visible(*ro), failed);
  // The retry fails the same way, because the generation stays unbuilt after a failure.
  EXPECT_EQ(visible(*ro), failed);
  set_agents_off({"claude", "codex"});
  EXPECT_EQ(visible(*ro), failed);
  // Only two lines appear: the second query in the same generation prints nothing, and the new set
  // prints again.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), line + line);

  ASSERT_TRUE(raw->exec("DROP TABLE temp.sessions"));
  // Once the obstacle is gone, the retry builds views for both agents, and only the orphan message
  // is left visible.
  EXPECT_EQ(visible(*ro), "NULL|NULL|orphan:1|2|2\n");
}

}  // namespace
}  // namespace lumivore_core::index
