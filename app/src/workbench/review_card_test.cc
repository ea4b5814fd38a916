/*
 * Tests the helpers behind the review card, summary extraction and state precedence, and a card
 * that has no AI entity.
 */
#include "workbench/review_card.h"

#include <gtest/gtest.h>

namespace lumivore::workbench {
namespace {

TEST(ReviewCard, FoldedSummary) {
  struct Case {
    const char* content;
    const char* summary;
  };
  // Only the first non-blank line is kept. The "\r" goes with the line end while the inner and
  // trailing spaces stay, and blank or empty content gives an empty summary.
  const Case cases[] = {
      {"\n**一句话**：修好了导出。\n\n## 细节", "修好了导出。"},
      {"  **要点** 在此  \r\nrest", "  要点 在此  "},
      {"\n \n\t", ""},
      {"", ""},
      {"**一句话**：**a** **一句话**：b", "a b"},
  };
  for (const Case& c : cases) EXPECT_EQ(review_summary(c.content), c.summary) << c.content;
}

TEST(ReviewCard, StatePrecedence) {
  using M = ReviewCardModel;
  struct Case {
    bool running, stored, failed;
    int state;
  };
  // Running wins even with a stored review and a failure; a stored review wins over a failure.
  const Case cases[] = {
      {true, true, true, M::Running},  {false, true, true, M::Done}, {false, false, true, M::Failed},
      {false, false, false, M::None},  {true, false, false, M::Running},
  };
  for (const Case& c : cases) EXPECT_EQ(review_card_state(c.running, c.stored, c.failed), c.state);
}

// Without set_ai no watch is made, so even with a key the card reads None, with no running text
// and no staleness.
TEST(ReviewCard, WithoutAnEntityThereIsNoCard) {
  ReviewCardModel card;
  card.set_session_key(QStringLiteral("claude:abc"));
  EXPECT_EQ(card.state(), ReviewCardModel::None);
  EXPECT_TRUE(card.running_text().isEmpty());
  EXPECT_FALSE(card.stale());
}

}  // namespace
}  // namespace lumivore::workbench
