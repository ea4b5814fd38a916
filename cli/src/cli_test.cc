#include "cli.h"

#include <gtest/gtest.h>

namespace lumivore_cli {
namespace {

TEST(ArgsTest, FlagsAndOptionValues) {
  const Args args = {"sessions", "--limit", "--all", "--json", "--limit", "9"};
  EXPECT_TRUE(has_flag(args, "--json"));
  EXPECT_TRUE(has_flag(args, "sessions"));
  EXPECT_FALSE(has_flag(args, "--JSON"));
  EXPECT_EQ(option_value(args, "--limit"), "--all");
  EXPECT_EQ(option_value({"sessions", "--limit"}, "--limit"), std::nullopt);
  EXPECT_EQ(option_value(args, "--days"), std::nullopt);
}

TEST(RenderErrorTest, CausedByBlock) {
  EXPECT_EQ(render_error(lumivore_core::Error("no such session")), "Error: no such session");
  lumivore_core::Error one("disk I/O error");
  one.context("open index");
  EXPECT_EQ(render_error(one), "Error: open index\n\nCaused by:\n    disk I/O error");
  lumivore_core::Error two("locked");
  two.context("migration step 2").context("open index");
  EXPECT_EQ(render_error(two), "Error: open index\n\nCaused by:\n    0: migration step 2\n    1: locked");
}

}  // namespace
}  // namespace lumivore_cli
