#include "store/query_jobs.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "analysis/days.h"
#include "index/writer.h"
#include "testing/index_fixture.h"
#include "testing/temp_env.h"

namespace lumivore::store {
namespace {

using lumivore_core::index::Reader;
using lumivore_core::model::Agent;
using lumivore_core::testing::kDay1;

class QueryJobs : public lumivore_core::testing::IndexFixture {};

TEST_F(QueryJobs, JournalDaysLeaveOutTheOwnAiRuns) {
  auto rows = journal_days_job(db(), kDay1);
  ASSERT_TRUE(rows) << rows.error().to_string();
  ASSERT_EQ(rows->size(), 2u);
  EXPECT_EQ(lumivore_core::analysis::format_date((*rows)[0].date), "2024-01-02");
  EXPECT_EQ((*rows)[0].tokens, 2'000'000);
  EXPECT_DOUBLE_EQ((*rows)[0].cost, 10.0);

  // The same day over every session: the own run's session, prompt and
  // 3,000,000 tokens are the difference.
  auto all_days = db().active_days(kDay1);
  auto all_usage = db().usage_by(lumivore_core::index::UsageDim::Day, kDay1, INT64_MAX);
  ASSERT_TRUE(all_days && all_usage);
  const auto& first = (*rows)[1];
  EXPECT_EQ(lumivore_core::analysis::format_date(first.date), "2024-01-01");
  EXPECT_EQ(first.sessions, all_days->back().sessions - 1);
  EXPECT_EQ(first.prompts, all_days->back().prompts - 1);
  for (const auto& day : *all_usage) {
    if (day.key != "2024-01-01") continue;
    EXPECT_EQ(first.tokens, day.input + day.output + day.cache_writes + day.cache_reads - 3'000'000);
    EXPECT_NEAR(first.cost, day.cost - 3.0, 1e-9);
  }
}

TEST_F(QueryJobs, SidebarCountsEveryAgentInOrder) {
  auto counts = sidebar_counts_job(db());
  ASSERT_TRUE(counts) << counts.error().to_string();
  EXPECT_EQ(counts->starred, db().starred_count().value());
  EXPECT_EQ(counts->all_sessions, db().session_count(std::nullopt).value());
  ASSERT_EQ(counts->by_agent.size(), Agent::kCount);
  for (std::size_t i = 0; i < Agent::kCount; ++i) {
    EXPECT_EQ(counts->by_agent[i].first, Agent::all()[i]);
    EXPECT_EQ(counts->by_agent[i].second, db().session_count(Agent::all()[i]).value());
  }
  EXPECT_FALSE(counts->projects.empty());
}

TEST_F(QueryJobs, SessionListFoldsSubAgentsIntoTheirParent) {
  lumivore_core::index::SessionFilter filter;
  filter.agent = Agent::Claude;
  filter.project = "/w/alpha";
  auto page = session_list_job(db(), filter);
  ASSERT_TRUE(page) << page.error().to_string();
  EXPECT_EQ(page->hidden, db().hidden_count(Agent::Claude, "/w/alpha").value());
  ASSERT_FALSE(page->sessions.empty());
  ASSERT_TRUE(page->usage.contains("claude:p"));
  // 5.85 + 1.20 of its own, 2.00 of agent-a.
  EXPECT_NEAR(page->usage.at("claude:p").cost, 9.05, 1e-9);
}

// A query that fails hands its failure back: never an empty list or a 0.
TEST(QueryJobFailures, AFailingQueryFailsTheJob) {
  struct Case {
    const char* name;
    const char* drop;
    std::function<bool(Reader&)> job_failed;
  };
  const Case cases[] = {
      {"journal days", "DROP TABLE usage", [](Reader& db) { return !journal_days_job(db, 0).has_value(); }},
      {"sidebar counts", "DROP TABLE sessions", [](Reader& db) { return !sidebar_counts_job(db).has_value(); }},
      {"session list", "DROP TABLE sessions",
       [](Reader& db) { return !session_list_job(db, lumivore_core::index::SessionFilter{}).has_value(); }},
  };
  for (const Case& c : cases) {
    lumivore_core::testing::TempDir dir;
    auto writer = lumivore_core::index::Writer::open(dir / "index.db");
    ASSERT_TRUE(writer) << writer.error().to_string();
    auto reader = Reader::open(dir / "index.db");
    ASSERT_TRUE(reader) << reader.error().to_string();
    ASSERT_TRUE(writer->conn().exec(c.drop)) << c.name;
    EXPECT_TRUE(c.job_failed(*reader)) << c.name;
  }
}

}  // namespace
}  // namespace lumivore::store
