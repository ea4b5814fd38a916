/*
 * Checks dir() with TMPDIR unset, empty, set, and set with a trailing slash.
 */
#include "ai_scratch.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include "testing/temp_env.h"

namespace lumivore_core::ai_scratch {
namespace {

TEST(AiScratchTest, DirectoryIsPerUserBelowTmpdirOrTmp) {
  const std::string name = "lumivore-ai-" + std::to_string(::getuid());
  struct Case {
    std::optional<std::string> tmpdir;
    std::string expected;
  };
  const Case cases[] = {
      {std::nullopt, "/tmp/" + name},
      {"", "/tmp/" + name},
      {"/var/tmp/me", "/var/tmp/me/" + name},
      {"/var/tmp/me/", "/var/tmp/me/" + name},
  };
  // ScopedEnv undoes each case's change when it leaves scope; the trailing-slash case shows path's
  // operator/ adds no second slash.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tmpdir.value_or("(unset)"));
    testing::ScopedEnv env;
    if (c.tmpdir) {
      env.set("TMPDIR", *c.tmpdir);
    } else {
      env.unset("TMPDIR");
    }
    EXPECT_EQ(dir().string(), c.expected);
  }
}

}  // namespace
}  // namespace lumivore_core::ai_scratch
