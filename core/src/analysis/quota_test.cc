/*
 * Checks the quota arithmetic on hand-built Codex readings, where ts is in ms and resets_at is in
 * seconds.
 */
#include "analysis/quota.h"

#include <gtest/gtest.h>

namespace lumivore_core::analysis {
using namespace model;
namespace {

Quota reading(std::int64_t ts, double used, std::int64_t resets_at) {
  Quota q;
  q.agent = Agent::Codex;
  q.ts = ts;
  q.used_percent = used;
  q.resets_at = resets_at;
  return q;
}

TEST(QuotaLevelTest, NoneBeforeFirstReadingAndZeroAfterReset) {
  const std::vector<Quota> r = {reading(1'000'000, 40, 2000)};
  // resets_at 2000 s equals 2,000,000 ms, so the last time sits exactly on the reset and reads 0.
  // With resets_at 0 the window is unknown, so the level holds.
  const std::vector<std::int64_t> t = {999'999, 1'000'000, 2'000'000};
  EXPECT_EQ(quota_level(r, t), (std::vector<std::optional<double>>{std::nullopt, 40.0, 0.0}));
  const std::vector<Quota> unknown = {reading(1'000'000, 40, 0)};
  EXPECT_EQ(quota_level(unknown, t).back(), 40.0);
}

TEST(QuotaLevelTest, NewWindowResetsLevel) {
  // The third reading is 4000 s after the window's first resets_at, though only 3400 s after the
  // second, so it starts a new window at 5.
  const std::vector<Quota> r = {reading(1, 10, 5000), reading(2, 30, 5600), reading(3, 5, 9000)};
  const std::vector<std::int64_t> t = {2, 3};
  EXPECT_EQ(quota_level(r, t), (std::vector<std::optional<double>>{30.0, 5.0}));
}

TEST(QuotaUseTest, DipsAreNotCountedTwice) {
  const std::vector<Quota> r = {reading(10, 10, 100), reading(11, 25, 100), reading(12, 20, 100),
                                reading(13, 40, 100)};
  // The rises are 15, 0 and 15: the dip to 20 is not counted again on the climb back.
  EXPECT_EQ(quota_use(r, 0, 1000, 1), (std::vector<double>{30.0}));
}

TEST(QuotaUseTest, NewWindowAddsWholeReading) {
  const std::vector<Quota> r = {reading(10, 90, 100), reading(20, 12, 100 + 3600)};
  // The reading at 10 is before start and only sets the baseline. The one at 20 starts a new
  // window, so its whole 12 goes into bucket [15, 25).
  EXPECT_EQ(quota_use(r, 15, 10, 2), (std::vector<double>{12.0, 0.0}));
}

TEST(QuotaUseTest, NonPositiveWidthGivesNothing) {
  const std::vector<Quota> r = {reading(10, 90, 100)};
  EXPECT_TRUE(quota_use(r, 0, 0, 5).empty());
  EXPECT_TRUE(quota_use(r, 0, -3, 5).empty());
}

TEST(QuotaByProjectTest, SharesRiseByCost) {
  const std::vector<Quota> r = {reading(100, 10, 1000), reading(200, 20, 1000)};
  const std::vector<CostPoint> c = {{150, "A", 3}, {160, "B", 1}};
  auto out = quota_by_project(r, c, 0);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].first, "A");
  EXPECT_DOUBLE_EQ(out[0].second, 7.5);
  EXPECT_EQ(out[1].first, "B");
  EXPECT_DOUBLE_EQ(out[1].second, 2.5);
}

TEST(QuotaByProjectTest, NoCallsGoesToEmptyProjectAndStartFilters) {
  const std::vector<Quota> r = {reading(100, 10, 1000), reading(200, 20, 1000)};
  auto out = quota_by_project(r, {}, 0);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].first, "");
  EXPECT_DOUBLE_EQ(out[0].second, 10);
  // A start of 300 is past both readings, so nothing is attributed.
  EXPECT_TRUE(quota_by_project(r, {}, 300).empty());
}

}  // namespace
}  // namespace lumivore_core::analysis
