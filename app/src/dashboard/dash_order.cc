#include "dashboard/dash_order.h"

#include <bit>

namespace lumivore::dashboard {
namespace {

// Flips the magnitude bits of negative values so that signed integer order
// is the total order of the doubles.
std::int64_t total_order_key(double value) {
  const auto bits = std::bit_cast<std::int64_t>(value);
  return bits ^ static_cast<std::int64_t>(static_cast<std::uint64_t>(bits >> 63) >> 1);
}

}  // namespace

bool total_order_less(double a, double b) { return total_order_key(a) < total_order_key(b); }

bool agent_is_active(double today_sum, double yesterday_sum, bool running) {
  return today_sum > 0 || yesterday_sum > 0 || running;
}

bool agent_order_is_less(const AgentKey& a, const AgentKey& b) {
  if (a.running != b.running) return a.running;
  return total_order_less(b.today_sum, a.today_sum);
}

std::vector<Agent> order_agents(std::vector<AgentKey> keys) {
  stable_insertion_sort(keys, agent_order_is_less);
  std::vector<Agent> agents;
  agents.reserve(keys.size());
  for (const AgentKey& key : keys) agents.push_back(key.agent);
  return agents;
}

}  // namespace lumivore::dashboard
