/*
 * Holds the keyboard map as keystroke texts, each bound to an action either in one key context or
 * everywhere, and matches incoming keys against it. A keystroke text is split on "-" into modifier
 * and key names and parsed into a QKeyCombination each time it is compared. Incoming keys are
 * normalised first so keypad and back-tab variants match the table. Resolution tries the focus's
 * contexts innermost first, then the context-free bindings; shortcut_text renders a keystroke for
 * display.
 */
#include "commands/key_map.h"

#include <array>

namespace lumivore::commands {
namespace {

using style::KeyContext;

// A row with a context applies only while that context encloses the focus; a row with nullopt
// applies everywhere. The same keystroke may appear in several contexts, as up, down and escape
// do.
constexpr std::array<KeyBinding, 34> kBindings{{
    {"up", ActionKind::SelectPrev, KeyContext::Sidebar},
    {"down", ActionKind::SelectNext, KeyContext::Sidebar},
    {"up", ActionKind::SelectPrev, KeyContext::List},
    {"down", ActionKind::SelectNext, KeyContext::List},
    {"enter", ActionKind::Confirm, KeyContext::List},
    {"tab", ActionKind::FocusNextPane, KeyContext::Workbench},
    {"shift-tab", ActionKind::FocusPrevPane, KeyContext::Workbench},
    {"escape", ActionKind::ClearSearch, KeyContext::Workbench},
    {"escape", ActionKind::CancelDialog, KeyContext::AiSetup},
    {"cmd-,", ActionKind::OpenSettings, std::nullopt},
    {"cmd-h", ActionKind::HideApp, std::nullopt},
    {"cmd-q", ActionKind::Quit, std::nullopt},
    {"cmd-e", ActionKind::ExportMarkdown, std::nullopt},
    {"shift-cmd-e", ActionKind::ExportHtml, std::nullopt},
    {"cmd-r", ActionKind::RevealInFinder, std::nullopt},
    {"cmd-f", ActionKind::Find, std::nullopt},
    {"cmd-1", ActionKind::ShowDashboard, std::nullopt},
    {"cmd-2", ActionKind::ShowJournal, std::nullopt},
    {"cmd-3", ActionKind::ShowAsk, std::nullopt},
    {"cmd-4", ActionKind::ShowSessions, std::nullopt},
    {"cmd-[", ActionKind::PrevDay, std::nullopt},
    {"cmd-]", ActionKind::NextDay, std::nullopt},
    {"alt-cmd-1", ActionKind::ShowTranscript, std::nullopt},
    {"alt-cmd-2", ActionKind::ShowContext, std::nullopt},
    {"shift-cmd-u", ActionKind::ToggleMineOnly, std::nullopt},
    {"shift-cmd-s", ActionKind::ToggleSystemMessages, std::nullopt},
    {"shift-cmd-h", ActionKind::ToggleShowHidden, std::nullopt},
    {"cmd-d", ActionKind::ToggleStar, std::nullopt},
    {"shift-cmd-n", ActionKind::EditNote, std::nullopt},
    {"shift-cmd-c", ActionKind::CopyResume, std::nullopt},
    {"shift-cmd-a", ActionKind::AiReview, std::nullopt},
    {"cmd-backspace", ActionKind::ToggleHideSession, std::nullopt},
    {"cmd-m", ActionKind::Minimize, std::nullopt},
    {"cmd-w", ActionKind::CloseWindow, std::nullopt},
}};

std::optional<Qt::KeyboardModifier> modifier_named(std::string_view part) {
  // In Qt on macOS, ControlModifier is the Command key and MetaModifier the Control key, so cmd
  // and ctrl map crosswise.
  if (part == "cmd") return Qt::ControlModifier;
  if (part == "alt") return Qt::AltModifier;
  if (part == "ctrl") return Qt::MetaModifier;
  if (part == "shift") return Qt::ShiftModifier;
  return std::nullopt;
}

std::optional<Qt::Key> key_named(std::string_view part) {
  struct Named {
    std::string_view name;
    Qt::Key key;
  };
  static constexpr std::array<Named, 8> kNamed{{
      {"up", Qt::Key_Up},
      {"down", Qt::Key_Down},
      {"enter", Qt::Key_Return},
      {"escape", Qt::Key_Escape},
      {"tab", Qt::Key_Tab},
      {"backspace", Qt::Key_Backspace},
      {"delete", Qt::Key_Delete},
      {"space", Qt::Key_Space},
  }};
  for (const Named& n : kNamed) {
    if (n.name == part) return n.key;
  }
  if (part.size() != 1) return std::nullopt;
  const char c = part[0];
  // Qt's letter keys use the uppercase codes, so 'e' becomes Key_A + 4, which is Key_E.
  if (c >= 'a' && c <= 'z') return static_cast<Qt::Key>(Qt::Key_A + (c - 'a'));
  // Digits and punctuation are their own Latin-1 codes in Qt.
  if (c > ' ' && c < 'a') return static_cast<Qt::Key>(c);
  return std::nullopt;
}

}  // namespace

std::span<const KeyBinding> key_bindings() { return kBindings; }

std::optional<std::string_view> keystroke_of(ActionKind action) {
  for (const KeyBinding& b : kBindings) {
    // The first row in table order wins: SelectPrev gives "up" from its Sidebar row.
    if (b.action == action) return b.keystroke;
  }
  return std::nullopt;
}

std::optional<QKeyCombination> parse_keystroke(std::string_view text) {
  Qt::KeyboardModifiers modifiers;
  int key = 0;
  // A "-" key would read as a separator; the map binds none.
  std::size_t start = 0;
  // The loop runs once past the last '-': "shift-cmd-e" splits into shift, cmd and e, giving
  // Shift|Control with Key_E. When find returns npos, end clamps to the text's size and start then
  // steps past it, which ends the loop.
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('-', start), text.size());
    const std::string_view part = text.substr(start, end - start);
    if (const auto modifier = modifier_named(part)) {
      modifiers |= *modifier;
    } else if (const auto named = key_named(part)) {
      // A later key part replaces an earlier one, while modifiers accumulate.
      key = *named;
    } else if (const QKeySequence other = QKeySequence::fromString(QString::fromUtf8(part.data(), part.size()));
               other.count() == 1 && other[0].key() != Qt::Key_unknown &&
               other[0].keyboardModifiers() == Qt::NoModifier) {
      key = other[0].key();
    } else {
      // Any part that matches none of these fails the whole text. That includes the empty part of
      // an empty text or of a trailing '-'.
      return std::nullopt;
    }
    start = end + 1;
  }
  // Modifiers alone leave key 0, which shortcut_text shows as nothing.
  return QKeyCombination(modifiers, static_cast<Qt::Key>(key));
}

