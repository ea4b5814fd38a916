/*
 * Keeps one catalogue row per action kind, holding its registered name and optional documentation,
 * and answers lookups from it in both directions. The rows sit in enum order, checked at compile
 * time, so a kind's row is found by indexing with its value, while a name is found by scanning.
 * build_action turns a kind or a name into an Action for the registry; it fails for unknown names
 * and for the three kinds that carry data.
 */
#include "commands/action.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cassert>

namespace lumivore::commands {
namespace {

struct Entry {
  ActionKind kind;
  std::string_view name;
  std::string_view documentation;  // empty: none
};

// Row i must describe kind i. An array given fewer than kActionKindCount rows fills the rest with
// value-initialised rows whose kind is About, and the order check below rejects those as well.
constexpr std::array<Entry, kActionKindCount> kCatalogue{{
    {ActionKind::About, "lumivore::About", ""},
    {ActionKind::CheckForUpdates, "lumivore::CheckForUpdates", ""},
    {ActionKind::OpenSettings, "lumivore::OpenSettings", ""},
    {ActionKind::HideApp, "lumivore::HideApp", ""},
    {ActionKind::HideOthers, "lumivore::HideOthers", ""},
    {ActionKind::Quit, "lumivore::Quit", ""},
    {ActionKind::OpenMainWindow, "lumivore::OpenMainWindow", ""},
    {ActionKind::ShowDashboard, "lumivore::ShowDashboard", ""},
    {ActionKind::ShowJournal, "lumivore::ShowJournal", ""},
    {ActionKind::ShowAsk, "lumivore::ShowAsk", ""},
    {ActionKind::ShowSessions, "lumivore::ShowSessions", ""},
    {ActionKind::ExportMarkdown, "lumivore::ExportMarkdown", ""},
    {ActionKind::ExportHtml, "lumivore::ExportHtml", ""},
    {ActionKind::RevealInFinder, "lumivore::RevealInFinder", ""},
    {ActionKind::Find, "lumivore::Find", ""},
    {ActionKind::ClearSearch, "lumivore::ClearSearch", ""},
    {ActionKind::ShowTranscript, "lumivore::ShowTranscript", ""},
    {ActionKind::ShowContext, "lumivore::ShowContext", ""},
    {ActionKind::ToggleMineOnly, "lumivore::ToggleMineOnly", ""},
    {ActionKind::ToggleSystemMessages, "lumivore::ToggleSystemMessages", ""},
    {ActionKind::ToggleShowHidden, "lumivore::ToggleShowHidden", ""},
    {ActionKind::ToggleStar, "lumivore::ToggleStar", ""},
    {ActionKind::EditNote, "lumivore::EditNote", ""},
    {ActionKind::CopyResume, "lumivore::CopyResume", ""},
    {ActionKind::AiReview, "lumivore::AiReview", ""},
    {ActionKind::ToggleHideSession, "lumivore::ToggleHideSession", ""},
    {ActionKind::PrevDay, "lumivore::PrevDay", ""},
    {ActionKind::NextDay, "lumivore::NextDay", ""},
    {ActionKind::Minimize, "lumivore::Minimize", ""},
    {ActionKind::Zoom, "lumivore::Zoom", ""},
    {ActionKind::CloseWindow, "lumivore::CloseWindow", ""},
    {ActionKind::FocusNextPane, "lumivore::FocusNextPane", "⇥ / ⇧⇥: the next / previous column takes the keyboard."},
    {ActionKind::FocusPrevPane, "lumivore::FocusPrevPane", ""},
    {ActionKind::SelectPrev, "lumivore::SelectPrev", "↑ in a list: the item above."},
    {ActionKind::SelectNext, "lumivore::SelectNext", "↓ in a list: the item below."},
    {ActionKind::Confirm, "lumivore::Confirm", "⏎ in a list: open the selected item."},
    {ActionKind::CancelDialog, "lumivore::CancelDialog", "esc in a dialog: 取消."},
    {ActionKind::ReportCommand, "lumivore::ReportCommand",
     "生成 / 重新生成 (`copy: false`) or 复制 (`copy: true`) a report."},
    {ActionKind::OpenSessionKey, "lumivore::OpenSessionKey",
     "Open this session (a subagent picked from the \"+N\" menu)."},
    {ActionKind::SessionCommand, "lumivore::SessionCommand",
     "A right-click menu's choice, for the session it was opened on (which\nneed not be the open one yet)."},
}};

constexpr bool catalogue_in_order() {
  for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
    if (static_cast<std::size_t>(kCatalogue[i].kind) != i) return false;
  }
  return true;
}
// entry() relies on this to index by kind without searching.
static_assert(catalogue_in_order());

const Entry& entry(ActionKind kind) { return kCatalogue[static_cast<std::size_t>(kind)]; }

// Built from the catalogue at compile time, so all_action_kinds lists the kinds in declaration
// order, About first and SessionCommand last.
constexpr std::array<ActionKind, kActionKindCount> kAllKinds = [] {
  std::array<ActionKind, kActionKindCount> out{};
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = kCatalogue[i].kind;
  return out;
}();

}  // namespace

Action Action::unit(ActionKind kind) {
  // Data kinds go through their own factories, which fill the variant; this check runs only in
  // builds where assert is active.
  assert(!carries_data(kind));
  return Action(kind, std::monostate{});
}

bool carries_data(ActionKind kind) {
  return kind == ActionKind::ReportCommand || kind == ActionKind::OpenSessionKey ||
         kind == ActionKind::SessionCommand;
}

std::string_view action_name(ActionKind kind) { return entry(kind).name; }

std::optional<ActionKind> action_kind_named(std::string_view name) {
  for (const Entry& e : kCatalogue) {
    // The match is exact and case-sensitive on the full name, so "lumivore::quit" or "Quit" finds
    // nothing.
    if (e.name == name) return e.kind;
  }
  return std::nullopt;
}

std::optional<std::string_view> action_documentation(ActionKind kind) {
  const std::string_view text = entry(kind).documentation;
  // An empty text in the catalogue means the kind has no documentation.
  if (text.empty()) return std::nullopt;
  return text;
}

lumivore_core::Result<Action> build_action(ActionKind kind, const nlohmann::json& /*value*/) {
  // The message names the action, as in "lumivore::ReportCommand cannot be built from JSON". A
  // unit kind ignores the value whatever its JSON type.
  if (carries_data(kind)) return lumivore_core::fail(std::string(action_name(kind)) + " cannot be built from JSON");
  return Action::unit(kind);
}

lumivore_core::Result<Action> build_action(std::string_view name, const nlohmann::json& value) {
  const std::optional<ActionKind> kind = action_kind_named(name);
  // The failure reads "no action named " followed by the name as given.
  if (!kind) return lumivore_core::fail("no action named " + std::string(name));
  return build_action(*kind, value);
}

std::span<const ActionKind> all_action_kinds() { return kAllKinds; }

}  // namespace lumivore::commands
