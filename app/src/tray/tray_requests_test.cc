/*
 * Checks the swim table at the 90-second edge and the request gate: the first tick asks, an
 * outstanding request blocks, an applied reply blocks repeats, and a failed reply lets the same
 * stamps ask again.
 */
#include "tray/tray_requests.h"

#include <gtest/gtest.h>

namespace lumivore::tray {
namespace {

using perf::Swim;

TEST(TraySwim, Table) {
  constexpr std::int64_t kNow = 1'000'000'000;
  struct Case {
    Swim mode;
    bool reduce;
    std::int64_t ago;
    bool want;
  };
  // Under Auto only 89,000 ms without reduced motion swims; Never and Always ignore both the
  // motion setting and the age.
  const Case cases[] = {
      {Swim::Never, false, 89'000, false}, {Swim::Never, true, 90'000, false},
      {Swim::Always, false, 90'000, true}, {Swim::Always, true, 89'000, true},
      {Swim::Auto, false, 89'000, true},   {Swim::Auto, false, 90'000, false},
      {Swim::Auto, true, 89'000, false},   {Swim::Auto, true, 90'000, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(swim_decision(c.mode, c.reduce, kNow, kNow - c.ago), c.want)
        << static_cast<int>(c.mode) << " " << c.reduce << " " << c.ago;
}

TEST(TrayRequests, FirstTickAsksAtOnceAndNeverTwice) {
  StatusRequests r;
  const auto first = r.next(0, 5);
  ASSERT_TRUE(first);
  // Blocked even though both stamps changed, because the first request is still out.
  EXPECT_FALSE(r.next(1, 6));  // one outstanding
  r.replied(*first, true);
  EXPECT_FALSE(r.next(0, 5));  // nothing changed
  EXPECT_TRUE(r.next(0, 6));   // a new minute
}

TEST(TrayRequests, NewGenerationAsks) {
  StatusRequests r;
  r.replied(*r.next(3, 5), true);
  EXPECT_FALSE(r.next(3, 5));
  EXPECT_TRUE(r.next(4, 5));
}

TEST(TrayRequests, FailedReplyAsksAgain) {
  StatusRequests r;
  const auto first = r.next(0, 5);
  r.replied(*first, false);
  EXPECT_FALSE(r.outstanding());
  EXPECT_TRUE(r.next(0, 5));
}

}  // namespace
}  // namespace lumivore::tray
