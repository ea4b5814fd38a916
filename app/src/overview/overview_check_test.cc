#include "overview/overview_check.h"

#include <gtest/gtest.h>

namespace lumivore::overview {
namespace {

using namespace std::chrono_literals;
using Kind = CheckOutcome::Kind;
using Clock = std::chrono::steady_clock;

TEST(OverviewCheck, Table) {
  const Clock::time_point t0(1h);
  const std::vector<std::string> none;
  const std::vector<std::string> cursor_off{"cursor"};
  const auto result = [&](std::uint64_t generation, Clock::time_point at, std::vector<std::string> off = {}) {
    return std::optional<OverviewResult>(OverviewResult{std::move(off), at, nullptr, generation});
  };
  const auto failure = [&](std::uint64_t generation, Clock::time_point at) {
    return std::optional<FailedLoad>(FailedLoad{at, generation, {}});
  };
  const std::optional<FailedLoad> no_failure;
  const struct {
    const char* name;
    std::optional<OverviewResult> result;
    std::optional<FailedLoad> failed;
    std::uint64_t generation;
    const std::vector<std::string>& off;
    Clock::time_point now;
    bool loading;
    bool wake_pending;
    CheckOutcome want;
  } cases[] = {
      {"missing", std::nullopt, no_failure, 5, none, t0, false, false, {Kind::Load, 0ms}},
      {"missing while a load runs", std::nullopt, no_failure, 5, none, t0, true, false, {}},
      {"list changed, however young", result(5, t0), no_failure, 5, cursor_off, t0, false, false, {Kind::Load, 0ms}},
      {"same generation, however old", result(5, t0), no_failure, 5, none, t0 + 100h, false, false, {}},
      {"at the interval", result(4, t0), no_failure, 5, none, t0 + 60s, false, false, {Kind::Load, 0ms}},
      {"past the interval", result(4, t0), no_failure, 5, none, t0 + 61s, false, false, {Kind::Load, 0ms}},
      {"under it: one wake-up", result(4, t0), no_failure, 5, none, t0 + 10s, false, false, {Kind::ArmWake, 50s}},
      {"under it, armed: not two", result(4, t0), no_failure, 5, none, t0 + 20s, false, true, {}},
      {"seeded", result(kUnknownGeneration, t0 - 300s), no_failure, 5, none, t0, false, false, {Kind::Load, 0ms}},
      {"failed just now", std::nullopt, failure(5, t0), 5, none, t0 + 1s, false, false, {Kind::ArmWake, 59s}},
      {"failed, armed", std::nullopt, failure(5, t0), 5, none, t0 + 1s, false, true, {}},
      {"failed an interval ago", std::nullopt, failure(5, t0), 5, none, t0 + 60s, false, false, {Kind::Load, 0ms}},
      {"failed, index changed since", std::nullopt, failure(4, t0), 5, none, t0 + 1s, false, false, {Kind::Load, 0ms}},
      {"failed, list changed since", std::nullopt, failure(5, t0), 5, cursor_off, t0 + 1s, false, false,
       {Kind::Load, 0ms}},
  };
  for (const auto& c : cases) {
    const CheckOutcome got = check_freshness(
        CheckInput{c.result, c.failed, c.generation, c.off, c.now, 60s, c.loading, c.wake_pending});
    EXPECT_EQ(got.kind, c.want.kind) << c.name;
    EXPECT_EQ(got.wait, c.want.wait) << c.name;
  }
}

TEST(OverviewCheck, RangesAndIntervals) {
  EXPECT_EQ(range_days(OverviewRange::All), 0);
  EXPECT_EQ(range_days(OverviewRange::Last30), 30);
  EXPECT_EQ(range_days(OverviewRange::Last7), 7);
  EXPECT_EQ(refresh_interval(OverviewRange::All), 300s);
  EXPECT_EQ(refresh_interval(OverviewRange::Last30), 120s);
  EXPECT_EQ(refresh_interval(OverviewRange::Last7), 60s);
  EXPECT_EQ(range_of_days(30), OverviewRange::Last30);
  EXPECT_EQ(range_of_days(90), std::nullopt);
  EXPECT_EQ(range_of_index(3), std::nullopt);
  EXPECT_EQ(range_of_index(-1), std::nullopt);
}

}  // namespace
}  // namespace lumivore::overview
