/*
 * Tests the scratch directory's path and its creation. The path is checked with TMPDIR unset,
 * empty, plain and with a trailing slash, and ensure() is run against a fresh path, a loosened
 * directory, a link and a file. Each test sets TMPDIR through a ScopedEnv, so dir() and ensure()
 * look below a test folder.
 */
#include "base/ai_scratch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "testing/temp_env.h"

namespace lumivore_core::ai_scratch {
namespace {

TEST(AiScratchTest, DirectoryIsPerUserBelowTmpdirOrTmp) {
  // Every expected path ends in this per-user name; the cases differ only in the folder above it.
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

namespace lumivore_core::ai_scratch {
namespace {

namespace fs = std::filesystem;

// The permission bits of p itself, read with lstat so that a link is not followed; 0 when the path
// cannot be read.
mode_t mode_of(const fs::path& p) {
  struct stat st{};
  return ::lstat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

TEST(AiScratchTest, EnsureCreatesAPrivateDirectory) {
  testing::TempDir tmp;
  testing::ScopedEnv env;
  // Two missing levels below the test folder, so ensure() has to create the parents as well.
  env.set("TMPDIR", (tmp / "not" / "yet").string());
  Result<fs::path> made = ensure();
  ASSERT_TRUE(made) << made.error().to_string();
  EXPECT_EQ(*made, dir());
  EXPECT_EQ(mode_of(*made), 0700u);

  // One of ours that others could enter is closed; its content stays.
  fs::permissions(*made, fs::perms(0755));
  testing::write_file(*made / "kept", "x");
  ASSERT_TRUE(ensure());
  EXPECT_EQ(mode_of(*made), 0700u);
  EXPECT_TRUE(fs::exists(*made / "kept"));
}

TEST(AiScratchTest, EnsureRefusesALinkOrAFile) {
  testing::TempDir tmp;
  testing::ScopedEnv env;
  env.set("TMPDIR", tmp.path().string());
  fs::create_directories(tmp / "elsewhere");
  fs::permissions(tmp / "elsewhere", fs::perms(0755));
  // The link sits exactly at dir() and points at a 0755 directory, so ensure() has to refuse it
  // rather than follow it.
  fs::create_directory_symlink(tmp / "elsewhere", dir());
  Result<fs::path> made = ensure();
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error().outermost(), dir().string());
  EXPECT_EQ(mode_of(tmp / "elsewhere"), 0755u);  // not touched
  EXPECT_TRUE(fs::is_symlink(dir()));

  // A plain file put at the same path has to be refused as well.
  fs::remove(dir());
  testing::write_file(dir(), "a file");
  EXPECT_FALSE(ensure());
}

}  // namespace
}  // namespace lumivore_core::ai_scratch
