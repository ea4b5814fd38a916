#include "base/markdown.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace lumivore_core::markdown {
namespace {

TEST(MarkdownTidyTest, MovesPunctuationOutsideBoldMarkers) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"**结论：**今天很忙", "**结论**：今天很忙"},
      {"见**「名字」**一节", "见「**名字**」一节"},  // closing first, then the opening run
      {"**「重点」。**", "「**重点**」。"},
      {"**a?!**", "**a**?!"},
      {"**(note)** and **x,** y", "(**note**) and **x**, y"},
      {"**《书名》**", "《**书名**》"},
      // Left alone: a line feed inside, white space (also the ideographic
      // space) before the punctuation, an empty span, no bold at all.
      {"**第一行\n第二行：**", "**第一行\n第二行：**"},
      {"**结论 ：**", "**结论 ：**"},
      {"**结论\u3000：**", "**结论\u3000：**"},
      {"**：**", "**：**"},
      {"plain text, no bold.", "plain text, no bold."},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(tidy(c.in), c.out) << c.in;
}

TEST(MarkdownTidyTest, InvalidUtf8ComesBackUnchanged) {
  const std::string bad = "**a：**\xff";
  EXPECT_EQ(tidy(bad), bad);
}

TEST(MarkdownTidyTest, GrowsPastTheFirstOutputGuess) {
  std::string in, out;
  for (int i = 0; i < 200; ++i) {
    in += "**「x」**";
    out += "「**x**」";
  }
  EXPECT_EQ(tidy(in), out);
}

TEST(MarkdownTidyTest, ConcurrentFirstCallsAgree) {
  std::vector<std::string> results(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < results.size(); ++i) {
    threads.emplace_back([&results, i] { results[i] = tidy("**标题：**正文"); });
  }
  for (std::thread& t : threads) t.join();
  for (const std::string& r : results) EXPECT_EQ(r, "**标题**：正文");
}

}  // namespace
}  // namespace lumivore_core::markdown
