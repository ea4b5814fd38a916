#include "analysis/export.h"

#include <cmark.h>
#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "testing/temp_env.h"

namespace lumivore_core::exporter {
namespace {

using model::Message;
using model::MsgKind;

constexpr std::int64_t kT0 = 1'704'103'200'000;  // 2024-01-01 10:00 UTC

class ExportTest : public ::testing::Test {
 protected:
  ExportTest() {
    env_.set("TZ", "UTC");
    ::tzset();
  }
  ~ExportTest() override { ::tzset(); }

  static std::filesystem::path golden(std::string_view name) {
    return testing::source_dir() / "core" / "src" / "analysis" / "export_testdata" / name;
  }
  // With LUMIVORE_UPDATE_GOLDEN set, rewrites the golden file instead.
  static void expect_golden(std::string_view name, const std::string& text) {
    if (std::getenv("LUMIVORE_UPDATE_GOLDEN")) testing::write_file(golden(name), text);
    EXPECT_EQ(text, testing::read_file(golden(name))) << name;
  }

  testing::ScopedEnv env_;
};

model::SessionInfo session() {
  model::SessionInfo s;
  s.key = "claude:s1";
  s.agent = model::Agent::Claude;
  s.title = "Fix the <parser> & ship";
  s.project_path = "/w/alpha";
  s.project = "alpha";
  s.model = "claude-sonnet-4-5";
  s.created_at = kT0;
  s.updated_at = kT0 + 90 * 60'000;
  s.note = "key sk-ant-api03-abcdefghijklmnopqrstuvwx kept out";
  return s;
}

Message msg(MsgKind kind, std::string text, std::optional<std::int64_t> ts = kT0,
            std::optional<std::string> name = std::nullopt, bool error = false) {
  Message m;
  m.kind = kind;
  m.text = std::move(text);
  m.ts = ts;
  m.name = std::move(name);
  m.is_error = error;
  return m;
}

std::string lines(int n) {
  std::string out;
  for (int i = 1; i <= n; ++i) out += "line " + std::to_string(i) + "\r\n";
  return out;
}

std::vector<Message> transcript() {
  return {
      msg(MsgKind::User, "  please fix it </details> <b>now</b>  \n"),
      msg(MsgKind::Assistant,
          "Done.\n\n<script>alert(1)</script>\n\nSee [docs](javascript:alert(2)) and `a<b`.\n\n"
          "Token: ghp_abcdefghijklmnopqrstuvwxyz0123456789",
          kT0 + 60'000),
      msg(MsgKind::Thinking, "thinking </details><img src=x>", kT0 + 61'000),
      msg(MsgKind::ToolCall, "grep -n '<T>' src\nsecond line " + std::string(150, 'x'), kT0 + 62'000, "Bash"),
      msg(MsgKind::ToolResult, "```\ncode\n```\n" + lines(41), kT0 + 63'000, "Bash"),
      msg(MsgKind::ToolCall, "a.cc", kT0 + 64'000, "Read<x>"),
      msg(MsgKind::ToolCall, "b.cc", kT0 + 65'000),
      msg(MsgKind::ToolResult, lines(40), kT0 + 66'000, "Read", true),
      msg(MsgKind::Meta, "summary", kT0 + 67'000, "compact"),
      msg(MsgKind::Meta, "ignored", kT0 + 68'000, "marker"),
      msg(MsgKind::User, "no time", std::nullopt),
      msg(MsgKind::ToolCall, "open", kT0 + 69'000, "Edit"),
      msg(MsgKind::User, "inside an open block </details>", kT0 + 70'000),
  };
}

TEST_F(ExportTest, MarkdownMatchesItsGoldenFile) {
  expect_golden("session.md", markdown(session(), index::SessionUsage{1234567, 3.456}, transcript()));
}

TEST_F(ExportTest, HtmlMatchesItsGoldenFile) {
  expect_golden("session.html", html(session(), index::SessionUsage{1234567, 3.456}, transcript()));
}

// Parallel tool calls log their uses before their results: each result is
// shown with the call it answers, in both formats.
TEST_F(ExportTest, ParallelToolCallsArePairedWithTheirOwnResults) {
  struct Case {
    std::string name;
    std::vector<Message> messages;
    std::string markdown;  // what follows the header
    std::string html;      // the body
  };
  const auto md_pair = [](std::string_view call, std::string_view output) {
    return "<details><summary>🔧 " + std::string(call) + "</summary>\n\n```text\n" + std::string(output) +
           "\n```\n\n</details>\n\n";
  };
  const auto html_pair = [](std::string_view name, std::string_view text, std::string_view output) {
    return "<details class=\"tool\"><summary><b>" + std::string(name) + "</b> " + std::string(text) +
           "</summary><pre>" + std::string(output) + "</pre></details>";
  };
  const Case cases[] = {
      {"results named after their calls, the second call's first",
       {msg(MsgKind::ToolCall, "a.cc", kT0, "Read"), msg(MsgKind::ToolCall, "ls", kT0, "Bash"),
        msg(MsgKind::ToolResult, "out-ls", kT0, "Bash"), msg(MsgKind::ToolResult, "body-a", kT0, "Read")},
       md_pair("Read a.cc", "body-a") + md_pair("Bash ls", "out-ls"),
       html_pair("Read", "a.cc", "body-a") + html_pair("Bash", "ls", "out-ls")},
      {"results without names, in the calls' order",
       {msg(MsgKind::ToolCall, "ls", kT0, "shell"), msg(MsgKind::Meta, "hidden", kT0, "marker"),
        msg(MsgKind::ToolCall, "pwd", kT0, "shell"), msg(MsgKind::ToolResult, "out-ls"),
        msg(MsgKind::ToolResult, "out-pwd")},
       md_pair("shell ls", "out-ls") + md_pair("shell pwd", "out-pwd"),
       html_pair("shell", "ls", "out-ls") + html_pair("shell", "pwd", "out-pwd")},
      {"a result without its call stands alone",
       {msg(MsgKind::ToolResult, "orphan", kT0, "Bash"), msg(MsgKind::ToolCall, "ls", kT0, "Bash")},
       "```text\norphan\n```\n\n<details><summary>🔧 Bash ls</summary>\n\n</details>\n\n",
       "<pre>orphan</pre><details class=\"tool\"><summary><b>Bash</b> ls</summary></details>"},
  };
  model::SessionInfo s = session();
  s.note.clear();
  const std::string header = markdown(s, std::nullopt, {});
  const std::string empty_page = html(s, std::nullopt, {});
  const std::string body_at = "</p>\n<p class=\"meta\" style=";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(markdown(s, std::nullopt, c.messages), header + c.markdown);
    std::string page = empty_page;
    page.insert(page.find(body_at) + 4, c.html);
    EXPECT_EQ(html(s, std::nullopt, c.messages), page);
  }
}

TEST_F(ExportTest, SessionWithoutMessagesGivesOnlyTheHeader) {
  model::SessionInfo s = session();
  s.note.clear();
  s.project.clear();
  s.model.reset();
  EXPECT_EQ(meta_line(s, std::nullopt), "Claude Code · 01-01 10:00 – 01-01 11:30");
  EXPECT_EQ(markdown(s, std::nullopt, {}), "# Fix the &lt;parser> & ship\n\nClaude Code · 01-01 10:00 – 01-01 11:30\n\n");
  const std::string page = html(s, std::nullopt, {});
  EXPECT_NE(page.find("<p class=\"meta\">Claude Code · 01-01 10:00 – 01-01 11:30</p>\n<p class=\"meta\" "
                      "style=\"margin-top:40px\">"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("<title>Fix the &lt;parser&gt; &amp; ship</title>"), std::string::npos);
}

TEST_F(ExportTest, ToolOutputKeepsFortyLines) {
  const std::string forty = tool_output(lines(40));
  EXPECT_EQ(std::count(forty.begin(), forty.end(), '\n'), 39);
  EXPECT_TRUE(forty.ends_with("line 40"));
  EXPECT_EQ(tool_output("a\r\nb\n"), "a\nb");
  EXPECT_TRUE(tool_output(lines(41)).ends_with("\nline 40\n…"));
  EXPECT_EQ(tool_output(""), "");
  EXPECT_EQ(short_time(std::nullopt), "");
  EXPECT_EQ(escape("a&<>\"'"), "a&amp;&lt;&gt;&quot;'");
}

TEST_F(ExportTest, RawHtmlIsEscapedAndDangerousLinksAreDropped) {
  EXPECT_EQ(markdown_to_html("<div onclick=\"x\">hi</div>\n\ntext <span>in</span> [a](javascript:x) [b](https://e.x)"),
            "&lt;div onclick=&quot;x&quot;&gt;hi&lt;/div&gt;\n<p>text &lt;span&gt;in&lt;/span&gt; <a href=\"\">a</a> "
            "<a href=\"https://e.x\">b</a></p>\n");
  // A caller's own scheme keeps its links, and only its own.
  EXPECT_EQ(markdown_to_html("[1](cite:1) [2](cite:2) [x](citex:1) [y](javascript:x)", "cite"),
            "<p><a href=\"cite:1\">1</a> <a href=\"cite:2\">2</a> <a href=\"\">x</a> <a href=\"\">y</a></p>\n");
  EXPECT_EQ(markdown_to_html("[1](cite:1)"), "<p><a href=\"\">1</a></p>\n");
}

struct TextCase {
  std::string name;
  std::string input;
  std::string expected;
};

// What a viewer that renders raw HTML and every link makes of Markdown.
std::string permissive_html(std::string_view markdown) {
  char* out = cmark_markdown_to_html(markdown.data(), markdown.size(), CMARK_OPT_UNSAFE);
  std::string html = out ? out : "";
  std::free(out);
  return html;
}

// Markup or a link target of the logs that a permissive viewer would act on.
void expect_inert_html(const std::string& html, const std::string& name) {
  for (std::string_view live : {"<script", "<b>", "<i>", "<div", "<!--", "<img", "href=\"javascript", "href=\"JAVASCRIPT",
                                "src=\"data", "href=\"file", "href=\"./"}) {
    EXPECT_EQ(html.find(live), std::string::npos) << name << ": " << live << " in " << html;
  }
}

TEST_F(ExportTest, MarkdownTextIsInertOutsideCode) {
  const TextCase cases[] = {
      {"plain text", "a & b > c", "a & b > c"},
      {"raw html", "<script>alert(1)</script> and <b>x</b>", "&lt;script>alert(1)&lt;/script> and &lt;b>x&lt;/b>"},
      {"code span keeps its text", "`a<b>` and <i>", "`a<b>` and &lt;i>"},
      {"double backtick span", "``x ` <b>`` <b>", "``x ` <b>`` &lt;b>"},
      {"unclosed backtick", "` <b>", "` &lt;b>"},
      {"escaped backtick opens nothing", "\\` <b>`", "\\` &lt;b>`"},
      {"fenced code", "```html\n<div>\n```\nafter <x>", "```html\n<div>\n```\nafter &lt;x>"},
      {"indented code", "para\n\n    <div>", "para\n\n    <div>"},
      {"html block", "<div>\n`\n</div>\n<script>x</script>`", "&lt;div>\n`\n&lt;/div>\n&lt;script>x&lt;/script>`"},
      {"escaped angle", "\\<b> stays", "\\<b> stays"},
      {"dangerous link", "[x](javascript:alert(1))", "[x]\\(javascript:alert(1))"},
      {"link with blanks and upper case", "[x]( JAVASCRIPT:alert(1))", "[x]\\( JAVASCRIPT:alert(1))"},
      {"link in angle brackets", "[x](<javascript:y>)", "[x]\\(&lt;javascript:y>)"},
      {"relative link", "[x](./a.html)", "[x]\\(./a.html)"},
      {"live links", "[x](https://e.x) [m](mailto:a@b.c) [h](HTTP://e.x/a(b))",
       "[x](https://e.x) [m](mailto:a@b.c) [h](HTTP://e.x/a(b))"},
      {"data image", "![i](data:image/png;base64,AA)", "![i]\\(data:image/png;base64,AA)"},
      {"dangerous definition", "[r]: javascript:alert(1)\n\n[go][r]", "\\[r]: javascript:alert(1)\n\n[go][r]"},
      {"definition in a list", "- [r]:\n  javascript:alert(1)", "- \\[r]:\n  javascript:alert(1)"},
      {"live definition", "[r]: https://e.x\n\n[go][r]", "[r]: https://e.x\n\n[go][r]"},
      {"autolinks", "<https://e.x> and <javascript:x>", "<https://e.x> and &lt;javascript:x>"},
      {"unclosed fence is closed", "```\n<b>", "```\n<b>\n```"},
      {"closed fence stays", "~~~~\n<b>\n~~~~", "~~~~\n<b>\n~~~~"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(inert_markdown(c.input), c.expected) << c.name;
    expect_inert_html(permissive_html(inert_markdown(c.input)), c.name);
  }
  // Escaping an HTML block merges it with the paragraphs around it, which
  // pairs backticks anew; a table splits cells inside backticks.
  for (std::string_view tricky : {"x ``\n<!-- c -->\ny `` <script>alert(1)</script> ``",
                                  "| a | b |\n| - | - |\n| ` | <script>alert(1)</script> | ` |",
                                  "a `\n<div>\n\n` <img src=x onerror=alert(1)> `"}) {
    expect_inert_html(permissive_html(inert_markdown(tricky)), std::string(tricky));
  }
}

// Every message is inert on its own, and a fence one leaves open cannot
// swallow the next one's code into plain text.
TEST_F(ExportTest, MarkdownExportIsInertAcrossMessages) {
  model::SessionInfo s = session();
  s.title = "<img src=x onerror=alert(1)>";
  s.note = "[n](javascript:alert(1))";
  const std::vector<Message> messages = {
      msg(MsgKind::User, "open a fence\n```"),
      msg(MsgKind::Assistant, "```\n<script>alert(1)</script>"),
      msg(MsgKind::User, "<div>[x](javascript:alert(2))</div>"),
  };
  expect_inert_html(permissive_html(markdown(s, std::nullopt, messages)), "export");
}

}  // namespace
}  // namespace lumivore_core::exporter
