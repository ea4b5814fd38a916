/*
 * Tests the environment lookups and directory choice of base/paths: how the LUMIVORE_ and QW_
 * prefixed variables rank, where home is looked up, and which data directory is picked and whether
 * anything is created or moved on the way. The fixture unsets every variable the code under test
 * reads, so each test sees only what it sets itself. Tests that touch the disk point LUMIVORE_HOME
 * at a fresh TempDir, so the directories inspected lie below it.
 */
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
  // Unsetting these makes each test start from the lookups' fallbacks, whatever the machine
  // running it has set.
  void SetUp() override {
    for (const char* v :
         {"LUMIVORE_HOME", "QW_HOME", "HOME", "USERPROFILE", "LUMIVORE_DATA_DIR", "QW_DATA_DIR", "XDG_DATA_HOME"})
      env_.unset(v);
  }
  ScopedEnv env_;
};

// The new prefix wins, the empty text included; for a folder or file an
// empty variable counts as unset, so it never stands for the working
// directory.
TEST_F(PathsTest, EnvPrefersNewPrefixAndFoldersSkipEmptyValues) {
  // Each row gives the two prefixed variables and what env and env_path must return for the bare
  // name X.
  struct Case {
    const char* lumivore;  // nullptr: unset
    const char* qw;
    std::optional<std::string> env;
    std::optional<std::string> env_path;
  };
  // For example, the row {"", "b", "", "b"} sets LUMIVORE_X empty: env gives "" because the new
  // prefix wins even when empty, while env_path passes over it and takes QW_X's "b".
  const Case cases[] = {
      {"a", "b", "a", "a"},
      {nullptr, "b", "b", "b"},
      {"", "b", "", "b"},
      {"", "", "", std::nullopt},
      {nullptr, "", "", std::nullopt},
      {nullptr, nullptr, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    // Failures are labelled with the row's two values, with "unset" standing for nullptr.
    SCOPED_TRACE(std::string(c.lumivore ? c.lumivore : "unset") + " / " + (c.qw ? c.qw : "unset"));
    // Both arms are cast to void so the conditional expression type-checks whatever set and unset
    // return.
    c.lumivore ? (void)env_.set("LUMIVORE_X", c.lumivore) : (void)env_.unset("LUMIVORE_X");
    c.qw ? (void)env_.set("QW_X", c.qw) : (void)env_.unset("QW_X");
    EXPECT_EQ(env("X"), c.env);
    EXPECT_EQ(env_path("X"), c.env_path);
  }
}

// QW_HOME beats HOME, an emptied variable falls through to the next, and USERPROFILE comes after
// HOME.
TEST_F(PathsTest, HomeLookupOrder) {
  env_.set("QW_HOME", "/x").set("HOME", "/y");
  EXPECT_EQ(paths::home(), "/x");
  // Unlike env(), an empty LUMIVORE_HOME does not win here; the lookup goes on to QW_HOME.
  env_.set("LUMIVORE_HOME", "");
  EXPECT_EQ(paths::home(), "/x");
  env_.set("QW_HOME", "");
  EXPECT_EQ(paths::home(), "/y");
  env_.set("HOME", "").set("USERPROFILE", "/z");
  EXPECT_EQ(paths::home(), "/z");
  env_.set("USERPROFILE", "");
  // With every variable empty the answer comes from elsewhere; the test only demands an absolute
  // path.
  EXPECT_TRUE(paths::home().is_absolute());
}

// Which directory holds the data, for each state of the environment and of
// the two places.
TEST_F(PathsTest, DataDirChoice) {
  struct Case {
    std::string name;
    std::vector<std::pair<std::string, std::string>> env;  // values may name "{tmp}"
    std::vector<std::string> existing;                       // directories below {tmp}
    std::string expected;                                    // below {tmp}
    std::string reason_part;
  };
  // The last two rows differ only in whether h/.local/share/Lumivore exists: alone, the Library
  // folder is kept; with both present, the .local/share one is chosen.
  const Case cases[] = {
      {"default", {}, {}, "h/.local/share/Lumivore", "the default, ~/.local/share/Lumivore"},
      {"xdg", {{"XDG_DATA_HOME", "{tmp}/xdg"}}, {}, "xdg/Lumivore", "$XDG_DATA_HOME/Lumivore"},
      {"relative xdg ignored", {{"XDG_DATA_HOME", "rel"}}, {}, "h/.local/share/Lumivore", "default"},
      {"empty xdg ignored", {{"XDG_DATA_HOME", ""}}, {}, "h/.local/share/Lumivore", "default"},
      {"explicit wins", {{"LUMIVORE_DATA_DIR", "{tmp}/mine"}}, {"h/.local/share/Lumivore"}, "mine",
       "$LUMIVORE_DATA_DIR"},
      {"legacy prefix", {{"QW_DATA_DIR", "{tmp}/old"}}, {}, "old", "$QW_DATA_DIR"},
      {"empty explicit ignored", {{"LUMIVORE_DATA_DIR", ""}, {"QW_DATA_DIR", ""}}, {}, "h/.local/share/Lumivore",
       "default"},
      {"earlier kept", {}, {"h/Library/Application Support/Lumivore"}, "h/Library/Application Support/Lumivore",
       "earlier"},
      {"both: the new one", {}, {"h/Library/Application Support/Lumivore", "h/.local/share/Lumivore"},
       "h/.local/share/Lumivore", "default"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh TempDir and ScopedEnv per row, so directories and variables from one row cannot
    // steer the next.
    TempDir tmp;
    ScopedEnv env;
    // Home is <tmp>/h, so the expected paths that start with "h/" resolve below the temporary
    // directory.
    env.set("LUMIVORE_HOME", (tmp / "h").string());
    for (const auto& [name, value] : c.env) {
      std::string v = value;
      // substr(5) drops the five characters of "{tmp}": "{tmp}/xdg" becomes "<tmp>/xdg".
      if (v.starts_with("{tmp}")) v = tmp.path().string() + v.substr(5);
      env.set(name, v);
    }
    for (const std::string& d : c.existing) std::filesystem::create_directories(tmp / d);
    const paths::DataDir got = paths::locate_data_dir();
    EXPECT_EQ(got.path, tmp / c.expected);
    // Only part of the reason text is matched, so its wording can change around the named source.
    EXPECT_NE(got.reason.find(c.reason_part), std::string::npos) << got.reason;
    EXPECT_EQ(paths::data_dir(), got.path);
    // Locating must not create anything: the chosen directory may exist only when the row made it
    // beforehand.
    EXPECT_FALSE(std::filesystem::exists(got.path) && c.existing.empty()) << "created";
  }
}

// The fixture has cleared HOME, USERPROFILE and both home variables, yet home must still be a
// non-empty absolute path.
TEST_F(PathsTest, HomeWithNoVariableUsesPasswdEntry) {
  const std::filesystem::path h = paths::home();
  EXPECT_FALSE(h.empty());
  EXPECT_TRUE(h.is_absolute());
}

// A directory named by the environment is returned as is, not created, and the legacy Quillwork
// folder is not moved into it.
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

// A lone Quillwork folder is renamed to Lumivore with its contents; the second call finds Lumivore
// and moves nothing more.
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

// With both folders present Lumivore is used and the old folder stays whole: none of its files are
// merged in.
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
