/*
 * Computes the dashboard page's derived figures from a DashData snapshot: headline sums over
 * bucketed series, the lists panel's layout size, per-agent cards, and the animation and refresh
 * decisions. The sums go through window_sum, which adds a bucket range across several series, with
 * bucket_now clamped to the last bucket. agent_cards merges live rows per agent, attaches that
 * agent's today series by its index in data.agents, then orders the cards through order_agents.
 * Cards hold pointers into data.today_series, so they are only valid while that DashData lives.
 */
#include "dashboard/dash_page.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

#include "dashboard/dash_order.h"

namespace lumivore::dashboard {
namespace {

// A bucket_now past the end still indexes the last bucket.
std::size_t clamped_bucket(const DashData& data) { return std::min<std::size_t>(data.bucket_now, kBuckets - 1); }

// Buckets first .. last of every series; a short series counts 0.
double window_sum(const std::vector<std::vector<double>>& series, std::size_t first, std::size_t last) {
  double sum = 0;
  for (const auto& values : series) {
    // The loop is bounded by each series' size, so a shorter series adds only the buckets it has.
    for (std::size_t k = first; k <= last && k < values.size(); ++k) sum += values[k];
  }
  return sum;
}

}  // namespace

// A content width of 1168 gives exactly 900 and is not narrow, while 1167 is.
bool is_narrow(double content_width) { return content_width - 220 - 48 < 900; }

int lists_height(const DashData& data, bool narrow) {
  int ranks = 0;
  int counted = 0;
  // Each nonempty rank list costs 32 per row plus 48, with 20 between lists; e.g. 3 models and 2
  // projects give 144 + 112 + 20 = 276.
  for (const std::size_t n : {data.top_models.size(), data.top_projects.size(), data.quota_shares.size()}) {
    if (n == 0) continue;
    ranks += 32 * static_cast<int>(n) + 48;
    ++counted;
  }
  ranks = counted == 0 ? 20 : ranks + 20 * (counted - 1);
  const int recent = 28 * static_cast<int>(data.recent_calls.size()) + 48;
  // Narrow stacks ranks above recent with a 24 gap, while wide takes the taller of the two.
  return narrow ? ranks + 24 + recent : std::max(ranks, recent);
}

double today_sum(const DashData& data) { return window_sum(data.today_series, 0, kBuckets - 1); }

double yesterday_same_time(const DashData& data) {
  return window_sum(data.yesterday_series, 0, clamped_bucket(data));
}

double last_hour(const DashData& data) {
  const std::size_t b = clamped_bucket(data);
  // The start is b minus up to 11 buckets and never underflows below 0; at bucket 5 the window is
  // 0..5.
  return window_sum(data.today_series, b - std::min<std::size_t>(data.bucket_now, 11), b);
}

std::int64_t rate_per_minute(const std::vector<double>& series, std::size_t bucket_now) {
  const std::size_t b = std::min<std::size_t>(bucket_now, kBuckets - 1);
  double sum = 0;
  // Sums up to three buckets ending at b (fewer near bucket 0), then divides by 15 and rounds;
  // e.g. 300 tokens gives 20.
  for (std::size_t k = b >= 2 ? b - 2 : 0; k <= b && k < series.size(); ++k) sum += series[k];
  return static_cast<std::int64_t>(std::round(sum / 15));
}

// Exactly kRunningMs since last activity already counts as not running.
bool group_running(const LiveRow& row, std::int64_t now) { return now - row.last_active < kRunningMs; }

int running_projects(const DashData& data, std::int64_t now) {
  return static_cast<int>(
      std::count_if(data.live.begin(), data.live.end(), [&](const LiveRow& row) { return group_running(row, now); }));
}

std::vector<AgentCard> agent_cards(const DashData& data, std::int64_t now) {
  std::vector<AgentCard> cards;
  for (const LiveRow& row : data.live) {
    auto card = std::find_if(cards.begin(), cards.end(), [&](const AgentCard& c) { return c.agent == row.agent; });
    if (card == cards.end()) {
      AgentCard fresh;
      fresh.agent = row.agent;
      fresh.latest = row;
      cards.push_back(std::move(fresh));
      card = cards.end() - 1;
    } else if (row.last_active >= card->latest.last_active) {
      card->latest = row;  // a tie goes to the later one in the list
    }
    // A card is running if any of its agent's rows is.
    card->running = card->running || group_running(row, now);
  }
  for (AgentCard& card : cards) {
    auto at = std::find(data.agents.begin(), data.agents.end(), card.agent);
    // Agents absent from data.agents, or without a matching series, keep series null, today 0 and
    // rate 0.
    if (at == data.agents.end()) continue;
    const auto index = static_cast<std::size_t>(at - data.agents.begin());
    if (index >= data.today_series.size()) continue;
    card.series = &data.today_series[index];
    card.today = std::accumulate(card.series->begin(), card.series->end(), 0.0);
    card.rate = rate_per_minute(*card.series, data.bucket_now);
  }
  std::vector<AgentKey> keys;
  keys.reserve(cards.size());
  for (const AgentCard& card : cards) keys.push_back({card.agent, card.running, card.today});
  // Keys are read once from the finished cards, so the sort compares fixed values.
  const std::vector<Agent> order = order_agents(std::move(keys));
  std::vector<AgentCard> ordered;
  ordered.reserve(cards.size());
  for (const Agent agent : order) {
    // Every agent in order came from cards, so find_if always finds its card.
    ordered.push_back(*std::find_if(cards.begin(), cards.end(), [&](const AgentCard& c) { return c.agent == agent; }));
  }
  return ordered;
}

bool should_swim(perf::Swim mode, bool window_active, bool page_shown, bool reduce_motion,
                 const std::vector<LiveRow>& live, std::int64_t now) {
  // Always repaints regardless of window, page or motion settings. Otherwise the cards repaint
  // only with an active window, a shown page, no reduced motion and at least one running group.
  if (mode == perf::Swim::Always) return true;
  if (!window_active || mode == perf::Swim::Never) return false;
  if (!page_shown || reduce_motion) return false;
  return std::any_of(live.begin(), live.end(), [&](const LiveRow& row) { return group_running(row, now); });
}

double pulse(double seconds, bool reduce_motion) {
  if (reduce_motion) return 1.0;
  // This has a period of 1.6 s and ranges from 0.6 to 1.0.
  return 0.8 + 0.2 * std::sin(2 * std::numbers::pi * seconds / 1.6);
}

bool refresh_needed(bool force, std::uint64_t generation, std::uint64_t seen_generation, int minute,
                    int loaded_minute) {
  return force || generation != seen_generation || minute != loaded_minute;
}

}  // namespace lumivore::dashboard
