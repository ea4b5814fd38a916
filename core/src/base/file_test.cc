/*
 * Checks that read_text returns a file's exact bytes, an empty string for an empty file, and none
 * for a missing one.
 */
#include "base/file.h"

#include <gtest/gtest.h>

#include "testing/temp_env.h"

namespace lumivore_core::file {
namespace {

TEST(ReadTextTest, WholeFileBytesOrNone) {
  testing::TempDir dir;
  // The length 9 is given so that the embedded NUL is kept.
  const std::string bytes("a\0b\r\nlast", 9);
  testing::write_file(dir / "f", bytes);
  EXPECT_EQ(read_text(dir / "f"), bytes);
  testing::write_file(dir / "empty", "");
  EXPECT_EQ(read_text(dir / "empty"), "");
  EXPECT_EQ(read_text(dir / "missing"), std::nullopt);
}

}  // namespace
}  // namespace lumivore_core::file
