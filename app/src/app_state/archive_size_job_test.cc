/*
 * Checks that a missing archive, an absent file and a non-database file each give none, with
 * nothing written to stderr.
 */
#include "app_state/archive_size_job.h"

#include <gtest/gtest.h>

#include "testing/temp_env.h"

namespace lumivore::app_state {
namespace {

using lumivore_core::testing::TempDir;

TEST(ArchiveSizeJob, NoArchiveGivesNoneAndPrintsNothing) {
  TempDir dir;
  lumivore_core::testing::ScopedEnv env;
  // Points the data directory into the temp dir and clears the DB overrides, so the default
  // archive path does not exist.
  env.set("LUMIVORE_DATA_DIR", (dir / "data").string()).unset("LUMIVORE_DB").unset("QW_DB").unset("QW_DATA_DIR");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(archive_size_job(), std::nullopt);
  EXPECT_EQ(measure_archive(dir / "missing.db"), std::nullopt);
  lumivore_core::testing::write_file(dir / "junk.db", "not a database");
  EXPECT_EQ(measure_archive(dir / "junk.db"), std::nullopt);
  // Empty stderr shows the failures were silent.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace lumivore::app_state
