#include "base/env.h"

#include <gtest/gtest.h>

#include "testing/temp_env.h"

namespace lumivore_core {
namespace {

// A folder variable set to "" must not mean the working directory, while a
// switch or a setting counts by its presence alone.
TEST(EnvTest, EmptyIsUnsetForValuesButPresentForSwitches) {
  testing::ScopedEnv scoped;
  struct Case {
    const char* value;  // nullptr: unset
    std::optional<std::string> str;
    std::optional<std::string> present;
  };
  for (const Case& c : {Case{nullptr, std::nullopt, std::nullopt}, Case{"", std::nullopt, std::string()},
                        Case{"x", "x", "x"}}) {
    c.value ? (void)scoped.set("LUMIVORE_ENV_TEST", c.value) : (void)scoped.unset("LUMIVORE_ENV_TEST");
    EXPECT_EQ(getenv_str("LUMIVORE_ENV_TEST"), c.str) << (c.value ? c.value : "unset");
    EXPECT_EQ(getenv_present("LUMIVORE_ENV_TEST"), c.present) << (c.value ? c.value : "unset");
    EXPECT_EQ(env_path("ENV_TEST"), c.str) << (c.value ? c.value : "unset");
    EXPECT_EQ(env("ENV_TEST"), c.present) << (c.value ? c.value : "unset");
  }
}

}  // namespace
}  // namespace lumivore_core
