// Test base: local days are Berlin's (a zone with daylight saving) and the
// application clock stands at a fixed time while a test runs.
#pragma once

#include <gtest/gtest.h>
#include <time.h>

#include <chrono>
#include <cstdint>
#include <optional>

#include "analysis/days.h"
#include "format/clock.h"
#include "testing/temp_env.h"

namespace lumivore::journal {

inline lumivore_core::analysis::Date ymd(int y, unsigned m, unsigned d) {
  return std::chrono::year{y} / std::chrono::month{m} / std::chrono::day{d};
}

// Epoch ms of a local time on a date.
inline std::int64_t local_ms(lumivore_core::analysis::Date date, int hour, int minute, int second = 0) {
  return lumivore_core::analysis::day_bounds(date).first + ((hour * 60 + minute) * 60 + second) * 1000LL;
}

class ZoneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env_.emplace().set("TZ", "Europe/Berlin");
    ::tzset();
  }
  void TearDown() override {
    clock_.reset();
    env_.reset();
    ::tzset();
  }
  // Pins "now" at a local time.
  void at(lumivore_core::analysis::Date date, int hour, int minute) { clock_.emplace(local_ms(date, hour, minute)); }

  std::optional<lumivore_core::testing::ScopedEnv> env_;
  std::optional<ui::PinnedClock> clock_;
};

}  // namespace lumivore::journal