QKeyCombination normalize_key(int key, Qt::KeyboardModifiers modifiers) {
  // Keypad keys must match the table's plain names, so the keypad flag is dropped and Key_Enter
  // becomes Key_Return. Backtab arrives for shift-tab and is turned back into Tab with Shift.
  modifiers &= ~Qt::KeypadModifier;
  if (key == Qt::Key_Backtab) {
    key = Qt::Key_Tab;
    modifiers |= Qt::ShiftModifier;
  } else if (key == Qt::Key_Enter) {
    key = Qt::Key_Return;
  }
  return QKeyCombination(modifiers, static_cast<Qt::Key>(key));
}

std::optional<ActionKind> bound_action(QKeyCombination keystroke, std::optional<style::KeyContext> context) {
  for (const KeyBinding& b : kBindings) {
    // Contexts must be equal, so passing nullopt selects only the global rows.
    if (b.context != context) continue;
    // The table's texts are fixed; one that does not parse is caught by the tests.
    if (parse_keystroke(b.keystroke) == keystroke) return b.action;
  }
  return std::nullopt;
}

std::optional<ActionKind> resolve_keystroke(QKeyCombination keystroke,
                                            std::span<const style::KeyContext> contexts_innermost_first) {
  for (const style::KeyContext context : contexts_innermost_first) {
    // For example, up with contexts List then Workbench gives List's SelectPrev. Escape there
    // finds nothing in List and gives Workbench's ClearSearch.
    if (auto action = bound_action(keystroke, context)) return action;
  }
  // Global bindings are tried last, so a context binding shadows a global one for the same
  // keystroke.
  return bound_action(keystroke, std::nullopt);
}

QString shortcut_text(std::string_view keystroke) {
  const std::optional<QKeyCombination> combination = parse_keystroke(keystroke);
  // Modifiers alone show nothing, as an empty key would.
  if (!combination || combination->key() == Qt::Key(0)) return {};
  // The keys' own names, as printed on them: Qt's Chinese catalogue, loaded
  // for its dialogs, would turn "Return" into "回车".
  return QKeySequence(*combination).toString(QKeySequence::PortableText);
}

}  // namespace lumivore::commands
