/*
 * Runs the loaders and the search job against IndexFixture's index, where "claude:p" has seven
 * messages and two sub-agent children, and "claude:empty" exists but has no messages.
 */
#include "workbench/session_jobs.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "testing/index_fixture.h"

namespace lumivore::workbench {
namespace {

class SessionJobs : public lumivore_core::testing::IndexFixture {};

TEST_F(SessionJobs, LoadsASessionWithItsChildrenAndUsage) {
  const std::optional<LoadedSession> detail = load_session_detail(db(), "claude:p");
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->session.key, "claude:p");
  // The messages must come back ordered by seq.
  ASSERT_EQ(detail->messages.size(), 7u);
  EXPECT_TRUE(std::ranges::is_sorted(detail->messages, {}, &lumivore_core::model::Message::seq));
  ASSERT_EQ(detail->children.size(), 2u);
  EXPECT_EQ(detail->children[0].key, "claude:p/agent-a");
  // 5.85 + 1.20 of its own, 2.00 of agent-a.
  EXPECT_NEAR(detail->usage.cost, 9.05, 1e-9);

  // Loaded on its own, the child carries only its own cost and has no children.
  const std::optional<LoadedSession> child = load_session_detail(db(), "claude:p/agent-a");
  ASSERT_TRUE(child);
  EXPECT_NEAR(child->usage.cost, 2.00, 1e-9);
  EXPECT_TRUE(child->children.empty());
}

TEST_F(SessionJobs, MissingSessionIsNoneAndAnEmptyOneHasNoMessages) {
  EXPECT_FALSE(load_session_detail(db(), "claude:nope"));
  // The job succeeds even for a missing session: the Result is true and the optional inside it is
  // empty.
  auto answer = session_detail_job(db(), "claude:nope");
  ASSERT_TRUE(answer);
  EXPECT_FALSE(*answer);
  const auto empty = load_session_detail(db(), "claude:empty");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->messages.empty());
  EXPECT_EQ(empty->usage.tokens, 0);
}

TEST_F(SessionJobs, SearchJobAnswersWithHits) {
  auto answer = search_job(db(), "parser", {});
  ASSERT_TRUE(answer) << answer.error().to_string();
  EXPECT_FALSE(answer->hits.empty());
  // elapsed is a measured duration, so it can only be zero or more.
  EXPECT_GE(answer->elapsed.count(), 0);
}

}  // namespace
}  // namespace lumivore::workbench
