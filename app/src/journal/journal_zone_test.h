// Test base: local days are Berlin's (a zone with daylight saving) and the
// application clock stands at a fixed time while a test runs.
#pragma once

#include <gtest/gtest.h>
#include <time.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/day.h"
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

// A session of the day with a message at each of `times` (at least one).
inline lumivore_core::analysis::DaySession session(std::string key, lumivore_core::model::Agent agent,
                                                   std::vector<std::int64_t> times, std::string title = "t") {
  lumivore_core::analysis::DaySession s;
  s.session.key = std::move(key);
  s.session.agent = agent;
  s.session.title = std::move(title);
  s.session.project = "proj";
  for (const std::int64_t t : times) {
    lumivore_core::model::Message m;
    m.ts = t;
    s.msgs.push_back(m);
  }
  s.first = times.front();
  s.last = times.back();
  return s;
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
