// Whether the selected range's result may stay on screen: the rule every
// showing of the page runs before it picks its document. Pure, so the rule
// is tested without a store, a pool or a timer.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "overview/overview_cache.h"

namespace lumivore::overview {

// A load that failed, so the same one is not retried at once: it may run
// again after the range's interval, or as soon as the index or the
// switched-off agents change.
struct FailedLoad {
  std::chrono::steady_clock::time_point at;
  std::uint64_t generation = 0;
  std::vector<std::string> agents_off;
};

struct CheckInput {
  const std::optional<OverviewResult>& result;
  const std::optional<FailedLoad>& failed;
  std::uint64_t generation = 0;
  const std::vector<std::string>& agents_off;
  std::chrono::steady_clock::time_point now;
  std::chrono::seconds interval;
  bool loading = false;       // a load of any range is in flight
  bool wake_pending = false;  // a wake-up is armed
};

struct CheckOutcome {
  enum class Kind : std::uint8_t { Keep, Load, ArmWake };
  Kind kind = Kind::Keep;
  std::chrono::milliseconds wait{0};  // for ArmWake

  friend bool operator==(const CheckOutcome&, const CheckOutcome&) = default;
};

CheckOutcome check_freshness(const CheckInput& in);

}  // namespace lumivore::overview
