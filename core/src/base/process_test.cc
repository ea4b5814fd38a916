#include "base/process.h"

#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "testing/script.h"
#include "testing/temp_env.h"

namespace lumivore_core::process {
namespace {

using namespace std::chrono_literals;

Output run_ok(Command command) {
  Result<Output> out = run(command);
  EXPECT_TRUE(out) << out.error().to_string();
  return out ? *out : Output{};
}

TEST(ProcessTest, ArgumentsReachTheProgramUnchanged) {
  const Output out =
      run_ok({{"/bin/sh", "-c", R"(printf '%s|' "$@")", "sh", "a b", "$HOME", "; rm -rf x", "", "*"}, {}, {}});
  EXPECT_EQ(out.out, "a b|$HOME|; rm -rf x||*|");
  EXPECT_TRUE(out.status.success());
}

TEST(ProcessTest, ReportsExitStatusSignalAndBothStreams) {
  Output out = run_ok({{"/bin/sh", "-c", "echo out; echo err >&2; exit 3"}, {}, {}});
  EXPECT_EQ(out.out, "out\n");
  EXPECT_EQ(out.err, "err\n");
  EXPECT_EQ(out.status.code, 3);
  EXPECT_EQ(out.status.signal, 0);
  EXPECT_FALSE(out.status.success());

  out = run_ok({{"/bin/sh", "-c", "kill -TERM $$"}, {}, {}});
  EXPECT_EQ(out.status.signal, SIGTERM);
  EXPECT_EQ(out.status.code, -1);
  EXPECT_FALSE(out.timed_out);
}

// Each side moves far more than a pipe holds: writing all input before
// reading, or reading one stream to its end before the other, would hang.
TEST(ProcessTest, LargeStreamsDoNotDeadlock) {
  std::string input(3 << 20, 'x');
  for (std::size_t i = 0; i < input.size(); i += 4096) input[i] = '\n';
  Output out = run_ok({{"/bin/cat"}, input, {}});
  EXPECT_EQ(out.out, input);

  out = run_ok({{"/bin/sh", "-c", "head -c 2000000 /dev/zero >&2; head -c 2000000 /dev/zero"}, {}, {}});
  EXPECT_EQ(out.err.size(), 2000000u);
  EXPECT_EQ(out.out.size(), 2000000u);
}

TEST(ProcessTest, WithoutInputStdinIsTheNullDevice) {
  const Output out = run_ok({{"/bin/sh", "-c", "cat; echo end"}, std::nullopt, {}});
  EXPECT_EQ(out.out, "end\n");
}

TEST(ProcessTest, ProgramThatCannotStartIsAnError) {
  testing::TempDir tmp;
  testing::write_file(tmp / "plain", "not a program");
  const struct {
    std::string program;
    std::string error;
  } cases[] = {
      {(tmp / "missing").string(), "No such file or directory"},
      {(tmp / "plain").string(), "Permission denied"},
      {"", "No such file or directory"},
  };
  for (const auto& c : cases) {
    Result<Output> out = run({{c.program}, {}, {}});
    ASSERT_FALSE(out) << c.program;
    EXPECT_EQ(out.error().to_string(), c.error) << c.program;
  }
}

// The child leaves without reading: the write fails with EPIPE instead of
// SIGPIPE ending the test program.
TEST(ProcessTest, ChildThatIgnoresItsInputGivesBrokenPipe) {
  Result<Output> out = run({{"/bin/sh", "-c", "exit 0"}, std::string(1 << 20, 'x'), {}});
  ASSERT_FALSE(out);
  EXPECT_EQ(out.error().to_string(), "Broken pipe");
}

bool gone_or_zombie(const std::string& pid) {
  std::ifstream stat("/proc/" + pid + "/stat");
  if (!stat) return true;
  std::string line;
  std::getline(stat, line);
  const std::size_t paren = line.rfind(')');
  return paren != std::string::npos && paren + 2 < line.size() && line[paren + 2] == 'Z';
}

TEST(ProcessTest, TimeOutKillsTheWholeProcessGroup) {
  // Time enough for the shell to print its child's id on a busy machine.
  const Output out = run_ok({{"/bin/sh", "-c", "sleep 30 & echo $!; wait"}, {}, 1s});
  EXPECT_TRUE(out.timed_out);
  EXPECT_EQ(out.status.signal, SIGKILL);
  ASSERT_FALSE(out.out.empty());  // output from before the time-out is kept
  const std::string grandchild = out.out.substr(0, out.out.find('\n'));
  // SIGKILL is delivered asynchronously; give the kernel a moment.
  for (int i = 0; i < 500 && !gone_or_zombie(grandchild); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(gone_or_zombie(grandchild));
}

TEST(ProcessTest, ChildThatClosesItsOutputStillTimesOut) {
  const Output out = run_ok({{"/bin/sh", "-c", "exec >&- 2>&-; sleep 30"}, {}, 100ms});
  EXPECT_TRUE(out.timed_out);
  EXPECT_EQ(out.status.signal, SIGKILL);
}

TEST(ProcessTest, DroppedChildIsKilledAndReaped) {
  pid_t pid = -1;
  {
    Result<Child> child = Child::spawn({"/bin/sleep", "30"}, Child::Input::Pipe);
    ASSERT_TRUE(child);
    pid = child->pid();
  }
  EXPECT_NE(::kill(pid, 0), 0);  // killed and reaped: the pid names no process
}

// `ended` must not reap: until `wait` does, the id (and the group's id)
// stays the child's, so signalling the group cannot reach a stranger.
TEST(ProcessTest, EndedLeavesTheChildToWait) {
  Child::Options options;
  options.env = {{"LV_CODE", "7"}};
  Result<Child> child = Child::spawn({"/bin/sh", "-c", "exit $LV_CODE"}, options);
  ASSERT_TRUE(child);
  Result<bool> ended = false;
  for (int i = 0; i < 1000 && (ended = child->ended()) && !*ended; ++i) std::this_thread::sleep_for(5ms);
  ASSERT_TRUE(ended && *ended);
  EXPECT_TRUE(gone_or_zombie(std::to_string(child->pid())));
  EXPECT_EQ(::kill(child->pid(), 0), 0);  // still a zombie of ours
  Result<Status> status = child->wait();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->code, 7);
}

TEST(ProcessTest, OptionsSetWorkingDirectoryAndEnvironment) {
  testing::TempDir tmp;
  Child::Options options;
  options.cwd = tmp.path();
  options.env = {{"HOME", "/elsewhere"}, {"LV_NEW", "x y"}};
  Result<Child> child = Child::spawn({"/bin/sh", "-c", "pwd; echo \"$HOME|$LV_NEW\""}, options);
  ASSERT_TRUE(child);
  Result<Output> out = communicate(*child, "", std::nullopt);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->out, tmp.path().string() + "\n/elsewhere|x y\n");
}

}  // namespace
}  // namespace lumivore_core::process
