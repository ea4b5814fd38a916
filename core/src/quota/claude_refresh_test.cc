#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <fstream>
#include <thread>

#include "quota/claude.h"
#include "base/json.h"
#include "testing/script.h"
#include "testing/temp_env.h"
#include "base/timefmt.h"

namespace lumivore_core::quota::claude {
namespace {

using testing::read_file;
using testing::write_file;
using testing::write_script;
namespace fs = std::filesystem;

std::string credentials(std::int64_t expires) {
  return json::compact(json::Json{{"claudeAiOauth", {{"accessToken", "tok"}, {"expiresAt", expires}}}});
}

// Gone, or a zombie its new parent has yet to reap.
bool process_gone(pid_t pid) {
  for (int i = 0; i < 200; ++i) {
    if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t paren = text.rfind(')');
    if (paren != std::string::npos && text.compare(paren + 1, 3, " Z ") == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// A home, a data directory and a login shell whose PATH holds bin/ first;
// a stand-in "claude" notes how it was started, starts a child of its own,
// may renew the login, and then waits to be stopped.
class ClaudeRefreshTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fixed fall-back path: a real tool there would be started.
    if (fs::exists("/usr/local/bin/claude")) GTEST_SKIP() << "a real claude is installed";
    env_.set("LUMIVORE_HOME", (dir_ / "home").string())
        .set("LUMIVORE_DATA_DIR", (dir_ / "data").string())
        .set("SHELL", write_script(dir_ / "shell", "printf %s '" + (dir_ / "bin").string() + ":/usr/bin:/bin'\n"))
        .unset("QW_HOME")
        .unset("QW_DATA_DIR")
        .unset("CLAUDE_HOME")
        .unset("CLAUDE_CONFIG_DIR")
        .unset("CLAUDE_CODE_OAUTH_TOKEN");
    fs::create_directories(dir_ / "data");
    write_file(credentials_file(), credentials(timefmt::now_ms() - 1000));
    write_file(dir_ / "fresh.json", credentials(timefmt::now_ms() + 3'600'000));
  }

  fs::path credentials_file() const { return dir_ / "home" / ".claude" / ".credentials.json"; }

  // `renew` copies the fresh login into place after a short while; `stubborn`
  // ignores SIGTERM.
  void install_claude(const fs::path& at, bool renew, bool stubborn = false) {
    const std::string d = dir_.path().string();
    std::string body = "printf '%s\\n' \"$@\" > '" + d + "/args'\npwd > '" + d + "/cwd'\nprintf %s \"$PATH\" > '" +
                       d + "/path'\n[ -t 0 ] && [ -t 1 ] && echo yes > '" + d + "/tty'\necho $$ > '" + d + "/pid'\n";
    if (stubborn) body += "trap '' TERM\n";
    body += "sleep 30 &\necho $! > '" + d + "/child'\n";
    if (renew) body += "sleep 0.3\ncp '" + d + "/fresh.json' '" + credentials_file().string() + "'\n";
    body += "wait\n";
    fs::create_directories(at.parent_path());
    write_script(at, body);
  }

  void expect_stopped() {
    for (const char* name : {"pid", "child"}) {
      const pid_t pid = std::stoi(read_file(dir_ / name));
      EXPECT_TRUE(process_gone(pid)) << name << " " << pid;
    }
  }

  static constexpr RefreshTiming kQuick{std::chrono::milliseconds(100), std::chrono::milliseconds(50),
                                        std::chrono::milliseconds(3000), std::chrono::milliseconds(200)};
  testing::TempDir dir_;
  testing::ScopedEnv env_;
};

TEST_F(ClaudeRefreshTest, ToolThatRenewsTheLoginIsStartedUnderATerminalAndStopped) {
  install_claude(dir_ / "bin" / "claude", /*renew=*/true);
  const auto started = std::chrono::steady_clock::now();
  Result<void> r = refresh_login(kQuick);
  ASSERT_TRUE(r) << r.error().to_string();
  EXPECT_LT(std::chrono::steady_clock::now() - started, kQuick.limit);
  EXPECT_EQ(read_file(dir_ / "args"), "--strict-mcp-config\n--mcp-config\n{\"mcpServers\":{}}\n");
  EXPECT_EQ(read_file(dir_ / "cwd"), (dir_ / "data" / "claude-refresh").string() + "\n");
  EXPECT_EQ(read_file(dir_ / "path"), (dir_ / "bin").string() + ":/usr/bin:/bin");
  EXPECT_EQ(read_file(dir_ / "tty"), "yes\n");
  expect_stopped();
}

TEST_F(ClaudeRefreshTest, LoginThatStaysExpiredFailsAndTheToolIsStoppedAnyway) {
  install_claude(dir_ / "home" / ".local" / "bin" / "claude", /*renew=*/false, /*stubborn=*/true);
  RefreshTiming timing = kQuick;
  timing.limit = std::chrono::milliseconds(400);
  Result<void> r = refresh_login(timing);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().to_string(), "the token is still expired after starting claude");
  expect_stopped();
}

TEST_F(ClaudeRefreshTest, LoginAlreadyFreshStillStartsTheToolOnce) {
  write_file(credentials_file(), read_file(dir_ / "fresh.json"));
  install_claude(dir_ / "bin" / "claude", /*renew=*/false);
  RefreshTiming timing = kQuick;
  timing.first_check = std::chrono::milliseconds(500);  // time for the stand-in to note its start
  ASSERT_TRUE(refresh_login(timing));
  expect_stopped();
}

TEST_F(ClaudeRefreshTest, MissingToolIsAnError) {
  fs::create_directories(dir_ / "bin" / "claude");  // a directory is not the program
  Result<void> r = refresh_login(kQuick);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().to_string(), "claude not found");
  EXPECT_FALSE(fs::exists(dir_ / "data" / "claude-refresh"));
}

}  // namespace
}  // namespace lumivore_core::quota::claude
