// Control sequences in the logs reach a terminal only escaped; files, pipes
// and JSON keep the text exact.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_process_test.h"
#include "index/writer.h"
#include "output.h"
#include "testing/session_delta.h"
#include "testing/temp_env.h"

namespace lumivore_cli {
namespace {

using lumivore_core::model::Agent;
using lumivore_core::model::MsgKind;
namespace model = lumivore_core::model;

TEST(TerminalTextTest, ControlCharactersAreEscaped) {
  struct Case {
    const char* name;
    std::string text;
    std::string shown;
  };
  // What must stay as it is: CJK, symbols, emoji, line feed, tab, and U+00A0 and U+00BF beside the
  // C1 range. What must be escaped: OSC and CSI sequences, CR, NUL, DEL, the two-byte C1 CSI, and
  // stray or truncated UTF-8 bytes.
  const Case cases[] = {
      {"plain text and CJK", "fix 解析器 ✓ 🙂", "fix 解析器 ✓ 🙂"},
      {"line feed and tab stay", "a\n\tb", "a\n\tb"},
      {"window title", "\x1b]0;pwned\x07", "\\x1b]0;pwned\\x07"},
      {"clipboard", "\x1b]52;c;ZWNobyBoaQ==\x1b\\", "\\x1b]52;c;ZWNobyBoaQ==\\x1b\\"},
      {"clear screen", "\x1b[2J\x1b[H", "\\x1b[2J\\x1b[H"},
      {"carriage return", "rm -rf /\rls", "rm -rf /\\x0dls"},
      {"nul and delete", std::string("a\0b\x7f", 4), "a\\x00b\\x7f"},
      {"C1 control sequence introducer", "\xc2\x9b" "2J", "\\x9b2J"},
      {"C1 neighbours are text", "\xc2\xa0\xc2\xbf", "\xc2\xa0\xc2\xbf"},
      {"bytes that are not UTF-8", "\x9b\xff x \xe4\xbd", "\\x9b\\xff x \\xe4\\xbd"},
  };
  for (const Case& c : cases) EXPECT_EQ(terminal_text(c.text), c.shown) << c.name;
}

// Control sequences planted in the session title and the assistant reply, so that any listing
// showing either must escape them on a terminal.
constexpr std::string_view kTitle = "\x1b]0;pwned\x07title";
constexpr std::string_view kReply = "done\x1b[2J";

class TerminalOutputTest : public ::testing::Test {
 protected:
  // Builds one Claude session once for the whole suite and writes it to the index in a temporary
  // data directory that the environment points the CLI at. Hostile bytes sit in the project path,
  // the title, the prompt, the tool call's name and text, and the reply.
  static void SetUpTestSuite() {
    state_ = std::make_unique<State>();
    State& s = *state_;
    s.env.set("TZ", "UTC")
        .set("LUMIVORE_HOME", (s.dir / "home").string())
        .set("LUMIVORE_DATA_DIR", (s.dir / "data").string())
        .unset("LUMIVORE_DB")
        .unset("QW_DB");
    model::FileDelta d = lumivore_core::testing::session_delta(Agent::Claude, "claude:s1", "/w/\x1b]52;c;eA==\x07p",
                                                               1704067200000, 1704067260000);
    d.ai_title = std::string(kTitle);
    const auto add = [&](MsgKind kind, std::string text) {
      model::MsgRow m;
      m.kind = kind;
      m.text = std::move(text);
      m.ts = 1704067200000;
      // The counts and the first prompt follow the messages added, so listings see a session with
      // a prompt.
      if (kind == MsgKind::User) ++d.user_msgs, d.first_prompt = m.text;
      if (kind == MsgKind::Assistant) ++d.assistant_msgs;
      d.messages.push_back(std::move(m));
      // The pointer lets the caller set more fields, such as the tool name below, before the next
      // push_back can move the vector.
      return &d.messages.back();
    };
    add(MsgKind::User, "find \x1b[31mpwned\x1b[0m please");
    add(MsgKind::ToolCall, "ls \x07")->name = "Bash\x1b[8m";
    add(MsgKind::Assistant, std::string(kReply));
    lumivore_core::testing::add_call(d, "c1", 1704067200000, "claude-sonnet-4-5", {.input = 100, .output = 10});
    auto db = lumivore_core::index::Writer::open(s.dir / "data" / "index.db");
    ASSERT_TRUE(db) << db.error().to_string();
    std::vector<model::FileDelta> batch;
    batch.push_back(std::move(d));
    ASSERT_TRUE(db->apply(batch));
  }
  static void TearDownTestSuite() { state_.reset(); }

 private:
  struct State {
    lumivore_core::testing::TempDir dir;
    lumivore_core::testing::ScopedEnv env;
  };
  static inline std::unique_ptr<State> state_;
};

TEST_F(TerminalOutputTest, EveryListingEscapesOnATerminalOnly) {
  const std::vector<std::vector<std::string>> commands = {
      {"sessions"}, {"show", "claude:s1", "--all"}, {"search", "pwned"}, {"turns", "claude:s1"},
      {"context", "claude:s1"}, {"export", "claude:s1"},
  };
  for (const std::vector<std::string>& args : commands) {
    SCOPED_TRACE(args[0]);
    // Only stdout is a terminal here, and neither ESC nor BEL may reach it.
    const testing::CliRun shown = testing::run_cli_on_terminal(args, nullptr, testing::OnTerminal::Stdout);
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.out.find('\x1b'), std::string::npos) << shown.out;
    EXPECT_EQ(shown.out.find('\x07'), std::string::npos) << shown.out;
    const testing::CliRun piped = testing::run_cli(args);
    EXPECT_EQ(piped.status, 0) << piped.err;
    // The terminal output must equal the piped output passed through terminal_text, so escaping is
    // the only difference between the two.
    EXPECT_EQ(terminal_text(piped.out), shown.out);
    // "context" is held only to the checks above; its piped output need not carry an ESC.
    if (args[0] != "context") {
      EXPECT_NE(piped.out.find('\x1b'), std::string::npos) << piped.out;
    }
  }
}

TEST_F(TerminalOutputTest, JsonEscapesOnItsOwn) {
  const testing::CliRun shown = testing::run_cli_on_terminal({"show", "claude:s1", "--json"}, nullptr, testing::OnTerminal::Stdout);
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(shown.out.find('\x1b'), std::string::npos);
  EXPECT_NE(shown.out.find(R"(\u001b]0;pwned\u0007title)"), std::string::npos) << shown.out;
  EXPECT_EQ(testing::run_cli({"show", "claude:s1", "--json"}).out, shown.out);
}

}  // namespace
}  // namespace lumivore_cli
