/*
 * Tests the autostart entry in a temporary folder with XDG_CONFIG_HOME and HOME overridden. It
 * covers Exec quoting, turning the entry on and off, the home fallback, an unwritable folder, and
 * reading the running executable.
 */
#include "tray/autostart.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "testing/temp_env.h"

namespace lumivore::autostart {
namespace {

using lumivore_core::testing::ScopedEnv;
using lumivore_core::testing::TempDir;

// Reads the whole file in binary mode, so the exact bytes, newlines included, are compared.
std::string read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Autostart, Quoting) {
  // The wanted strings are raw literals, so each backslash shown is one character of output; a
  // newline or tab comes out as a backslash and a letter.
  const std::pair<const char*, const char*> cases[] = {
      {"/usr/bin/lumivore", R"("/usr/bin/lumivore")"},
      {"/a b/c", R"("/a b/c")"},
      {"/a\"b", R"("/a\\"b")"},
      {"/a$b", R"("/a\\$b")"},
      {"/a%b", R"("/a%%b")"},
      {"/a\\b", R"("/a\\\\b")"},
      {"/a`b", R"("/a\\`b")"},
      {"/a\nb", R"("/a\nb")"},
      {"/a\tb", R"("/a\tb")"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(quote_exec(in), want) << in;
}

TEST(Autostart, OnAndOffUnderXdgConfigHome) {
  TempDir dir;
  ScopedEnv env;
  env.set("XDG_CONFIG_HOME", (dir / "config").string()).set("HOME", (dir / "home").string());
  const auto path = dir / "config/autostart/lumivore.desktop";
  EXPECT_EQ(entry_path(), path);
  EXPECT_FALSE(enabled());
  ASSERT_TRUE(set_enabled(true, "/opt/lumi vore"));  // the folder is created
  EXPECT_TRUE(enabled());
  const std::string want = "[Desktop Entry]\nType=Application\nName=Lumivore\nExec=\"/opt/lumi vore\" --tray-only\n";
  EXPECT_EQ(read(path), want);
  // Enabling again over an existing entry leaves identical content.
  ASSERT_TRUE(set_enabled(true, "/opt/lumi vore"));
  EXPECT_EQ(read(path), want);
  ASSERT_TRUE(set_enabled(false, ""));
  EXPECT_FALSE(enabled());
  // Disabling with no entry present still succeeds.
  EXPECT_TRUE(set_enabled(false, ""));
}

// With XDG_CONFIG_HOME unset, the entry goes under HOME's .config, whose folders are created on
// demand.
TEST(Autostart, UnderHomeWithoutXdgConfigHome) {
  TempDir dir;
  ScopedEnv env;
  env.unset("XDG_CONFIG_HOME").set("HOME", dir.path().string());
  EXPECT_EQ(entry_path(), dir / ".config/autostart/lumivore.desktop");
  ASSERT_TRUE(set_enabled(true, "/x"));
  EXPECT_TRUE(enabled());
}

TEST(Autostart, UnwritableFolderIsAnError) {
  TempDir dir;
  ScopedEnv env;
  // A plain file where the folder should be fails for every user.
  std::ofstream(dir / "autostart") << "x";
  env.set("XDG_CONFIG_HOME", dir.path().string());
  ::testing::internal::CaptureStderr();
  ::testing::internal::CaptureStdout();
  const auto r = set_enabled(true, "/x");
  // The error must only come back in the result; nothing may be printed.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  ASSERT_FALSE(r);
  // The message names the failing path, which contains the folder's name.
  EXPECT_NE(r.error().to_string().find("autostart"), std::string::npos);
}

TEST(Autostart, CurrentExecutable) {
  const auto exe = current_executable();
  ASSERT_TRUE(exe);
  EXPECT_FALSE(exe->empty());
}

}  // namespace
}  // namespace lumivore::autostart
