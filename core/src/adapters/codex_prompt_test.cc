/*
 * Table test of clean_prompt. Each case pairs a message text with the request expected from it, or
 * with nullopt when the text holds only blanks or injected blocks. The groups cover trimming, the
 * choice between request headers, stripping of leading tag and AGENTS.md blocks, the "[image]"
 * mark, and the rendering of answer blocks.
 */
#include "adapters/codex_prompt.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumivore_core::adapters::codex {
namespace {

// One row of the table; name is printed when the case fails.
struct Case {
  std::string_view name;
  std::string_view text;
  // nullopt means the text is expected to carry no request at all, as opposed to an empty string.
  std::optional<std::string_view> want;
};

TEST(CleanPromptTest, Cases) {
  // Texts are C++ literals, so "\n" is a real line break here. The JSON in the answer cases sits
  // in raw strings so its quotes need no escaping. The cases with unclosed blocks check that a
  // missing close after a header is ignored, because the header wins before any stripping, while
  // the same gap without a header yields nullopt.
  const std::vector<Case> cases = {
      {"plain text is trimmed", "  \n Fix the bug \t", "Fix the bug"},
      {"Unicode white space is trimmed", "\u2003Fix\u00a0", "Fix"},
      {"empty", "", std::nullopt},
      {"white space only", " \n\t ", std::nullopt},

      {"the last request header wins", "## My request for Codex:\nfirst\n## My request for Codex:\n  second \n",
       "second"},
      {"a request header followed by white space", "context\n## My request for Codex:\n \n", std::nullopt},
      {"the short header", "<environment_context>x\n## My request:\n do it", "do it"},
      {"the Codex header wins over a later short one", "## My request for Codex: a\n## My request: b",
       "a\n## My request: b"},
      {"a header skips all stripping", "<ctx>unclosed\n## My request: go <image a>x</image>", "go <image a>x</image>"},

      {"an environment block before the request",
       "<environment_context>\n  <cwd>/w</cwd>\n</environment_context>\n\nList the files", "List the files"},
      {"an environment block without its closing tag", "<environment_context>\n  <cwd>/w</cwd>\nList", std::nullopt},
      {"only injected blocks", "<user_instructions>be brief</user_instructions>\n<environment_context>x"
                               "</environment_context>\n",
       std::nullopt},
      {"tag names hold letters, digits, _ and -", "<user_instructions-2>x</user_instructions-2> go", "go"},
      {"closing tags match case", "<Env>x</env> go", std::nullopt},
      {"the first closing tag ends the block", "<a>1</a> mid </a> end", "mid </a> end"},
      {"AGENTS.md instructions", "# AGENTS.md instructions for /w\n\n<INSTRUCTIONS>\nrules\n</INSTRUCTIONS>\n\nShip it",
       "Ship it"},
      {"AGENTS.md instructions at level two", "## AGENTS.md instructions\n<INSTRUCTIONS>r</INSTRUCTIONS>ok", "ok"},
      {"AGENTS.md instructions without their end", "# AGENTS.md instructions for /w\n<INSTRUCTIONS>\nrules",
       std::nullopt},
      {"blocks in any order", "# AGENTS.md instructions\n</INSTRUCTIONS><env>e</env>\n# AGENTS.md instructions "
                              "again</INSTRUCTIONS> q",
       "q"},
      {"an empty tag name ends the stripping", "  < not a tag >  ", "< not a tag >"},
      {"a closing tag at the start ends the stripping", "</x> text", "</x> text"},

      {"an image block becomes a mark", "Look at <image name=[Image #1]>data</image>, please",
       "Look at [image], please"},
      {"two image blocks", "a <image x>1</image><image y>2</image> b", "a [image][image] b"},
      {"an image block without its end stays", "a <image x> b", "a <image x> b"},
      {"a second image block without its end stays", "<p>x</p> a <image 1>i</image> b <image 2> c",
       "a [image] b <image 2> c"},
      {"a leading image block is stripped as a tag", "<image name=a>x</image> describe this", "describe this"},
      {"an image tag without a space is no image block", "a <imagex>1</image> b", "a <imagex>1</image> b"},
      {"only an image", "x<image a>1</image>", "x[image]"},

      {"an answer with its question",
       R"(<send_user_message_question_reply>[{"question":"Which one?","answer":"The first"}]</send_user_message_question_reply>)",
       "> Which one?\n\nThe first"},
      {"answers with and without questions, after an injected block",
       "<env>x</env>\n<send_user_message_question_reply id=\"7\">\n"
       R"([{"question":"Q1","answer":"A1"},{"answer":"A2"},{"question":"Q3"},{"question":1,"answer":"A4"},"x"])"
       "\n</send_user_message_question_reply> trailing",
       "> Q1\n\nA1\n\nA2\n\nA4"},
      {"an answer block without its closing tag", R"(<send_user_message_question_reply>[{"answer":" A "}])", " A "},
      {"an answer block without answers", R"(<send_user_message_question_reply>[{"question":"Q"}])", std::nullopt},
      {"an answer block with an empty array", "<send_user_message_question_reply>[]", std::nullopt},
      {"an answer block with invalid JSON", "<send_user_message_question_reply>[{]</send_user_message_question_reply>",
       std::nullopt},
      {"an answer block that is not an array", R"(<send_user_message_question_reply>{"answer":"A"})", std::nullopt},
      {"an answer block without a >", "<send_user_message_question_reply", std::nullopt},
  };
  // Every case runs even after a failure, so a single run reports all the rules that disagree.
  for (const Case& c : cases) {
    const std::optional<std::string> got = clean_prompt(c.text);
    // transform turns the optional string_view into an optional string, so both sides have the
    // type clean_prompt returns; an empty optional stays empty.
    EXPECT_EQ(got, c.want.transform([](std::string_view s) { return std::string(s); })) << c.name;
  }
}

}  // namespace
}  // namespace lumivore_core::adapters::codex
