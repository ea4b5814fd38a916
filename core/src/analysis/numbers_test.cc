/*
 * Pins the number formats at each rounding boundary, and checks grouped and fixed on small, large
 * and negative values.
 */
#include "analysis/numbers.h"

#include <gtest/gtest.h>

namespace lumivore_core::analysis {
namespace {

TEST(NumbersTest, CompactCount) {
  struct Case {
    std::int64_t n;
    const char* text;
  };
  // Pairs straddle each cutoff: 99949 and 99950 around 9.995, 999499 and 999500 around 99.95, and
  // 99994999 and 99995000 around the switch to 亿.
  const Case cases[] = {
      {0, "0"},           {9999, "9999"},          {10000, "1.00 万"},       {99949, "9.99 万"},
      {99950, "10.0 万"}, {150000, "15.0 万"},     {999499, "99.9 万"},      {999500, "100 万"},
      {9995000, "1000 万"}, {99994999, "9999 万"}, {99995000, "1.00 亿"},    {1234567890, "12.3 亿"},
  };
  for (const Case& c : cases) EXPECT_EQ(compact_count(c.n), c.text) << c.n;
}

TEST(NumbersTest, GroupedAndFixed) {
  EXPECT_EQ(grouped(0), "0");
  EXPECT_EQ(grouped(999), "999");
  EXPECT_EQ(grouped(1234), "1,234");
  EXPECT_EQ(grouped(1234567), "1,234,567");
  // The minus sign stays ahead of the grouped digits.
  EXPECT_EQ(grouped(-1234), "-1,234");
  EXPECT_EQ(fixed(12.0, 1), "12.0");
  EXPECT_EQ(fixed(33.333, 0), "33");
  EXPECT_EQ(fixed(0.666, 0), "1");
}

}  // namespace
}  // namespace lumivore_core::analysis
