/*
 * Tests the swim switch and the perf sequence against real environment variables, set per case
 * through ScopedEnv. Each case calls reset_swim_for_tests before reading, so a switch stored by an
 * earlier case cannot leak in. The timed test shrinks the steps to milliseconds and pumps the Qt
 * event loop until the close hook fires.
 */
#include "app_state/perf.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>

#include <chrono>
#include <string>
#include <vector>

#include "testing/temp_env.h"

namespace lumivore::perf {
namespace {

using namespace std::chrono_literals;
using lumivore_core::testing::ScopedEnv;

TEST(Swim, ReadOnceExactValuesElseAuto) {
  struct Case {
    std::optional<std::string> value;
    Swim swim;
  };
  // Only the exact lowercase words count: a capitalised, empty or space-padded value falls back to
  // Auto, as an unset variable does.
  for (const Case& c : {Case{std::nullopt, Swim::Auto}, Case{"never", Swim::Never}, Case{"always", Swim::Always},
                        Case{"Never", Swim::Auto}, Case{"", Swim::Auto}, Case{"always ", Swim::Auto}}) {
    ScopedEnv env;
    if (c.value) {
      env.set("LUMIVORE_SWIM", *c.value);
    } else {
      env.unset("LUMIVORE_SWIM");
    }
    reset_swim_for_tests();
    EXPECT_EQ(swim_mode(), c.swim) << c.value.value_or("(unset)");
    // Changing the variable after the first read must not change the answer, because the switch is
    // stored.
    env.set("LUMIVORE_SWIM", "always");
    EXPECT_EQ(swim_mode(), c.swim) << "read once";
  }
  reset_swim_for_tests();
}

struct Seen {
  int on_top = 0;
  int closes = 0;
  std::vector<std::string> lines;
  std::vector<Swim> swim_at_line;
};

// The log hook also records the switch at each line, showing which value each step set before it
// logged.
PerfHooks hooks(Seen& seen) {
  return {[&] { ++seen.on_top; }, [&] { ++seen.closes; },
          [&](const std::string& line) {
            seen.lines.push_back(line);
            seen.swim_at_line.push_back(swim_mode());
          }};
}

TEST(Perf, VariablesDecideWhatStarts) {
  struct Case {
    std::optional<std::string> perf, swim;
    bool started;
    int on_top;
  };
  // LUMIVORE_SWIM alone only floats the window and starts nothing; an empty LUMIVORE_PERF still
  // starts, since only its presence is checked.
  for (const Case& c : {Case{std::nullopt, std::nullopt, false, 0}, Case{std::nullopt, "always", false, 1},
                        Case{"", std::nullopt, true, 1}, Case{"1", "always", true, 1}}) {
    ScopedEnv env;
    c.perf ? (void)env.set("LUMIVORE_PERF", *c.perf) : (void)env.unset("LUMIVORE_PERF");
    c.swim ? (void)env.set("LUMIVORE_SWIM", *c.swim) : (void)env.unset("LUMIVORE_SWIM");
    reset_swim_for_tests();
    QObject context;
    Seen seen;
    EXPECT_EQ(start(context, hooks(seen)), c.started);
    EXPECT_EQ(seen.on_top, c.on_top);
    if (c.started) {
      EXPECT_EQ(swim_mode(), Swim::Never);  // whatever LUMIVORE_SWIM says
    }
  }
  reset_swim_for_tests();
}

TEST(Perf, PhasesRunInOrderThenCloseTheWindow) {
  ScopedEnv env;
  env.set("LUMIVORE_PERF", "").set("LUMIVORE_SWIM", "always");
  reset_swim_for_tests();
  QObject context;
  Seen seen;
  ASSERT_TRUE(start(context, hooks(seen), {6ms, 9ms, 12ms}));
  const auto give_up = std::chrono::steady_clock::now() + 30s;
  // Polls in 5 ms slices with a 30 s cap, so a timer that never fires fails the expectations
  // instead of hanging the test.
  while (seen.closes == 0 && std::chrono::steady_clock::now() < give_up) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  EXPECT_EQ(seen.lines, (std::vector<std::string>{"[perf] idle", "[perf] swim", "[perf] close"}));
  EXPECT_EQ(seen.swim_at_line, (std::vector<Swim>{Swim::Never, Swim::Always, Swim::Never}));
  EXPECT_EQ(seen.closes, 1);
  reset_swim_for_tests();
}

TEST(Perf, StepsAtSixtyNinetyAndHundredTwentySeconds) {
  const auto steps = perf_steps({});
  EXPECT_EQ(steps[0].at, 60s);
  EXPECT_EQ(steps[1].at, 90s);
  EXPECT_EQ(steps[2].at, 120s);
  EXPECT_TRUE(steps[2].closes_window);
}

}  // namespace
}  // namespace lumivore::perf
