/*
 * Tests the key map in four ways: a golden table of every binding with its context, action name
 * and menu text; a check that every keystroke parses and none is bound twice at one level;
 * resolution along focus paths; and how keystroke texts become Qt's shortcut text. The tests call
 * only the functions declared in key_map.h, so they check behaviour through the same entry points
 * the key scopes and menu bar use.
 */
#include "commands/key_map.h"

#include <gtest/gtest.h>

#include <sstream>

namespace lumivore::commands {
namespace {

using style::KeyContext;

// Gives each binding's context a stable printable name for the golden table, with "global" for a
// binding that has no context.
std::string context_name(std::optional<KeyContext> context) {
  if (!context) return "global";
  switch (*context) {
    case KeyContext::Workbench: return "Workbench";
    case KeyContext::Sidebar: return "Sidebar";
    case KeyContext::List: return "List";
    case KeyContext::AiSetup: return "AiSetup";
  }
  // Reached only if the value matches none of the four cases, for example a value cast from an
  // out-of-range integer; it keeps the function from ending without a return.
  return "?";
}

// One line per binding, in key_bindings() order, as keystroke | context | action | shortcut text.
// A binding that is reordered, added or removed, or whose shown text changes, changes this string
// and fails the test.
TEST(KeyMap, GoldenTableWithLinuxKeys) {
  std::ostringstream out;
  for (const KeyBinding& b : key_bindings()) {
    out << b.keystroke << " | " << context_name(b.context) << " | " << action_name(b.action) << " | "
        << shortcut_text(b.keystroke).toStdString() << "\n";
  }
  // Escape appears twice, once for Workbench and once for AiSetup. Up and down each appear in both
  // Sidebar and List, so one keystroke may recur as long as the contexts differ.
  EXPECT_EQ(out.str(),
            "up | Sidebar | lumivore::SelectPrev | Up\n"
            "down | Sidebar | lumivore::SelectNext | Down\n"
            "up | List | lumivore::SelectPrev | Up\n"
            "down | List | lumivore::SelectNext | Down\n"
            "enter | List | lumivore::Confirm | Return\n"
            "tab | Workbench | lumivore::FocusNextPane | Tab\n"
            "shift-tab | Workbench | lumivore::FocusPrevPane | Shift+Tab\n"
            "escape | Workbench | lumivore::ClearSearch | Esc\n"
            "escape | AiSetup | lumivore::CancelDialog | Esc\n"
            "cmd-, | global | lumivore::OpenSettings | Ctrl+,\n"
            "cmd-h | global | lumivore::HideApp | Ctrl+H\n"
            "cmd-q | global | lumivore::Quit | Ctrl+Q\n"
            "cmd-e | global | lumivore::ExportMarkdown | Ctrl+E\n"
            "shift-cmd-e | global | lumivore::ExportHtml | Ctrl+Shift+E\n"
            "cmd-r | global | lumivore::RevealInFinder | Ctrl+R\n"
            "cmd-f | global | lumivore::Find | Ctrl+F\n"
            "cmd-1 | global | lumivore::ShowDashboard | Ctrl+1\n"
            "cmd-2 | global | lumivore::ShowJournal | Ctrl+2\n"
            "cmd-3 | global | lumivore::ShowAsk | Ctrl+3\n"
            "cmd-4 | global | lumivore::ShowSessions | Ctrl+4\n"
            "cmd-[ | global | lumivore::PrevDay | Ctrl+[\n"
            "cmd-] | global | lumivore::NextDay | Ctrl+]\n"
            "alt-cmd-1 | global | lumivore::ShowTranscript | Ctrl+Alt+1\n"
            "alt-cmd-2 | global | lumivore::ShowContext | Ctrl+Alt+2\n"
            "shift-cmd-u | global | lumivore::ToggleMineOnly | Ctrl+Shift+U\n"
            "shift-cmd-s | global | lumivore::ToggleSystemMessages | Ctrl+Shift+S\n"
            "shift-cmd-h | global | lumivore::ToggleShowHidden | Ctrl+Shift+H\n"
            "cmd-d | global | lumivore::ToggleStar | Ctrl+D\n"
            "shift-cmd-n | global | lumivore::EditNote | Ctrl+Shift+N\n"
            "shift-cmd-c | global | lumivore::CopyResume | Ctrl+Shift+C\n"
            "shift-cmd-a | global | lumivore::AiReview | Ctrl+Shift+A\n"
            "cmd-backspace | global | lumivore::ToggleHideSession | Ctrl+Backspace\n"
            "cmd-m | global | lumivore::Minimize | Ctrl+M\n"
            "cmd-w | global | lumivore::CloseWindow | Ctrl+W\n");
}

// Compares every pair of bindings, which is quadratic but small. A pair fails only when both the
// context and the keystroke text are equal, so the same key in two contexts is allowed.
TEST(KeyMap, EveryKeystrokeParsesAndNoneIsBoundTwiceAtOneLevel) {
  for (const KeyBinding& a : key_bindings()) {
    ASSERT_TRUE(parse_keystroke(a.keystroke)) << a.keystroke;
    for (const KeyBinding& b : key_bindings()) {
      // Skips comparing a binding with itself by comparing addresses within the one span.
      if (&a == &b) continue;
      EXPECT_FALSE(a.context == b.context && a.keystroke == b.keystroke) << a.keystroke;
    }
  }
  // The two actions have no keystroke: HideOthers because it is left out of the map on Linux, and
  // About because it never had one.
  EXPECT_FALSE(keystroke_of(ActionKind::HideOthers));
  EXPECT_FALSE(keystroke_of(ActionKind::About));
}

// Each path lists contexts innermost first, as a focus path would be walked. The expected result
// is the first binding found along the path, and then among the global bindings.
TEST(KeyMap, ResolvesInnermostContextFirst) {
  struct Case {
    std::vector<KeyContext> path;  // innermost first
    QKeyCombination key;
    std::optional<ActionKind> expected;
  };
  // A bare Escape carries no modifiers, so it matches the "escape" text exactly.
  const QKeyCombination escape(Qt::Key_Escape);
  // In these cases, Return under Sidebar is unbound because "enter" is bound only in List. A bare
  // Backspace finds nothing because only "cmd-backspace" is bound. The Backtab and keypad-Enter
  // cases go through normalize_key first, so they resolve as Shift+Tab and Return.
  const std::vector<Case> cases{
      {{KeyContext::AiSetup, KeyContext::Workbench}, escape, ActionKind::CancelDialog},
      {{KeyContext::List, KeyContext::Workbench}, escape, ActionKind::ClearSearch},
      {{KeyContext::Sidebar, KeyContext::Workbench}, QKeyCombination(Qt::Key_Return), std::nullopt},
      {{KeyContext::Sidebar, KeyContext::Workbench}, QKeyCombination(Qt::Key_Down), ActionKind::SelectNext},
      {{KeyContext::List, KeyContext::Workbench}, QKeyCombination(Qt::Key_Return), ActionKind::Confirm},
      {{}, QKeyCombination(Qt::ControlModifier, Qt::Key_1), ActionKind::ShowDashboard},
      {{KeyContext::Workbench}, QKeyCombination(Qt::ControlModifier, Qt::Key_4), ActionKind::ShowSessions},
      {{KeyContext::Workbench}, QKeyCombination(Qt::ControlModifier, Qt::Key_Backspace),
       ActionKind::ToggleHideSession},
      {{KeyContext::Workbench}, QKeyCombination(Qt::Key_Backspace), std::nullopt},
      {{KeyContext::Workbench}, normalize_key(Qt::Key_Backtab, Qt::ShiftModifier), ActionKind::FocusPrevPane},
      {{KeyContext::List}, normalize_key(Qt::Key_Enter, Qt::KeypadModifier), ActionKind::Confirm},
      // Meta is the notation's "ctrl", which binds nothing.
      {{}, QKeyCombination(Qt::MetaModifier, Qt::Key_Q), std::nullopt},
  };
  // The Qt text of the key is printed only on failure, so the failing case can be identified.
  for (const Case& c : cases) {
    EXPECT_EQ(resolve_keystroke(c.key, c.path), c.expected) << QKeySequence(c.key).toString().toStdString();
  }
}

// Covers the Meta mapping, Qt's names for keys (for example "delete" reads "Del"), and the rule
// that the last key part wins, so "cmd-a-b" keeps only B.
TEST(KeyMap, KeyTextsAsShownShortcuts) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"cmd-backspace", "Ctrl+Backspace"},
      {"shift-cmd-e", "Ctrl+Shift+E"},
      {"ctrl-alt-x", "Meta+Alt+X"},
      {"enter", "Return"},
      {"space", "Space"},
      {"delete", "Del"},
      // The last key part wins.
      {"cmd-a-b", "Ctrl+B"},
      {"f1", "F1"},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(shortcut_text(text).toStdString(), shown) << text;
  // A text made only of modifiers still parses, giving Ctrl with key 0. This differs from an
  // unknown key name, which gives no result at all.
  const auto modifiers_only = parse_keystroke("cmd");
  ASSERT_TRUE(modifiers_only);
  EXPECT_EQ(modifiers_only->keyboardModifiers(), Qt::ControlModifier);
  EXPECT_EQ(modifiers_only->key(), Qt::Key(0));
  EXPECT_FALSE(parse_keystroke("cmd-nosuchkey"));
}

}  // namespace
}  // namespace lumivore::commands
