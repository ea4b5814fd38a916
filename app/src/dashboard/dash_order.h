// The dashboard's list orders: which agent comes first, how rank rows and
// quota shares are ranked before their cut, and how the quota chart's end
// labels stack. Every sort here is stable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "model/agent.h"

namespace lumivore::dashboard {

using lumivore_core::model::Agent;

// A group or agent counts as running below this age.
inline constexpr std::int64_t kRunningMs = 120'000;

// A stable insertion sort for short lists: an element only moves ahead of
// one it is strictly less than, so a comparator that is no strict weak
// order (a NaN, a plain less-than on floats) still leaves a defined result.
template <class T, class Less>
void stable_insertion_sort(std::vector<T>& items, Less less) {
  for (std::size_t i = 1; i < items.size(); ++i) {
    std::size_t j = i;
    while (j > 0 && less(items[i], items[j - 1])) --j;
    if (j == i) continue;
    T moving = std::move(items[i]);
    for (std::size_t k = i; k > j; --k) items[k] = std::move(items[k - 1]);
    items[j] = std::move(moving);
  }
}

// a before b in the IEEE 754 total order (-0 below +0, a positive NaN above
// everything).
bool total_order_less(double a, double b);

// What the agent order reads of one agent, taken once before sorting so a
// group crossing the running age mid-sort cannot break the order.
struct AgentKey {
  Agent agent = Agent::Claude;
  bool running = false;
  double today_sum = 0;
};

// Today's sum > 0, yesterday's sum > 0, or running.
bool agent_is_active(double today_sum, double yesterday_sum, bool running);
// Running first, then the larger today's sum.
bool agent_order_is_less(const AgentKey& a, const AgentKey& b);
// The agents of `keys` in the agent order; equals keep their place.
std::vector<Agent> order_agents(std::vector<AgentKey> keys);

// Larger value first (floats in total order), equals in their order, then
// the first `keep`.
template <class T, class Value>
void rank_and_cut(std::vector<T>& rows, Value value, std::size_t keep) {
  stable_insertion_sort(rows, [&](const T& a, const T& b) {
    if constexpr (std::is_floating_point_v<decltype(value(a))>) {
      return total_order_less(value(b), value(a));
    } else {
      return value(b) < value(a);
    }
  });
  if (rows.size() > keep) rows.resize(keep);
}

}  // namespace lumivore::dashboard
