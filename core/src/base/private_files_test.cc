/*
 * Checks that the databases, settings and lock file the program creates in a data directory are
 * readable and writable by the owner alone, even under a permissive umask, and that a directory
 * that already exists keeps its mode. The fixture sets umask 022 in its constructor and puts the
 * previous mask back in its destructor. mode_of reduces stat's mode to its permission bits and
 * gives 0 when stat fails.
 */
#include "base/private_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "analysis/store.h"
#include "archive/archive.h"
#include "index/writer.h"
#include "model/settings.h"
#include "scan/lock.h"
#include "testing/temp_env.h"

namespace lumivore_core::private_files {
namespace {

namespace fs = std::filesystem;

mode_t mode_of(const fs::path& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return 0;
  // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file type, so 0600
  // compares directly.
  return st.st_mode & 07777;
}

// umask 022 for the test's span: the usual one, which would let every user
// read what the index holds.
class PrivateFilesTest : public ::testing::Test {
 protected:
  // umask returns the mask it replaces, which is kept for the destructor.
  PrivateFilesTest() : old_mask_(::umask(022)) {}
  ~PrivateFilesTest() override { ::umask(old_mask_); }

  testing::TempDir tmp_;
  testing::ScopedEnv env_;

 private:
  mode_t old_mask_;
};

TEST_F(PrivateFilesTest, EveryFileOfAFreshDataDirectoryIsTheUsersAlone) {
  const fs::path data = tmp_ / "share" / "Lumivore";
  env_.set("LUMIVORE_DATA_DIR", data.string()).unset("QW_DATA_DIR");
  auto index = index::Writer::open(data / "index.db");
  ASSERT_TRUE(index) << index.error().to_string();
  ASSERT_TRUE(index->apply({}));
  auto archive = archive::Archive::open(data / "archive.db");
  ASSERT_TRUE(archive) << archive.error().to_string();
  auto store = analysis::AnalysisStore::open(data / "analyses.db");
  ASSERT_TRUE(store) << store.error().to_string();
  ASSERT_TRUE(settings::Settings().save_to(data));
  auto lock = scan::ScanLock::acquire(data / "index.db", nullptr);
  ASSERT_TRUE(lock) << lock.error().to_string();

  // share did not exist either: a missing parent is created 0700 too.
  EXPECT_EQ(mode_of(tmp_ / "share"), 0700u);
  EXPECT_EQ(mode_of(data), 0700u);
  int files = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(data)) {
    SCOPED_TRACE(entry.path().filename().string());
    EXPECT_EQ(mode_of(entry.path()), 0600u);
    ++files;
  }
  // The -wal file is made by SQLite, not by this code, so its mode shows the database's mode being
  // inherited.
  EXPECT_TRUE(fs::exists(data / "index.db-wal"));
  // Counting guards against the loop passing silently over an empty directory.
  EXPECT_GE(files, 6);
}

TEST_F(PrivateFilesTest, AnExistingDirectoryKeepsItsMode) {
  const fs::path owned = tmp_ / "owned";
  fs::create_directory(owned);
  ::chmod(owned.c_str(), 0755);
  auto index = index::Writer::open(owned / "index.db");
  ASSERT_TRUE(index) << index.error().to_string();
  EXPECT_EQ(mode_of(owned), 0755u);
  // A new file inside a directory left at 0755 is still 0600.
  EXPECT_EQ(mode_of(owned / "index.db"), 0600u);
}

}  // namespace
}  // namespace lumivore_core::private_files
