/*
 * Checks that a Root made without a parent reports the same version string as the version
 * constant.
 */
#include "shell/root.h"

#include <gtest/gtest.h>

#include "version/version.h"

namespace lumivore::shell {
namespace {

TEST(Root, ServesTheProjectVersion) {
  Root root(nullptr);
  EXPECT_EQ(root.version().toStdString(), "0.2.1");
  EXPECT_STREQ(version::kVersion, "0.2.1");
}

}  // namespace
}  // namespace lumivore::shell
