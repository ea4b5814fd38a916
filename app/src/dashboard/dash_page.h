// The page's own figures: headline sums, the working-agent cards, the
// narrow decision, the lists panel's height and the two clocks' rules.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "app_state/perf.h"
#include "dashboard/dash_data.h"

namespace lumivore::dashboard {

// Of the window's content width: the lists stack below 1168 px.
bool is_narrow(double content_width);
// The lists panel's height for its row counts.
int lists_height(const DashData& data, bool narrow);

double today_sum(const DashData& data);
// Yesterday up to the current bucket: the comparison's reference.
double yesterday_same_time(const DashData& data);
// The current bucket and up to 11 before it.
double last_hour(const DashData& data);
// Tokens per minute over the last three buckets, halves away from zero.
std::int64_t rate_per_minute(const std::vector<double>& series, std::size_t bucket_now);

bool group_running(const LiveRow& row, std::int64_t now);
int running_projects(const DashData& data, std::int64_t now);

struct AgentCard {
  Agent agent = Agent::Claude;
  bool running = false;
  LiveRow latest;                  // the agent's group with the greatest last
  const std::vector<double>* series = nullptr;  // none when not among agents
  double today = 0;
  std::int64_t rate = 0;
};
// One card per distinct agent of `live`: running first, then today's sum,
// equals in the order they first appear.
std::vector<AgentCard> agent_cards(const DashData& data, std::int64_t now);

// Whether the 50 ms tick repaints the cards.
bool should_swim(perf::Swim mode, bool window_active, bool page_shown, bool reduce_motion,
                 const std::vector<LiveRow>& live, std::int64_t now);
// 0.8 + 0.2 sin(2πs / 1.6); 1 with reduced motion.
double pulse(double seconds, bool reduce_motion);

// The refresh rule: a forced refresh always loads; otherwise a new store
// generation or a new local minute.
bool refresh_needed(bool force, std::uint64_t generation, std::uint64_t seen_generation, int minute,
                    int loaded_minute);

}  // namespace lumivore::dashboard
