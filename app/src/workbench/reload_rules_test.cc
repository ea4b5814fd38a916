#include "workbench/reload_rules.h"

#include <gtest/gtest.h>

namespace lumivore::workbench {
namespace {

TEST(ReloadRules, OneReactionPerGeneration) {
  struct Case {
    std::optional<std::uint64_t> seen;
    std::uint64_t generation;
    bool sessions;
    bool open;
    StoreReaction expected;
  };
  const Case cases[] = {
      {std::nullopt, 0, true, false, {true, true, false, false}},  // the first check always reacts
      {4, 4, true, true, {}},                                      // no new generation: nothing
      {4, 5, true, true, {true, true, false, true}},
      {4, 5, false, false, {true, false, true, false}},            // dashboard: counts, list stale
  };
  for (const Case& c : cases) {
    EXPECT_EQ(react_to_store(c.seen, c.generation, c.sessions, c.open), c.expected) << c.generation;
  }
}

TEST(ReloadRules, OnlyTheLatestAnswerApplies) {
  RequestNumbers list;
  RequestNumbers counts;
  const std::uint64_t first = list.send();
  const std::uint64_t second = list.send();
  const std::uint64_t count = counts.send();
  // Answered in reverse: the newer applies, the older is dropped.
  EXPECT_TRUE(list.is_latest(second));
  EXPECT_FALSE(list.is_latest(first));
  EXPECT_TRUE(counts.is_latest(count));  // the kinds do not share numbers
  EXPECT_FALSE(RequestNumbers().is_latest(1));
}

TEST(ReloadRules, ARefreshAfterAnotherOpenIsDropped) {
  EXPECT_TRUE(refresh_applies("a", "a", "a"));
  EXPECT_FALSE(refresh_applies("b", "a", "a"));  // another session was opened meanwhile
  EXPECT_FALSE(refresh_applies("a", std::nullopt, "a"));
  EXPECT_FALSE(refresh_applies("a", "b", "a"));
  EXPECT_FALSE(refresh_applies(std::nullopt, std::nullopt, "a"));
}

}  // namespace
}  // namespace lumivore::workbench
