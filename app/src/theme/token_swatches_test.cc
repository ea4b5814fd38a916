/*
 * Installs a theme over a fake light desktop and steps the model through its four groups, checking
 * row counts and the first row's name and colour. It then switches the fake to dark and expects
 * exactly one reset carrying the dark colours. QAbstractItemModelTester in fatal mode checks the
 * model's consistency throughout.
 */
#include "theme/token_swatches.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QSignalSpy>

#include "testing/temp_env.h"
#include "theme/fake_desktop_settings.h"
#include "theme/theme.h"

namespace lumivore::theme {
namespace {

TEST(TokenSwatches, GroupsFollowThePalette) {
  lumivore_core::testing::ScopedEnv env;
  for (const char* name : {"LUMIVORE_APPEARANCE", "LUMIVORE_ACCENT", "LUMIVORE_CONTRAST", "LUMIVORE_REDUCE_MOTION"})
    env.unset(name);
  auto desktop = std::make_unique<FakeDesktopSettings>();
  desktop->answer = DesktopAppearance{false, std::nullopt, false, false};
  FakeDesktopSettings* fake = desktop.get();
  // Installed first, because the model's constructor reads Theme::instance() and connects to it.
  Theme::install(std::move(desktop));

  TokenSwatches swatches;
  QAbstractItemModelTester tester(&swatches, QAbstractItemModelTester::FailureReportingMode::Fatal);
  const auto name = [&](int row) { return swatches.data(swatches.index(row), TokenSwatches::NameRole).toString(); };
  const auto color = [&](int row) {
    return swatches.data(swatches.index(row), TokenSwatches::ColorRole).value<QColor>().name(QColor::HexArgb);
  };
  const struct {
    TokenSwatches::Group group;
    int rows;
    const char* first;
    const char* first_color;
  } groups[] = {
      {TokenSwatches::Group::Colors, 53, "bg_canvas", "#ffffffff"},
      {TokenSwatches::Group::Agents, 12, "Claude Code", "#ffd97757"},
      {TokenSwatches::Group::ContextParts, 7, "base", "#ffa1a3a8"},
      {TokenSwatches::Group::TokenParts, 4, "input", "#ff1f5fb0"},
  };
  for (const auto& g : groups) {
    swatches.set_group(g.group);
    EXPECT_EQ(swatches.rowCount(), g.rows);
    EXPECT_EQ(name(0), g.first);
    EXPECT_EQ(color(0), g.first_color);
  }

  // Back to Colors, where row 52, the last of the 53 tokens, must be axis.
  swatches.set_group(TokenSwatches::Group::Colors);
  QSignalSpy reset(&swatches, &QAbstractItemModel::modelReset);
  // The change is applied from the event loop, hence processEvents before counting resets.
  fake->change(DesktopAppearance{true, std::nullopt, false, false});
  QCoreApplication::processEvents();
  EXPECT_EQ(reset.count(), 1);
  EXPECT_EQ(color(0), "#ff17181a");
  EXPECT_EQ(name(52), "axis");
  // Leave a theme that asks no desktop for the tests that follow.
  Theme::install(std::make_unique<NoDesktopSettings>());
}

}  // namespace
}  // namespace lumivore::theme
