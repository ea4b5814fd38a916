#include "engine/call.h"

#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <thread>

#include "base/ai_scratch.h"
#include "testing/fake_agents.h"

namespace lumivore_core::engine {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class CallTest : public testing::FakeAgentTest {
 protected:
  // The agents' PATH holds only the fake tools.
  fs::path tool(const std::string& name, std::string_view body) {
    agents_.install(name, "PATH=/usr/bin:/bin\n" + std::string(body));
    return agents_.bin() / name;
  }
  // Waits (bounded) for a file that a tool writes once it runs.
  void await_file(const fs::path& path) {
    for (int i = 0; i < 1000 && !fs::exists(path); ++i) std::this_thread::sleep_for(5ms);
    ASSERT_TRUE(fs::exists(path)) << path;
  }
};

bool gone_or_zombie(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  if (!stat) return true;
  std::string line;
  std::getline(stat, line);
  const std::size_t paren = line.rfind(')');
  return paren != std::string::npos && paren + 2 < line.size() && line[paren + 2] == 'Z';
}

bool eventually_gone(pid_t pid) {
  for (int i = 0; i < 500 && !gone_or_zombie(pid); ++i) std::this_thread::sleep_for(10ms);
  return gone_or_zombie(pid);
}

TEST_F(CallTest, ExitStatusIsReportedNotJudged) {
  Result<CallOutput> out = call(tool("quiet", "exit 3\n"), {}, std::nullopt);
  ASSERT_TRUE(out) << out.error().to_string();
  EXPECT_EQ(out->exit_code, 3);
  EXPECT_EQ(out->out, "");
  EXPECT_EQ(out->err, "");
  EXPECT_GE(out->secs, 0);

  out = call(tool("loud", "printf 'a\\377b'; echo oops >&2; kill -TERM $$\n"), {}, std::nullopt);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->out, "a\xEF\xBF\xBD" "b");  // invalid UTF-8 replaced
  EXPECT_EQ(out->err, "oops\n");
  EXPECT_EQ(out->exit_code, std::nullopt);  // ended by a signal
}

