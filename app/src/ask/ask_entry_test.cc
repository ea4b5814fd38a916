/*
 * Checks the running line, the footer with and without queries and the fallback note, and that
 * state_of follows which of answer and error is set.
 */
#include "ask/ask_entry.h"

#include <gtest/gtest.h>

namespace lumivore::ask {
namespace {

TEST(AskEntryTexts, RunningLineWithAndWithoutAModel) {
  EXPECT_EQ(running_text("m1"), "m1 正在检索并回答，约 15 秒…");
  EXPECT_EQ(running_text(""), " 正在检索并回答，约 15 秒…");
}

TEST(AskEntryTexts, Footer) {
  lumivore_core::history::Answer a;
  // Three default sources are enough for the "读了 3 个会话" count, since only their number is read.
  a.sources.resize(3);
  a.input_tokens = 18240;
  a.output_tokens = 612;
  struct Case {
    const char* name;
    std::vector<std::string> queries;
    std::optional<std::string> note;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"two queries", {"重构", "refactor"}, std::nullopt, "检索词：重构、refactor · 读了 3 个会话 · 1.82 万 + 612 token"},
      {"none, with a note", {}, "pi · m：down",
       "检索词： · 读了 3 个会话 · 1.82 万 + 612 token · 首选模型不可用，已改用备用模型"},
  };
  // The same answer is reused across cases, so each case sets both queries and note.
  for (const Case& c : cases) {
    a.plan.queries = c.queries;
    a.note = c.note;
    EXPECT_EQ(footer_text(a), c.expected) << c.name;
  }
}

TEST(AskEntryTexts, StateFollowsTheFields) {
  AskEntry entry{"q", std::nullopt, std::nullopt, 0, false};
  EXPECT_EQ(state_of(entry), EntryState::Running);
  entry.error = "x";
  EXPECT_EQ(state_of(entry), EntryState::Failed);
  entry.error.reset();
  entry.answer = lumivore_core::history::Answer{};
  EXPECT_EQ(state_of(entry), EntryState::Answered);
}

}  // namespace
}  // namespace lumivore::ask
