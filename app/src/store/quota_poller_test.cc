/*
 * Tests the quota fetch rules and the QuotaPoller that applies them, driving the poller by hand
 * with a monotonic instant and a wall-clock millisecond value. Fakes stands in for every reader:
 * each call is counted and answered from a queue whose last entry repeats, so a test can script a
 * run of successes, failures, throttles or missing logins. PollerRun wires Fakes, a shared record
 * and a poller built at a fixed start instant. pass_at then moves both clocks by the same offset.
 * Outcomes are read from the call counters, the due times, the shared generation counter and the
 * logged lines.
 */
#include "store/quota_poller.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "store/quota_rules.h"

namespace lumivore::shell {
namespace {

using namespace std::chrono_literals;
using lumivore_core::Error;
using lumivore_core::Result;
using lumivore_core::model::Agent;
using lumivore_core::model::Quota;
namespace claude_quota = lumivore_core::quota::claude;

// A fixed wall-clock "now" in epoch ms. The rules compare it with reading timestamps, and compare
// its /1000 form with resets_at in seconds.
constexpr std::int64_t kNowMs = 1'700'000'000'000;
// One minute in ms, so offsets such as 10 * kMin read as minutes.
constexpr std::int64_t kMin = 60'000;

// Builds a reading taken at ts (epoch ms) whose window resets at resets_at (epoch seconds). The
// default 0 means no known reset, which the rules ignore.
Quota quota_at(std::int64_t ts, std::int64_t resets_at = 0) {
  Quota q;
  q.ts = ts;
  q.resets_at = resets_at;
  return q;
}

TEST(QuotaRules, CodexAndGrokFetchRule) {
  struct Case {
    const char* name;
    std::optional<Quota> reading;
    std::int64_t last_use;
    bool fetch;
  };
  // Seconds, so a reset can sit one second before now or exactly at it. Only a strictly earlier
  // reset counts.
  const std::int64_t now_s = kNowMs / 1000;
  // Traces: "20 min, used since" is 1,200,000 ms old, which is at least ten minutes, and was last
  // used at now − 1, after ts, so it fetches. "just under 10 min" is 599,999 ms old, so the use is
  // never asked and, with no reset time, it does not fetch.
  const Case cases[] = {
      {"no reading", std::nullopt, 0, true},
      {"fresh", quota_at(kNowMs - 5 * kMin), kNowMs, false},
      {"fresh but reset", quota_at(kNowMs - 5 * kMin, now_s - 1), 0, true},
      {"fresh, reset at now", quota_at(kNowMs - 5 * kMin, now_s), 0, false},
      {"20 min, unused", quota_at(kNowMs - 20 * kMin), kNowMs - 30 * kMin, false},
      {"20 min, used since", quota_at(kNowMs - 20 * kMin), kNowMs - 1, true},
      {"10 min exactly, used since", quota_at(kNowMs - 10 * kMin), kNowMs - 1, true},
      {"just under 10 min, used since", quota_at(kNowMs - 10 * kMin + 1), kNowMs - 1, false},
      {"an hour old", quota_at(kNowMs - 60 * kMin), 0, true},
      {"no reset time", quota_at(kNowMs - 30 * kMin, 0), 0, false},
  };
  for (const Case& c : cases) {
    // last_use is a lambda, as LastUse wants. The rule calls it only for readings ten minutes or
    // older.
    EXPECT_EQ(window_wants_fetch(c.reading, kNowMs, [&] { return c.last_use; }), c.fetch) << c.name;
  }
}

// The week quota is always set. The five-hour window exists only when a reset is passed, and 0
// there means a window with no reset time.
claude_quota::Reading claude_at(std::int64_t ts, std::int64_t week_reset = 0,
                                std::optional<std::int64_t> five_hour_reset = std::nullopt) {
  claude_quota::Reading r;
  r.week = quota_at(ts, week_reset);
  if (five_hour_reset) r.five_hour = quota_at(ts, *five_hour_reset);
  return r;
}

TEST(QuotaRules, ClaudeFetchRule) {
  struct Case {
    const char* name;
    std::optional<claude_quota::Reading> newest;
    std::int64_t last_use;
    bool fetch;
  };
  const std::int64_t now_s = kNowMs / 1000;
  // Traces: "under 5 min" is 240,000 ms old, below the five-minute floor, so neither the use nor
  // the passed week reset counts. "an hour exactly" is 3,600,000 ms old, and the hour test is
  // strict, so one more ms is needed to fetch.
  const Case cases[] = {
      {"no reading", std::nullopt, 0, true},
      {"under 5 min even if used and reset", claude_at(kNowMs - 4 * kMin, now_s - 10), kNowMs, false},
      {"used since", claude_at(kNowMs - 6 * kMin), kNowMs - 1, true},
      {"week reset", claude_at(kNowMs - 6 * kMin, now_s - 1), 0, true},
      {"five hours reset", claude_at(kNowMs - 6 * kMin, 0, now_s - 1), 0, true},
      {"five hours without time", claude_at(kNowMs - 6 * kMin, 0, 0), 0, false},
      {"an hour exactly", claude_at(kNowMs - 60 * kMin), 0, false},
      {"over an hour", claude_at(kNowMs - 60 * kMin - 1), 0, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(claude_wants_fetch(c.newest, kNowMs, [&] { return c.last_use; }), c.fetch) << c.name;
  }
}

TEST(QuotaRules, ThrottleWaitIsClamped) {
  struct Case {
    std::int64_t secs;
    std::chrono::seconds wait;
    std::string text;
  };
  // Clamping: 30 becomes 60 s and shows 1 minute; 20,000 becomes 10,800 s and shows 180; −5
  // becomes 60. 179 stays 179 s, but the text shows 179 / 60 = 2 whole minutes.
  for (const Case& c : {Case{30, 60s, "接口限流，1 分钟后再试"}, Case{20'000, 10'800s, "接口限流，180 分钟后再试"},
                        Case{-5, 60s, "接口限流，1 分钟后再试"}, Case{179, 179s, "接口限流，2 分钟后再试"}}) {
    const ThrottleWait w = throttle_wait(c.secs);
    EXPECT_EQ(w.wait, c.wait) << c.secs;
    EXPECT_EQ(w.text, c.text) << c.secs;
  }
}

TEST(QuotaRules, RenewalConditions) {
  const Instant now = Instant{} + 10h;
  struct Case {
    const char* name;
    RenewalInput in;
    bool renew;
  };
  // Fields in RenewalInput order are auto_renew, now_ms, last_use_ms, last_try, now; gap keeps its
  // 1800 s default. 7,199,999 ms ago is the oldest use allowed. A try 10 min ago is inside the
  // 30-minute gap, and one 30 min ago meets it exactly, which is allowed.
  const Case cases[] = {
      {"all hold", {true, kNowMs, kNowMs - 60 * kMin, std::nullopt, now}, true},
      {"auto-renew off", {false, kNowMs, kNowMs, std::nullopt, now}, false},
      {"used three hours ago", {true, kNowMs, kNowMs - 180 * kMin, std::nullopt, now}, false},
      {"used 7,199,999 ms ago", {true, kNowMs, kNowMs - 7'199'999, std::nullopt, now}, true},
      {"used 7,200,000 ms ago", {true, kNowMs, kNowMs - 7'200'000, std::nullopt, now}, false},
      {"tried ten minutes ago", {true, kNowMs, kNowMs, now - 10min, now}, false},
      {"tried half an hour ago", {true, kNowMs, kNowMs, now - 30min, now}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(may_renew(c.in), c.renew) << c.name;
}

// Readers that count their calls and answer from queues.
struct Fakes {
  int codex_calls = 0;
  int grok_calls = 0;
  int claude_calls = 0;
  int renewals = 0;
  int recorded = 0;
  std::vector<Result<Quota>> codex_answers;
  std::vector<Result<Quota>> grok_answers;
  std::vector<std::variant<claude_quota::Reading, claude_quota::FetchError>> claude_answers;
  Result<void> renewal = {};
  std::int64_t last_use = 0;
  std::vector<std::string> lines;

  template <class T>
  static T next(std::vector<T>& answers, int call) {
    // Answers the call'th call, clamped to the last entry, so a one-entry queue answers every call
    // alike and a scripted sequence ends on its final state.
    return answers.at(std::min<std::size_t>(static_cast<std::size_t>(call), answers.size() - 1));
  }

  // Every reader captures this, so the Fakes must not move while the readers are in use. PollerRun
  // calls this on its member once that member is in place.
  QuotaReaders readers() {
    QuotaReaders r;
    r.codex = [this] { return next(codex_answers, codex_calls++); };
    r.grok = [this] { return next(grok_answers, grok_calls++); };
    r.claude = [this] { return next(claude_answers, claude_calls++); };
    // Counts each renewal attempt and returns the configured result, which is success by default.
    r.refresh_login = [this] {
      ++renewals;
      return renewal;
    };
    r.record = [this](const claude_quota::Reading&) {
      ++recorded;
      return Result<void>{};
    };
    // Every agent reports the same last use.
    r.last_usage_ts = [this](Agent) { return last_use; };
    r.log = [this](const std::string& line) { lines.push_back(line); };
    return r;
  }
};

// Names which of the three sources are read and sets the auto-renew switch for an expired Claude
// login. The third field of each entry stays false.
lumivore_core::settings::Settings reading(bool codex, bool claude, bool grok, bool auto_renew = true) {
  lumivore_core::settings::Settings s;
  s.quota = {{"codex", codex, false}, {"claude", claude, false}, {"grok", grok, false}};
  s.claude_auto_renew = auto_renew;
  return s;
}

struct PollerRun {
  Fakes fakes;
  store::Shared shared;
  Instant start = Instant{} + 1h;
  QuotaPoller poller;

  // Members initialise in declaration order: fakes with its answers already set, then shared, then
  // start, then poller, which needs the readers bound to fakes and the start instant.
  explicit PollerRun(lumivore_core::settings::Settings settings, const std::function<void(Fakes&)>& setup = {})
      : fakes(prepared(setup)), shared(std::move(settings), {}), poller(shared, fakes.readers(), {}, start) {}

  static Fakes prepared(const std::function<void(Fakes&)>& setup) {
    Fakes f;
    if (setup) setup(f);
    return f;
  }

  void pass_at(Span after_start) {
    // Both clocks move by the same offset: 6 s gives start + 6 s and kNowMs + 6000.
    poller.pass(start + after_start, kNowMs + std::chrono::duration_cast<std::chrono::milliseconds>(after_start).count());
  }
};

// Every source answers a reading stamped kNowMs, so after the first read no rule wants another
// fetch for a while.
void answer_all(Fakes& f) {
  f.codex_answers = {quota_at(kNowMs)};
  f.grok_answers = {quota_at(kNowMs)};
  f.claude_answers = {claude_at(kNowMs)};
}

TEST(QuotaPoller, FirstLooksComeFiveSixAndEightSecondsAfterStart) {
  PollerRun run(reading(true, true, true), answer_all);
  EXPECT_EQ(run.poller.next_due(), run.start + 5s);
  struct Step {
    Span at;
    int claude, codex, grok;
  };
  // Expects Claude first at 5 s, Codex at 6 s and Grok at 8 s. The 4 s and 7 s passes read
  // nothing.
  for (const Step& s : {Step{4s, 0, 0, 0}, Step{5s, 1, 0, 0}, Step{6s, 1, 1, 0}, Step{7s, 1, 1, 0}, Step{8s, 1, 1, 1}}) {
    run.pass_at(s.at);
    EXPECT_EQ(run.fakes.claude_calls, s.claude) << s.at.count();
    EXPECT_EQ(run.fakes.codex_calls, s.codex) << s.at.count();
    EXPECT_EQ(run.fakes.grok_calls, s.grok) << s.at.count();
  }
  // After a read, the next look is 300 s after the pass that made it.
  EXPECT_EQ(run.poller.codex_due(), run.start + 6s + 300s);
  EXPECT_EQ(run.poller.claude_due(), run.start + 5s + 300s);
  // The Claude reading lands in the shared readings and is handed to record exactly once.
  EXPECT_EQ(run.shared.claude.copy().readings.size(), 1u);
  EXPECT_EQ(run.fakes.recorded, 1);
}

TEST(QuotaPoller, SourcesNotReadAreLookedAtEveryMinuteAndReadAtOnceWhenSwitchedOn) {
  PollerRun run(reading(false, false, false), answer_all);
  run.pass_at(8s);
  EXPECT_EQ(run.fakes.codex_calls + run.fakes.claude_calls + run.fakes.grok_calls, 0);
  // With every source off, nothing is read and the next look is 60 s after the 8 s pass.
  EXPECT_EQ(run.poller.codex_due(), run.start + 8s + 60s);
  EXPECT_EQ(run.poller.claude_due(), run.start + 8s + 60s);
  run.shared.settings.replace(reading(true, false, false));
  run.pass_at(9s);  // the pass a settings wake-up starts
  // Codex is read at the 9 s pass, well before its 68 s due time, because it has just been
  // switched on.
  EXPECT_EQ(run.fakes.codex_calls, 1);
  EXPECT_EQ(run.shared.codex.copy(), quota_at(kNowMs));
}

TEST(QuotaPoller, CodexBumpsOncePerFailureStreakGrokOnEveryFetch) {
  // Both sources get this same error value, so Grok's log line also carries the "codex usage"
  // context.
  const Error down = Error("down").context("codex usage");
  struct Case {
    const char* source;
    bool codex;
    std::vector<std::uint64_t> bumps;
  };
  // Codex bumps the generation on the first failure and on the recovering success, but not on the
  // repeated failure. Grok bumps on all three.
  for (const Case& c : {Case{"codex", true, {1, 0, 1}}, Case{"grok", false, {1, 1, 1}}}) {
    PollerRun run(reading(c.codex, false, !c.codex), [&](Fakes& f) {
      f.codex_answers = {lumivore_core::fail(down), lumivore_core::fail(down), quota_at(kNowMs)};
      f.grok_answers = {lumivore_core::fail(down), lumivore_core::fail(down), quota_at(kNowMs)};
    });
    std::vector<std::uint64_t> bumps;
    for (int i = 0; i < 3; ++i) {
      const std::uint64_t before = run.shared.generation.load();
      const Instant due = c.codex ? run.poller.codex_due() : run.poller.grok_due();
      run.poller.pass(due, kNowMs + (i + 1) * 61 * kMin);  // old enough to fetch again
      bumps.push_back(run.shared.generation.load() - before);
    }
    EXPECT_EQ(run.fakes.codex_calls + run.fakes.grok_calls, 3) << c.source;
    EXPECT_EQ(bumps, c.bumps) << c.source;
    EXPECT_FALSE(run.shared.codex_failed.load()) << c.source;
    EXPECT_FALSE(run.shared.grok.copy().failed) << c.source;
    // The line names the source before the error's context chain. Two lines in all means only the
    // two failures are logged.
    EXPECT_EQ(run.fakes.lines.at(0), std::string("[quota] ") + c.source + ": codex usage: down");
    EXPECT_EQ(run.fakes.lines.size(), 2u);
  }
}

TEST(QuotaPoller, ClaudeBumpsOnlyOnChangeAndThrottleSetsTheNextLook) {
  PollerRun run(reading(false, true, false), [](Fakes& f) {
    // Two identical errors, then a 30 s throttle and a 20,000 s throttle.
    f.claude_answers = {claude_quota::Other{Error("boom")}, claude_quota::Other{Error("boom")},
                        claude_quota::Cooldown{30}, claude_quota::Cooldown{20'000}};
  });
  std::vector<std::uint64_t> bumps;
  std::vector<Span> waits;
  for (int i = 0; i < 4; ++i) {
    const Instant at = run.poller.claude_due();
    const std::uint64_t before = run.shared.generation.load();
    run.poller.pass(at, kNowMs + i * kMin);
    bumps.push_back(run.shared.generation.load() - before);
    waits.push_back(run.poller.claude_due() - at);
  }
  // The repeated error does not bump, and each throttle does.
  EXPECT_EQ(bumps, (std::vector<std::uint64_t>{1, 0, 1, 1}));
  // Errors keep the normal 300 s wait. The 30 s throttle is raised to 60 s, and 20,000 s is cut to
  // 10,800 s, whose 180 minutes show in the status.
  EXPECT_EQ(waits, (std::vector<Span>{300s, 300s, 60s, 10'800s}));
  const auto status = run.shared.claude.copy().status;
  EXPECT_EQ(status, store::ClaudeStatus::throttled("接口限流，180 分钟后再试"));
  EXPECT_EQ(run.fakes.lines,
            (std::vector<std::string>{"[claude-quota] boom", "[claude-quota] boom", "[claude-quota] throttled for 30s",
                                      "[claude-quota] throttled for 20000s"}));
}

TEST(QuotaPoller, RenewalOnNoToken) {
  struct Case {
    const char* name;
    bool auto_renew;
    std::int64_t used_ago_ms;
    bool tried_ten_minutes_before;
    int renewals;
  };
  // A use 60 min ago is within 7,199,999 ms, and three hours is beyond it. In the last case the
  // second pass comes 10 min after the first try, inside the 30-minute gap, so only one renewal
  // happens.
  const Case cases[] = {
      {"renews", true, 60 * kMin, false, 1},
      {"auto-renew off", false, 0, false, 0},
      {"used three hours ago", true, 180 * kMin, false, 0},
      {"tried ten minutes earlier", true, 0, true, 1},  // only the first of the two passes
  };
  for (const Case& c : cases) {
    PollerRun run(reading(false, true, false, c.auto_renew), [&](Fakes& f) {
      f.claude_answers = {claude_quota::NoToken{"no login"}};
      // The renewal fails, so the status stays no_login and the failure is logged.
      f.renewal = lumivore_core::fail(Error("claude not found"));
      f.last_use = kNowMs - c.used_ago_ms;
    });
    const Instant first = run.poller.claude_due();
    run.poller.pass(first, kNowMs);
    if (c.tried_ten_minutes_before) run.poller.pass(first + 10min, kNowMs + 10 * kMin);
    EXPECT_EQ(run.fakes.renewals, c.renewals) << c.name;
    EXPECT_EQ(run.shared.claude.copy().status, store::ClaudeStatus::no_login()) << c.name;
    if (c.renewals > 0) {
      EXPECT_EQ(run.fakes.lines[0], "[claude-quota] refresh: claude not found") << c.name;
    }
  }
}

TEST(QuotaPoller, ARenewalWhoseSecondFetchIsThrottledEndsThrottled) {
  PollerRun run(reading(false, true, false), [](Fakes& f) {
    // The renewal succeeds by default, so the same pass fetches again and gets a 120 s throttle.
    // That gives two reads, one renewal and a status of 120 / 60 = 2 minutes.
    f.claude_answers = {claude_quota::NoToken{"expired"}, claude_quota::Cooldown{120}};
    f.last_use = kNowMs;
  });
  run.poller.pass(run.poller.claude_due(), kNowMs);
  EXPECT_EQ(run.fakes.renewals, 1);
  EXPECT_EQ(run.fakes.claude_calls, 2);
  EXPECT_EQ(run.shared.claude.copy().status, store::ClaudeStatus::throttled("接口限流，2 分钟后再试"));
}

TEST(QuotaLoop, ASourceSwitchedOnIsReadRightAfterTheWakeUp) {
  Fakes fakes;
  store::Shared shared(reading(false, false, false), {});
  std::stop_source stop;
  QuotaReaders readers = fakes.readers();
  // Requests the stop as it answers, so quota_loop returns after this one read instead of looping
  // on.
  readers.codex = [&] {
    ++fakes.codex_calls;
    stop.request_stop();
    return Result<Quota>(quota_at(kNowMs));
  };
  // Nothing would be due for an hour: only the wake-up can start the pass.
  QuotaTiming timing;
  timing.claude_first = timing.codex_first = timing.grok_first = 1h;
  LoopClock clock;
  QuotaPoller poller(shared, readers, timing, clock.now());
  auto [tx, rx] = make_channel<Wake>();
  shared.settings.replace(reading(true, false, false));
  // Settings are switched on and the wake-up is queued before the loop starts, so the loop's first
  // wait finds it already there.
  tx.send(Wake{});
  quota_loop(poller, rx, clock, stop.get_token());
  EXPECT_EQ(fakes.codex_calls, 1);
  EXPECT_EQ(shared.codex.copy(), quota_at(kNowMs));
}

}  // namespace
}  // namespace lumivore::shell
