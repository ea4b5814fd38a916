#include "overview/overview_check.h"

namespace lumivore::overview {

using std::chrono::ceil;
using std::chrono::milliseconds;

namespace {

// An armed wake-up is never moved or doubled.
CheckOutcome wake_after(std::chrono::steady_clock::duration rest, bool wake_pending) {
  if (wake_pending) return {};
  return {CheckOutcome::Kind::ArmWake, ceil<milliseconds>(rest)};
}

CheckOutcome outdated(const CheckInput& in) {
  if (in.loading) return {};
  if (in.failed && in.failed->generation == in.generation && in.failed->agents_off == in.agents_off) {
    const auto age = in.now - in.failed->at;
    if (age < in.interval) return wake_after(in.interval - age, in.wake_pending);
  }
  return {CheckOutcome::Kind::Load, milliseconds(0)};
}

}  // namespace

CheckOutcome check_freshness(const CheckInput& in) {
  if (!in.result || in.result->agents_off != in.agents_off) return outdated(in);
  if (in.result->generation == in.generation) return {};
  const auto age = in.now - in.result->loaded_at;
  if (age >= in.interval) return outdated(in);
  return wake_after(in.interval - age, in.wake_pending);
}

}  // namespace lumivore::overview
