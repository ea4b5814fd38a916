/*
 * Table-driven checks of each formatter against exact texts. The cases sit at the unit and
 * precision switches, plus negatives, NaN, infinity and the int64 ends, and each failure prints
 * its input.
 */
#include "format/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace lumivore::ui {
namespace {

struct CountCase {
  std::int64_t n;
  const char* want;
};

TEST(FormatCount, Values) {
  // The cases around 10,000 and 99,995,000 pin where format_count moves from plain digits to 万 and
  // from 万 to 亿.
  const CountCase cases[] = {
      {12345, "1.23 万"},      {123456, "12.3 万"},     {1'234'567, "123 万"},     {12'340'000, "1234 万"},
      {123'456'789, "1.23 亿"}, {0, "0"},               {9999, "9999"},           {-5, "-5"},
      {10'000, "1.00 万"},      {99'950, "10.0 万"},     {9'995'000, "1000 万"},    {99'994'999, "9999 万"},
      {99'995'000, "1.00 亿"},  {1'000'000'000'000, "10000 亿"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_count(c.n), c.want) << c.n;
}

TEST(FormatCountTrimmed, Values) {
  const CountCase cases[] = {
      {12345, "1.23万"}, {12000, "1.2万"}, {10000, "1万"}, {9999, "9999"}, {123'456, "12.3万"}, {12'340'000, "1234万"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_count_trimmed(c.n), c.want) << c.n;
}

TEST(FormatCountApprox, Values) {
  // For 155, p is 10 and round(15.5) is 16, since halves round away from zero. 9949 stays "9900"
  // while 9950 moves to 万. Negative counts are below 9.95, so they keep one decimal. int64 max is
  // about 9.22e10 亿, which rounds with p = 1e9 to 92 × 1e9.
  const CountCase cases[] = {
      {5, "5.0"},         {1234, "1200"},        {155, "160"},      {9950, "1.0 万"},          {123'456, "12 万"},
      {99'499'999, "9900 万"}, {0, "0.0"},       {9, "9.0"},        {10, "10"},                {95, "95"},
      {9949, "9900"},     {99'500'000, "1.0 亿"}, {-7, "-7.0"},     {-12345, "-12345.0"},
      {std::numeric_limits<std::int64_t>::max(), "92000000000 亿"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_count_approx(c.n), c.want) << c.n;
}

struct FloatCase {
  double x;
  const char* want;
};

TEST(FormatCompactNumber, Values) {
  // -20000 stays unscaled because only values of at least 1e4 take a unit. NaN comes out through
  // the local spelling.
  const FloatCase cases[] = {
      {12500, "1.25 万"}, {20000, "2 万"}, {150'000'000, "1.5 亿"}, {9999.4, "9999"}, {0, "0"},
      {-20000, "-20000"}, {std::nan(""), "NaN"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_compact_number(c.x), c.want) << c.x;
}

TEST(TrimTwoDecimals, Values) {
  // 99.999 becomes "100.00" at two decimals. The zero loop stops at the point and only the point
  // is removed afterwards, so "100" keeps its zeros. 0.004 becomes "0.00" and trims to "0".
  const FloatCase cases[] = {
      {12.5, "12.5"}, {3.0, "3"}, {10.0, "10"}, {0.004, "0"}, {1.239, "1.24"}, {0, "0"}, {99.999, "100"}, {1.10, "1.1"},
  };
  for (const auto& c : cases) EXPECT_EQ(trim_two_decimals(c.x), c.want) << c.x;
}

TEST(FormatUsd, Values) {
  // 999.99 keeps two decimals, while 999.995 rounds to whole dollars with grouping. 0.0004 is
  // positive, so it prints "$0.000" rather than "$0".
  const FloatCase cases[] = {
      {1234.5, "$1,235"}, {12.5, "$12.50"}, {0.1234, "$0.123"}, {0, "$0"},          {-3, "$0"},
      {0.0004, "$0.000"}, {0.9995, "$1.00"}, {999.99, "$999.99"}, {999.995, "$1,000"}, {2.5e3 + 0.5, "$2,501"},
      // Far beyond the integers: saturates rather than overflowing.
      {1e25, "$9,223,372,036,854,775,807"},
      {std::numeric_limits<double>::infinity(), "$9,223,372,036,854,775,807"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_usd(c.x), c.want) << c.x;
}

TEST(FormatThousands, Values) {
  const CountCase cases[] = {
      {-1'234'567, "-1,234,567"}, {0, "0"}, {999, "999"}, {1000, "1,000"},
      {std::numeric_limits<std::int64_t>::min(), "-9,223,372,036,854,775,808"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_thousands(c.n), c.want) << c.n;
}

TEST(SplitUnit, Cases) {
  const struct {
    const char* text;
    const char* number;
    std::optional<std::string> unit;
  } cases[] = {
      {"12 万", "12", "万"}, {"1.23 亿", "1.23", "亿"}, {"12 3", "12 3", std::nullopt}, {"12 ", "12 ", std::nullopt},
      {"9999", "9999", std::nullopt}, {"a b c", "a b", "c"}, {"1 x2", "1 x2", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto [number, unit] = split_unit(c.text);
    EXPECT_EQ(number, c.number) << c.text;
    EXPECT_EQ(unit, c.unit) << c.text;
  }
}

TEST(FormatChange, Values) {
  // +250% is past 99.95, so it loses its decimal. Equal values give 0%, which takes ▲ because only
  // a negative change is ▼. A NaN current passes the nonzero test, so no threshold matches, and
  // round_saturating turns the NaN ratio into 0.
  const struct {
    double current;
    double previous;
    const char* want;
  } cases[] = {
      {11, 10, "▲10.0%"}, {9, 10, "▼10.0%"},  {35, 10, "▲250%"},       {200, 10, "▲20×"},
      {0, 0, "—"},        {5, 0, "新"},        {0, 5, "—"},             {10, 10, "▲0.0%"},
      {5, -1, "新"},      {5, std::nan(""), "新"}, {0, std::nan(""), "—"},
      // A ratio beyond the integers saturates; NaN counts as 0.
      {1e30, 1, "▲9223372036854775807×"}, {std::nan(""), 10, "▲0×"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_change(c.current, c.previous), c.want) << c.current << " " << c.previous;
}

TEST(RoundSaturating, Ends) {
  EXPECT_EQ(round_saturating(2.5), 3);
  EXPECT_EQ(round_saturating(-2.5), -3);
  EXPECT_EQ(round_saturating(std::nan("")), 0);
  // 1e19 lies beyond 2^63, about 9.22e18, so both signs saturate.
  EXPECT_EQ(round_saturating(1e19), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(round_saturating(-1e19), std::numeric_limits<std::int64_t>::min());
}

}  // namespace
}  // namespace lumivore::ui
