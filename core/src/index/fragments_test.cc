/*
 * Checks the exact SQL text the fragments produce: the own-run clause with and without a directory
 * function, the exclusion under each kind of scope, and the visibility rule under two aliases.
 */
#include "index/fragments.h"

#include <gtest/gtest.h>

namespace lumivore_core::index::sql {
namespace {

std::vector<std::filesystem::path> two_dirs() { return {"/t/lumivore-ai-1", "/real/t/lumivore-ai-1"}; }

TEST(FragmentsTest, OwnRunsComeFromTheFunctionPassedIn) {
  const std::string fixed = own_run_clause(nullptr);
  // With no function, the clause holds only the fixed temporary-directory entries.
  EXPECT_EQ(fixed.find("lumivore-ai-1"), std::string::npos);
  const std::string clause = own_run_clause(two_dirs);
  EXPECT_NE(clause.find("'/t/lumivore-ai-1'"), std::string::npos);
  EXPECT_NE(clause.find("'/real/t/lumivore-ai-1'"), std::string::npos);
  // A scope that keeps them adds no condition at all.
  EXPECT_EQ(own_run_exclusion(Scope{}, "u.session_key"), "");
  // The exclusion must contain the very text own_run_clause gives for the same function, inside
  // NOT IN over the sessions table.
  EXPECT_EQ(own_run_exclusion(Scope{two_dirs}, "u.session_key"),
            " AND u.session_key NOT IN (SELECT key FROM sessions WHERE " + clause + ")");
}

TEST(FragmentsTest, VisibilityRuleOverAnyAlias) {
  EXPECT_EQ(visible(), "coalesce((SELECT hidden FROM session_flags f WHERE f.key = s.key), s.auto) = 0");
  EXPECT_EQ(visible("m"), "coalesce((SELECT hidden FROM session_flags f WHERE f.key = m.key), m.auto) = 0");
}

}  // namespace
}  // namespace lumivore_core::index::sql