// The tool runs in the private scratch directory under the agents' PATH;
// its input is redacted, its arguments are not.
TEST_F(CallTest, RunsInTheScratchDirectoryWithRedactedInput) {
  agents_.install_recording("rec");
  const std::string key = "sk-ant-api03-" + std::string(30, 'k');
  const std::vector<std::string> args = {"--key", key, "", "two words"};
  Result<CallOutput> out = call(agents_.bin() / "rec", args, "prompt with " + key);
  ASSERT_TRUE(out) << out.error().to_string();
  EXPECT_EQ(this->args(), args);
  EXPECT_EQ(stdin_text(), "prompt with ‹redacted:anthropic-key›");
  EXPECT_EQ(testing::read_file(log("path")), agents_.bin().string());
  const std::string scratch = ai_scratch::dir().string();
  EXPECT_EQ(testing::read_file(log("cwd")), scratch + "|" + scratch + "\n");
  struct stat st{};
  ASSERT_EQ(::stat(scratch.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(CallTest, WithoutInputStdinIsTheNullDevice) {
  agents_.install_recording("rec");
  ASSERT_TRUE(call(agents_.bin() / "rec", {}, std::nullopt));
  EXPECT_EQ(stdin_text(), "");
}

TEST_F(CallTest, ToolThatIgnoresItsInputStillAnswers) {
  Result<CallOutput> out = call(tool("early", "echo done\n"), {}, std::string(4 << 20, 'x'));
  ASSERT_TRUE(out) << out.error().to_string();
  EXPECT_EQ(out->out, "done\n");
  EXPECT_EQ(out->exit_code, 0);
}

TEST_F(CallTest, ProgramThatCannotStart) {
  const fs::path missing = agents_.bin() / "missing";
  Result<CallOutput> out = call(missing, {}, std::nullopt);
  ASSERT_FALSE(out);
  EXPECT_EQ(out.error().to_string(), "启动 " + missing.string() + " 失败: No such file or directory");
}

// The tool leaves a background process holding its output open: the call
// still returns when the tool exits, and the process dies with the group.
TEST_F(CallTest, WhatTheToolLeftBehindIsKilled) {
  Result<CallOutput> out = call(tool("forks", "sleep 30 &\necho $!\nexit 0\n"), {}, std::nullopt);
  ASSERT_TRUE(out) << out.error().to_string();
  EXPECT_EQ(out->exit_code, 0);
  EXPECT_TRUE(eventually_gone(std::stoi(out->out)));
}

TEST_F(CallTest, TimeOutKillsTheGroup) {
  const fs::path pid_file = dir_ / "pid";
  const fs::path slow = tool("slow", "sleep 30 &\necho $! > '" + pid_file.string() + "'\nwait\n");
  const LimitsGuard limits = Limits::set(300ms);
  Result<CallOutput> out = call(slow, {}, std::nullopt);
  ASSERT_FALSE(out);
  EXPECT_EQ(out.error().to_string(), "slow 运行超过 0 分钟，已停止");
  EXPECT_TRUE(eventually_gone(std::stoi(testing::read_file(pid_file))));
}

TEST(TimeoutMessageTest, MinutesAreRoundedUp) {
  const struct {
    std::string program;
    std::chrono::nanoseconds timeout;
    std::string expected;
  } cases[] = {
      {"/usr/bin/claude", 90s, "claude 运行超过 2 分钟，已停止"},
      {"codex", 600s, "codex 运行超过 10 分钟，已停止"},
      {"/x/grok", 60s, "grok 运行超过 1 分钟，已停止"},
      {"/x/grok", 60s + 999ms, "grok 运行超过 1 分钟，已停止"},
      {"/x/grok", 61s, "grok 运行超过 2 分钟，已停止"},
      {"/", 120s, "/ 运行超过 2 分钟，已停止"},
  };
  for (const auto& c : cases) EXPECT_EQ(timeout_message(c.program, c.timeout), c.expected) << c.program;
}

TEST_F(CallTest, CancelEndsTheCallAtItsNextCheck) {
  const fs::path started = dir_ / "started";
  const fs::path slow = tool("slow", "touch '" + started.string() + "'\nsleep 30\n");
  const Cancel cancel;
  auto running = std::async(std::launch::async, [&] {
    const LimitsGuard limits = Limits::set(60s, cancel);
    return call(slow, {}, std::nullopt);
  });
  await_file(started);
  cancel.cancel();
  // Well before the tool's own end: the call polls the flag, it does not
  // wait for the tool.
  ASSERT_EQ(running.wait_for(10s), std::future_status::ready);
  Result<CallOutput> out = running.get();
  ASSERT_FALSE(out);
  EXPECT_EQ(out.error().to_string(), "已取消");
}

TEST_F(CallTest, StopAllKillsRunningChildren) {
  const fs::path started = dir_ / "started";
  const fs::path slow = tool("slow", "touch '" + started.string() + "'\nsleep 30\n");
  auto running = std::async(std::launch::async, [&] { return call(slow, {}, std::nullopt); });
  await_file(started);
  stop_all();
  ASSERT_EQ(running.wait_for(10s), std::future_status::ready);
  Result<CallOutput> out = running.get();
  ASSERT_TRUE(out) << out.error().to_string();
  EXPECT_EQ(out->exit_code, std::nullopt);  // SIGKILL
  stop_all();  // nothing registered any more: signals nobody
}

TEST(LimitsTest, NestedGuardsRestoreInReverseOrder) {
  EXPECT_EQ(Limits::current().timeout, kDefaultTimeout);
  EXPECT_FALSE(Limits::current().cancel);
  {
    const LimitsGuard outer = Limits::set(10s);
    EXPECT_EQ(Limits::current().timeout, 10s);
    const Cancel cancel;
    {
      const LimitsGuard inner = Limits::set(5s, cancel);
      EXPECT_EQ(Limits::current().timeout, 5s);
      ASSERT_TRUE(Limits::current().cancel);
      cancel.cancel();
      EXPECT_TRUE(Limits::current().cancel->cancelled());
    }
    EXPECT_EQ(Limits::current().timeout, 10s);
    EXPECT_FALSE(Limits::current().cancel);
    // Limits belong to the thread that set them.
    std::thread([] { EXPECT_EQ(Limits::current().timeout, kDefaultTimeout); }).join();
  }
  EXPECT_EQ(Limits::current().timeout, kDefaultTimeout);
}

TEST(FindInPathTest, FirstRegularFileInOrder) {
  testing::TempDir tmp;
  testing::write_file(tmp / "a" / "tool", "not executable");  // counts all the same
  fs::create_directories(tmp / "dir" / "tool");                // a directory does not
  testing::write_file(tmp / "b" / "tool", "");
  fs::create_directories(tmp / "link");
  fs::create_symlink(tmp / "b" / "tool", tmp / "link" / "tool");
  fs::create_directories(tmp / "dangling");
  fs::create_symlink(tmp / "nowhere", tmp / "dangling" / "tool");
  const std::string a = (tmp / "a").string(), b = (tmp / "b").string(), dir = (tmp / "dir").string(),
                    link = (tmp / "link").string(), dangling = (tmp / "dangling").string();
  EXPECT_EQ(find_in_path("tool", dir + ":" + a + ":" + b), tmp / "a" / "tool");
  EXPECT_EQ(find_in_path("tool", dangling + ":" + link + ":" + a), tmp / "link" / "tool");
  EXPECT_EQ(find_in_path("tool", dir + ":" + dangling), std::nullopt);
  EXPECT_EQ(find_in_path("other", a + ":" + b), std::nullopt);

  // An empty entry, or an empty PATH, is the current directory.
  const fs::path cwd = fs::current_path();
  fs::current_path(tmp / "b");
  EXPECT_EQ(find_in_path("tool", dir + "::" + a), fs::path("tool"));
  EXPECT_EQ(find_in_path("tool", ""), fs::path("tool"));
  EXPECT_EQ(find_in_path("tool", dir + ":"), fs::path("tool"));
  fs::current_path(cwd);
}

}  // namespace
}  // namespace lumivore_core::engine
