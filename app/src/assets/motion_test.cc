// The spinner's phase comes from the application's clock: pinned, it
// stands still; advanced, it turns.
#include <gtest/gtest.h>

#include "assets/motion.h"
#include "format/clock.h"

namespace lumivore::assets {
namespace {

TEST(Motion, SpinnerAngleByElapsedTime) {
  const struct {
    qint64 ms;
    qreal angle;
  } cases[] = {{0, 0}, {250, 90}, {999, 359.64}, {1000, 0}, {2500, 180}, {-250, 270}};
  for (const auto& c : cases) EXPECT_NEAR(spinner_angle(c.ms), c.angle, 1e-9) << c.ms;
}

TEST(Motion, APinnedClockHoldsThePhase) {
  lumivore::ui::PinnedClock clock(1'778'500'140'000);
  const qint64 first = animation_elapsed_ms();
  EXPECT_EQ(animation_elapsed_ms(), first);
  lumivore::ui::advance_clock(std::chrono::milliseconds(250));
  EXPECT_EQ(animation_elapsed_ms(), first + 250);
}

}  // namespace
}  // namespace lumivore::assets
