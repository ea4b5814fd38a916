/*
 * Tests the shell list order, the shell-by-shell search for a PATH, and the fallback to the
 * process PATH, using small shell scripts in a temporary directory and ScopedEnv to set or unset
 * variables for one test.
 */
#include "base/login_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "testing/script.h"
#include "testing/temp_env.h"

namespace lumivore_core {
namespace {

using namespace std::chrono_literals;
using testing::ScopedEnv;
using testing::TempDir;

// Shells that check they were asked the right way, then answer as a login
// shell would: start-up files set PATH, then the command runs.
constexpr std::string_view kAsked = R"([ "$1" = -lc ] && [ "$2" = 'printf %s "$PATH"' ] || exit 9
)";

TEST(LoginShellsTest, CandidatesInOrder) {
  ScopedEnv env;
  env.set("SHELL", "/opt/my/shell");
  std::vector<LoginShell> shells = login_shells();
  ASSERT_GE(shells.size(), 2u);
  EXPECT_EQ(shells.front().path, "/opt/my/shell");
  EXPECT_TRUE(shells.front().chosen_by_user);
  EXPECT_EQ(shells.back().path, "/bin/bash");
  for (std::size_t i = 1; i < shells.size(); ++i) EXPECT_FALSE(shells[i].chosen_by_user);

  // An empty SHELL names no shell.
  env.set("SHELL", "");
  shells = login_shells();
  EXPECT_NE(shells.front().path, "");
  EXPECT_FALSE(shells.front().chosen_by_user);

  // Invalid UTF-8 in SHELL and an unset SHELL both leave no user-chosen shell first, and /bin/bash
  // still comes last.
  for (const char* value : {"\xFF/bin/sh", static_cast<const char*>(nullptr)}) {
    if (value) {
      env.set("SHELL", value);
    } else {
      env.unset("SHELL");
    }
    shells = login_shells();
    EXPECT_FALSE(shells.front().chosen_by_user);
    EXPECT_EQ(shells.back().path, "/bin/bash");
  }
}

TEST(LoginShellsTest, AsksEachShellUntilOneAnswers) {
  TempDir tmp;
  const auto script = [&](std::string_view name, std::string_view body) {
    return testing::write_script(tmp / name, std::string(kAsked) + std::string(body)).string();
  };
  // Its greeting precedes the PATH on standard output and stays in the answer, because only
  // leading and trailing white space is trimmed.
  const std::string greeting = script("greeting", "echo 'Welcome back'\nPATH=/login/bin:/usr/bin\neval \"$2\"\n");
  const std::string plain = script("plain", "PATH=/plain/bin\neval \"$2\"\n");
  const std::string failing = script("failing", "PATH=/bad/bin\neval \"$2\"\nexit 1\n");
  // Prints only blanks and a line feed, which trim to nothing, so the next shell is asked.
  const std::string silent = script("silent", "printf '  \\n'\n");
  const std::string hanging = script("hanging", "sleep 30\n");
  // Output arrives, but death by SIGKILL is not a successful exit, so the text is dropped.
  const std::string killed = script("killed", "printf /x; kill -KILL $$\n");
  // Never written, so running it fails outright; with chosen_by_user set that ends the search.
  const std::string missing = (tmp / "missing").string();

  const struct {
    std::string_view name;
    std::vector<LoginShell> shells;
    std::optional<std::string> want;
  } cases[] = {
      {"greeting is kept", {{greeting, true}}, "Welcome back\n/login/bin:/usr/bin"},
      {"exit status 1 passed over", {{failing, true}, {plain, false}}, "/plain/bin"},
      {"empty output passed over", {{silent, true}, {plain, false}}, "/plain/bin"},
      {"killed by a signal passed over", {{killed, true}, {plain, false}}, "/plain/bin"},
      {"hanging shell killed", {{hanging, true}, {plain, false}}, "/plain/bin"},
      {"missing user shell ends the search", {{missing, true}, {plain, false}}, std::nullopt},
      {"empty user shell ends the search", {{"", true}, {plain, false}}, std::nullopt},
      {"missing default passed over", {{failing, true}, {missing, false}, {plain, false}}, "/plain/bin"},
      {"none answers", {{failing, true}, {silent, false}}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // 300 ms bounds the hanging case, which would otherwise sleep 30 seconds.
    EXPECT_EQ(ask_login_shells(c.shells, 300ms), c.want);
  }
}

// Through $SHELL, so no real shell of the machine is asked.
TEST(LoginShellsTest, LoginShellPathStartsWithShellVariable) {
  TempDir tmp;
  ScopedEnv env;
  env.set("SHELL", testing::write_script(tmp / "sh", std::string(kAsked) + "PATH=/s/bin\neval \"$2\"\n").string());
  EXPECT_EQ(login_shell_path(), "/s/bin");
  // A user shell that cannot be run gives no PATH even though real shells exist on the machine.
  env.set("SHELL", (tmp / "missing").string());
  EXPECT_EQ(login_shell_path(), std::nullopt);
}

TEST(LoginShellsTest, SearchPathFallsBackToProcessPath) {
  ScopedEnv env;
  EXPECT_EQ(search_path_from("/login/bin"), "/login/bin");
  env.set("PATH", "/proc/bin:/usr/bin");
  EXPECT_EQ(search_path_from(std::nullopt), "/proc/bin:/usr/bin");
  // A process PATH that is not valid UTF-8 counts as unset, leaving the empty text.
  env.set("PATH", "/bad\xFF");
  EXPECT_EQ(search_path_from(std::nullopt), "");
  env.unset("PATH");
  EXPECT_EQ(search_path_from(std::nullopt), "");
}

}  // namespace
}  // namespace lumivore_core
