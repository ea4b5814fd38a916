/*
 * Checks that any set, valid UTF-8 search value, even an empty one, opens the sessions page and
 * keeps the search untrimmed. Fold flags count only real JSON booleans.
 */
#include "workbench/start_state.h"

#include <gtest/gtest.h>

namespace lumivore::workbench {
namespace {

using lumivore_core::json::Json;
using shell::WorkbenchPage;

TEST(StartState, SearchVariableOpensTheSessionsPage) {
  const std::pair<const char*, WorkbenchPage> cases[] = {
      {"ab", WorkbenchPage::Sessions},
      {"a", WorkbenchPage::Sessions},
      {"", WorkbenchPage::Sessions},       // set, even empty
      {nullptr, WorkbenchPage::Dashboard},
      {"\xff\xfe", WorkbenchPage::Dashboard},  // not UTF-8: as if unset
  };
  for (const auto& [value, page] : cases) {
    const StartState state = start_state(value, Json::object());
    EXPECT_EQ(state.page, page) << (value ? value : "unset");
    // A search is present exactly when the page switched, so the two never disagree.
    EXPECT_EQ(state.search.has_value(), page == WorkbenchPage::Sessions);
  }
  EXPECT_EQ(start_state("  ab ", Json::object()).search, "  ab ");  // not trimmed
}

TEST(StartState, FoldsOnlyFromBooleans) {
  const std::pair<Json, bool> cases[] = {
      {Json::parse(R"({"sidebar.fold.sessions": true})"), true},
      {Json::parse(R"({"sidebar.fold.sessions": "yes"})"), false},
      {Json::parse(R"({"sidebar.fold.sessions": 1})"), false},
      {Json::object(), false},
      {Json::parse("[]"), false},
  };
  for (const auto& [ui, folded] : cases) {
    const StartState state = start_state(nullptr, ui);
    // Only a literal true folds; a string, a number, a missing key or a top-level array all read
    // as unfolded.
    EXPECT_EQ(state.sessions_folded, folded) << ui.dump();
    EXPECT_FALSE(state.projects_folded);
  }
}

}  // namespace
}  // namespace lumivore::workbench
