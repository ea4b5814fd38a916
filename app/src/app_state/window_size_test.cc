/*
 * Checks window_size_from over well-formed, clamped, malformed and non-finite values, and that
 * window_size_from_environment reads LUMIVORE_WINDOW.
 */
#include "app_state/window_size.h"

#include <gtest/gtest.h>

#include "testing/temp_env.h"

namespace lumivore::app_state {
namespace {

TEST(WindowSize, FromTheVariable) {
  struct Case {
    std::optional<std::string_view> value;
    QSize expected;
  };
  // Some cases: "800x500" clamps up to 960 x 600, and a NaN side becomes that side's minimum. An
  // infinite side, or a height like "1000x2", sends the whole value back to 1280 x 820. 1200.6
  // rounds to 1201.
  const std::vector<Case> cases{
      {std::nullopt, {1280, 820}},
      {"1600x1000", {1600, 1000}},
      {" 1600 x 1000 ", {1600, 1000}},
      {"800x500", {960, 600}},
      {"1600X1000", {1280, 820}},
      {"1600", {1280, 820}},
      {"1600x", {1280, 820}},
      {"wide", {1280, 820}},
      {"1600x1000x2", {1280, 820}},
      {"NaNx700", {960, 700}},
      {"1000xnan", {1000, 600}},
      {"infx700", {1280, 820}},
      {"1000x-inf", {1280, 820}},
      {"1200.6x700.2", {1201, 700}},
      {"", {1280, 820}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(window_size_from(c.value), c.expected) << (c.value ? std::string(*c.value) : "unset");
  }
}

TEST(WindowSize, ReadsLumivoreWindow) {
  {
    lumivore_core::testing::ScopedEnv env;
    env.set("LUMIVORE_WINDOW", "1500x900");
    EXPECT_EQ(window_size_from_environment(), QSize(1500, 900));
  }
  lumivore_core::testing::ScopedEnv env;
  env.unset("LUMIVORE_WINDOW");
  EXPECT_EQ(window_size_from_environment(), QSize(1280, 820));
}

}  // namespace
}  // namespace lumivore::app_state
