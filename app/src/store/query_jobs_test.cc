/*
 * Checks the query jobs against the shared index fixture and against an index with tables removed.
 * The journal rows are compared with unfiltered queries over the same range, so the difference is
 * exactly the program's own run. The sidebar counts are compared one by one with the reader's own
 * counts. The failure test shows which jobs fail whole and which hand back their other pieces.
 */
#include "store/query_jobs.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "analysis/days.h"
#include "index/writer.h"
#include "testing/index_fixture.h"
#include "testing/session_delta.h"
#include "testing/temp_env.h"
#include "testing/test_index.h"

namespace lumivore::store {
namespace {

using lumivore_core::index::Reader;
using lumivore_core::model::Agent;
using lumivore_core::testing::kDay1;

class QueryJobs : public lumivore_core::testing::IndexFixture {};

TEST_F(QueryJobs, JournalDaysLeaveOutTheOwnAiRuns) {
  auto rows = journal_days_job(db(), kDay1);
  ASSERT_TRUE(rows) << rows.error().to_string();
  // Rows come newest first: index 0 is the second day, index 1 the first.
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
  // The unfiltered day list is also newest first, so back() is the first day; the own run added
  // one session and one prompt to it.
  EXPECT_EQ(first.sessions, all_days->back().sessions - 1);
  EXPECT_EQ(first.prompts, all_days->back().prompts - 1);
  for (const auto& day : *all_usage) {
    if (day.key != "2024-01-01") continue;
    // Tokens are the four usage counts summed; the own run accounts for 3,000,000 of them and a
    // cost of 3.0.
    EXPECT_EQ(first.tokens, day.input + day.output + day.cache_writes + day.cache_reads - 3'000'000);
    EXPECT_NEAR(first.cost, day.cost - 3.0, 1e-9);
  }
}

TEST_F(QueryJobs, SidebarCountsEveryAgentInOrder) {
  auto counts = sidebar_counts_job(db());
  ASSERT_TRUE(counts) << counts.error().to_string();
  EXPECT_EQ(counts->starred, db().starred_count().value());
  EXPECT_EQ(counts->all_sessions, db().session_count(std::nullopt).value());
  // One entry per agent, each in Agent::all order with the reader's own count for it.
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
  // Narrowed to Claude sessions in /w/alpha, which includes the parent session claude:p.
  auto page = session_list_job(db(), filter);
  ASSERT_TRUE(page) << page.error().to_string();
  EXPECT_EQ(page->hidden, db().hidden_count(Agent::Claude, "/w/alpha").value());
  ASSERT_FALSE(page->sessions.empty());
  ASSERT_TRUE(page->usage.contains("claude:p"));
  // 5.85 + 1.20 of its own, 2.00 of agent-a.
  EXPECT_NEAR(page->usage.at("claude:p").cost, 9.05, 1e-9);
}

// The journal's query that fails hands its failure back; a failed piece of
// the sidebar counts or the list reads as empty or 0 beside the rest.
TEST(QueryJobFailures, TheJournalFailsAndTheSidebarAndListKeepTheirOtherPieces) {
  // A throwaway index holding one Claude session with one user prompt.
  lumivore_core::testing::TempDir dir;
  {
    lumivore_core::testing::TestIndex index(dir / "index.db");
    auto d = lumivore_core::testing::session_delta(Agent::Claude, "claude:a", "/w/p", 60'000, 120'000);
    lumivore_core::model::MsgRow prompt;
    prompt.kind = lumivore_core::model::MsgKind::User;
    prompt.text = "work";
    prompt.ts = 60'000;
    d.messages.push_back(prompt);
    d.user_msgs = 1;
    index.apply({std::move(d)});
    // The usage tables are dropped inside this block, so the writing index is closed before the
    // Reader opens the file.
    ASSERT_TRUE(index.writer().conn().exec("DROP TABLE usage; DROP TABLE usage_rollup"));
  }
  auto reader = Reader::open(dir / "index.db");
  ASSERT_TRUE(reader) << reader.error().to_string();
  // Without the usage tables usage_by fails, and the journal job hands that failure back.
  EXPECT_FALSE(journal_days_job(*reader, 0).has_value());

  auto page = session_list_job(*reader, lumivore_core::index::SessionFilter{});
  ASSERT_TRUE(page);
  // The session itself is still listed, but its usage query failed and reads as an empty map.
  ASSERT_EQ(page->sessions.size(), 1u);  // without its usage
  EXPECT_TRUE(page->usage.empty());

  auto conn = reader->conn();
  ASSERT_TRUE(conn);
  // With the connection's temp.session_marks table gone, the starred count reads as 0 while the
  // session count and the project list still come through.
  ASSERT_TRUE((*conn)->exec("DROP TABLE temp.session_marks"));
  auto counts = sidebar_counts_job(*reader);
  ASSERT_TRUE(counts);
  EXPECT_EQ(counts->starred, 0);
  EXPECT_EQ(counts->all_sessions, 1);
  ASSERT_EQ(counts->projects.size(), 1u);
}

}  // namespace
}  // namespace lumivore::store
