// The application's commands as values. Key bindings, the menu bar and popup
// menus only name an action; whoever handles it decides what it does.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "base/error.h"

namespace lumivore::commands {

// Every action type. The first 37 carry no data; the last three carry data
// and come only from the application's own menus.
enum class ActionKind : std::uint8_t {
  About,
  CheckForUpdates,
  OpenSettings,
  HideApp,
  HideOthers,
  Quit,
  OpenMainWindow,
  ShowDashboard,
  ShowJournal,
  ShowAsk,
  ShowSessions,
  ExportMarkdown,
  ExportHtml,
  RevealInFinder,
  Find,
  ClearSearch,
  ShowTranscript,
  ShowContext,
  ToggleMineOnly,
  ToggleSystemMessages,
  ToggleShowHidden,
  ToggleStar,
  EditNote,
  CopyResume,
  AiReview,
  ToggleHideSession,
  PrevDay,
  NextDay,
  Minimize,
  Zoom,
  CloseWindow,
  FocusNextPane,
  FocusPrevPane,
  SelectPrev,
  SelectNext,
  Confirm,
  CancelDialog,
  ReportCommand,
  OpenSessionKey,
  SessionCommand,
};

inline constexpr int kActionKindCount = 40;

enum class ReportKind : std::int32_t { Day = 0, Week = 1 };

// A day or week report card's menu choice: generate (again) or copy.
struct ReportCommand {
  ReportKind kind = ReportKind::Day;
  // The journal's day number of the report's day (days since 1970-01-01).
  std::int32_t date = 0;
  bool copy = false;
  friend bool operator==(const ReportCommand&, const ReportCommand&) = default;
};

// Opens this session (a sub-agent picked from the "+N" menu).
struct OpenSessionKey {
  std::string key;
  friend bool operator==(const OpenSessionKey&, const OpenSessionKey&) = default;
};

enum class SessionCommandKind : std::uint8_t {
  Star = 0,
  Note = 1,
  CopyResume = 2,
  AiReview = 3,
  ExportMarkdown = 4,
  ExportHtml = 5,
  Reveal = 6,
  Hide = 7,
};

// A session row menu's choice, for the session the menu was opened on.
struct SessionCommand {
  std::string key;
  SessionCommandKind command = SessionCommandKind::Star;
  friend bool operator==(const SessionCommand&, const SessionCommand&) = default;
};

// One action value: a kind, and the data of the three kinds that carry some.
class Action {
 public:
  using Data = std::variant<std::monostate, ReportCommand, OpenSessionKey, SessionCommand>;

  // A data-less action; `kind` must be one of the first 37.
  static Action unit(ActionKind kind);
  static Action report(ReportCommand command) { return Action(ActionKind::ReportCommand, std::move(command)); }
  static Action open_session(std::string key) {
    return Action(ActionKind::OpenSessionKey, OpenSessionKey{std::move(key)});
  }
  static Action session(SessionCommand command) {
    return Action(ActionKind::SessionCommand, std::move(command));
  }

  ActionKind kind() const { return kind_; }
  const Data& data() const { return data_; }
  template <class T>
  const T* as() const {
    return std::get_if<T>(&data_);
  }

  friend bool operator==(const Action&, const Action&) = default;

 private:
  Action(ActionKind kind, Data data) : kind_(kind), data_(std::move(data)) {}

  ActionKind kind_;
  Data data_;
};

bool carries_data(ActionKind kind);

// The registered full name, "lumivore::Quit".
std::string_view action_name(ActionKind kind);
std::optional<ActionKind> action_kind_named(std::string_view name);

// The registry's documentation text, for the eight actions that have one.
std::optional<std::string_view> action_documentation(ActionKind kind);

// The registry's build function: a data-less action ignores the value; the
// three data actions cannot be built from JSON.
lumivore_core::Result<Action> build_action(ActionKind kind, const nlohmann::json& value);

// Builds by full name; an unknown name fails too.
lumivore_core::Result<Action> build_action(std::string_view name, const nlohmann::json& value);

// All kinds in declaration order.
std::span<const ActionKind> all_action_kinds();

}  // namespace lumivore::commands
