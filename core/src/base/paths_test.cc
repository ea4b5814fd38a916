#include "base/paths.h"

#include <gtest/gtest.h>

#include "base/env.h"
#include "testing/temp_env.h"

namespace lumivore_core {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

class PathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* v : {"LUMIVORE_HOME", "QW_HOME", "HOME", "USERPROFILE", "LUMIVORE_DATA_DIR", "QW_DATA_DIR"})
      env_.unset(v);
  }
  ScopedEnv env_;
};

TEST_F(PathsTest, EnvPrefersNewPrefixAndKeepsEmptyValues) {
  env_.set("LUMIVORE_X", "a").set("QW_X", "b");
  EXPECT_EQ(env("X"), "a");
  env_.unset("LUMIVORE_X");
  EXPECT_EQ(env("X"), "b");
  env_.set("LUMIVORE_X", "");
  EXPECT_EQ(env("X"), "");
  env_.unset("LUMIVORE_X").unset("QW_X");
  EXPECT_EQ(env("X"), std::nullopt);
}

TEST_F(PathsTest, HomeLookupOrder) {
  env_.set("QW_HOME", "/x").set("HOME", "/y");
  EXPECT_EQ(paths::home(), "/x");
  env_.set("LUMIVORE_HOME", "");
  EXPECT_EQ(paths::home(), "");
  env_.unset("LUMIVORE_HOME").unset("QW_HOME").unset("HOME").set("USERPROFILE", "/z");
  EXPECT_EQ(paths::home(), "/z");
}

TEST_F(PathsTest, HomeWithNoVariableUsesPasswdEntry) {
  const std::filesystem::path h = paths::home();
  EXPECT_FALSE(h.empty());
  EXPECT_TRUE(h.is_absolute());
}

TEST_F(PathsTest, DataDirFromEnvIsNotCreated) {
  TempDir tmp;
  env_.set("LUMIVORE_HOME", tmp.path().string());
  const auto legacy = tmp / "Library/Application Support/Quillwork";
  std::filesystem::create_directories(legacy);
  env_.set("LUMIVORE_DATA_DIR", (tmp / "nowhere").string());
  EXPECT_EQ(paths::data_dir(), tmp / "nowhere");
  EXPECT_FALSE(std::filesystem::exists(tmp / "nowhere"));
  EXPECT_TRUE(std::filesystem::exists(legacy));
}

TEST_F(PathsTest, LegacyDirectoryMovesOnce) {
  TempDir tmp;
  env_.set("LUMIVORE_HOME", tmp.path().string());
  const auto base = tmp / "Library/Application Support";
  testing::write_file(base / "Quillwork/index.db", "x");
  EXPECT_EQ(paths::data_dir(), base / "Lumivore");
  EXPECT_TRUE(std::filesystem::exists(base / "Lumivore/index.db"));
  EXPECT_FALSE(std::filesystem::exists(base / "Quillwork"));
  EXPECT_EQ(paths::data_dir(), base / "Lumivore");
  EXPECT_TRUE(std::filesystem::exists(base / "Lumivore/index.db"));
}

TEST_F(PathsTest, BothDirectoriesPresentMovesNothing) {
  TempDir tmp;
  env_.set("LUMIVORE_HOME", tmp.path().string());
  const auto base = tmp / "Library/Application Support";
  testing::write_file(base / "Quillwork/old", "x");
  testing::write_file(base / "Lumivore/new", "y");
  EXPECT_EQ(paths::data_dir(), base / "Lumivore");
  EXPECT_TRUE(std::filesystem::exists(base / "Quillwork/old"));
  EXPECT_FALSE(std::filesystem::exists(base / "Lumivore/old"));
}

}  // namespace
}  // namespace lumivore_core
