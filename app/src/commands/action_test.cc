/*
 * Checks the action catalogue. Its 40 names must be distinct, carry the prefix and round-trip
 * through lookup; unit kinds must build from any JSON and data kinds never, with exact error
 * texts; equality must look at the kind and every data field; and exactly eight kinds must have
 * documentation.
 */
#include "commands/action.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>

namespace lumivore::commands {
namespace {

TEST(ActionCatalogue, FortyNamesUniqueAndFound) {
  std::set<std::string_view> names;
  int with_data = 0;
  for (ActionKind kind : all_action_kinds()) {
    const std::string_view name = action_name(kind);
    // Each name must look up to its own kind; with a duplicate name the scan would return the
    // earlier kind and fail here.
    EXPECT_TRUE(name.starts_with("lumivore::")) << name;
    EXPECT_EQ(action_kind_named(name), kind) << name;
    names.insert(name);
    with_data += carries_data(kind) ? 1 : 0;
  }
  // Forty distinct names means no two rows share one; three kinds carry data.
  EXPECT_EQ(names.size(), 40u);
  EXPECT_EQ(with_data, 3);
  EXPECT_EQ(action_name(ActionKind::ToggleHideSession), "lumivore::ToggleHideSession");
  // Lookup is case-sensitive and needs the full prefix.
  EXPECT_FALSE(action_kind_named("lumivore::quit"));
  EXPECT_FALSE(action_kind_named("Quit"));
}

TEST(ActionCatalogue, UnitActionsBuildFromAnyJson) {
  // Null, object, number, string and array values: build_action ignores the value for every
  // data-less kind.
  const std::vector<nlohmann::json> values{nullptr, nlohmann::json::object(), 5, "text",
                                           nlohmann::json::array({1, 2})};
  for (ActionKind kind : all_action_kinds()) {
    if (carries_data(kind)) continue;
    for (const nlohmann::json& value : values) {
      const auto built = build_action(kind, value);
      ASSERT_TRUE(built) << action_name(kind) << " from " << value.dump();
      // A built unit action equals Action::unit of the same kind, so it holds no data.
      EXPECT_EQ(*built, Action::unit(kind));
    }
  }
  const auto by_name = build_action("lumivore::Quit", nullptr);
  ASSERT_TRUE(by_name);
  EXPECT_EQ(by_name->kind(), ActionKind::Quit);
}

TEST(ActionCatalogue, DataActionsNeverBuildFromJson) {
  const std::vector<std::pair<std::string_view, std::string>> cases{
      {"lumivore::ReportCommand", "lumivore::ReportCommand cannot be built from JSON"},
      {"lumivore::OpenSessionKey", "lumivore::OpenSessionKey cannot be built from JSON"},
      {"lumivore::SessionCommand", "lumivore::SessionCommand cannot be built from JSON"},
  };
  for (const auto& [name, text] : cases) {
    for (const nlohmann::json& value : {nlohmann::json(nullptr), nlohmann::json::object(),
                                        nlohmann::json{{"key", "a"}, {"command", 0}}}) {
      const auto built = build_action(name, value);
      ASSERT_FALSE(built) << name;
      EXPECT_EQ(built.error().to_string(), text);
    }
  }
  // An unknown name fails before any kind is considered.
  EXPECT_FALSE(build_action("lumivore::Nothing", nullptr));
}

TEST(ActionCatalogue, EqualityComparesTypeAndEveryField) {
  const Action star = Action::session({"k1", SessionCommandKind::Star});
  EXPECT_EQ(star, Action::session({"k1", SessionCommandKind::Star}));
  // The same kind with a different command or key compares unequal, because equality compares the
  // variant's contents.
  EXPECT_NE(star, Action::session({"k1", SessionCommandKind::Hide}));
  EXPECT_NE(star, Action::session({"k2", SessionCommandKind::Star}));
  const Action generate = Action::report({ReportKind::Day, 19000, false});
  EXPECT_NE(generate, Action::report({ReportKind::Day, 19000, true}));
  EXPECT_NE(generate, Action::report({ReportKind::Week, 19000, false}));
  EXPECT_EQ(generate, Action::report({ReportKind::Day, 19000, false}));
  EXPECT_NE(Action::open_session("k1"), Action::open_session("k2"));
  // Unit actions differ only by kind.
  EXPECT_NE(Action::unit(ActionKind::Quit), Action::unit(ActionKind::HideApp));
  EXPECT_EQ(Action::unit(ActionKind::Quit), Action::unit(ActionKind::Quit));
}

TEST(ActionCatalogue, EightDocumentationTexts) {
  const std::vector<std::pair<ActionKind, std::string_view>> expected{
      {ActionKind::CancelDialog, "esc in a dialog: 取消."},
      {ActionKind::SelectPrev, "↑ in a list: the item above."},
      {ActionKind::SelectNext, "↓ in a list: the item below."},
      {ActionKind::Confirm, "⏎ in a list: open the selected item."},
      {ActionKind::FocusNextPane, "⇥ / ⇧⇥: the next / previous column takes the keyboard."},
      {ActionKind::ReportCommand, "生成 / 重新生成 (`copy: false`) or 复制 (`copy: true`) a report."},
      {ActionKind::OpenSessionKey, "Open this session (a subagent picked from the \"+N\" menu)."},
      {ActionKind::SessionCommand,
       "A right-click menu's choice, for the session it was opened on (which\nneed not be the open one yet)."},
  };
  int documented = 0;
  // Counts every kind, so a documentation text added to any other row would make this 9.
  for (ActionKind kind : all_action_kinds()) documented += action_documentation(kind) ? 1 : 0;
  EXPECT_EQ(documented, 8);
  for (const auto& [kind, text] : expected) EXPECT_EQ(action_documentation(kind), text) << action_name(kind);
}

}  // namespace
}  // namespace lumivore::commands
