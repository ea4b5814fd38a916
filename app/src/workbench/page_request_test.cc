/*
 * Table test of page_for_request over every named request, plus one value that no request name
 * stands for.
 */
#include "workbench/page_request.h"

#include <gtest/gtest.h>

namespace lumivore::workbench {
namespace {

using app_state::PendingPage;
using shell::WorkbenchPage;

TEST(PageRequest, TranslatesThePendingNumbers) {
  // The value cast from 7 has no enumerator, yet it must land on the settings page just like
  // PendingPage::Settings.
  const std::pair<PendingPage, std::optional<PageChoice>> cases[] = {
      {PendingPage::Dashboard, PageChoice{WorkbenchPage::Dashboard, false}},
      {PendingPage::Journal, PageChoice{WorkbenchPage::Journal, false}},
      {PendingPage::Ask, PageChoice{WorkbenchPage::Ask, false}},
      {PendingPage::Sessions, PageChoice{WorkbenchPage::Sessions, true}},
      {PendingPage::Settings, PageChoice{WorkbenchPage::Settings, false}},
      {static_cast<PendingPage>(7), PageChoice{WorkbenchPage::Settings, false}},
      {PendingPage::None, std::nullopt},
  };
  for (const auto& [pending, expected] : cases) {
    // The raw number is streamed so that a failure names its case.
    EXPECT_EQ(page_for_request(pending), expected) << static_cast<int>(pending);
  }
}

}  // namespace
}  // namespace lumivore::workbench
