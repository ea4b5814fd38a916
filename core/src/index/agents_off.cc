#include "index/agents_off.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <shared_mutex>

namespace lumivore_core::index {
namespace {

struct SwitchedOff {
  std::shared_mutex mu;
  std::vector<std::string> ids;  // guarded by mu
  std::atomic<std::uint64_t> generation{0};
};

SwitchedOff& switched_off() {
  static SwitchedOff state;
  return state;
}

// Agent ids are the only values spliced into SQL text here: a view's
// definition cannot take parameters, and the ids come from our own table.
std::string views_sql(const std::vector<std::string>& ids) {
  std::string sql = "DROP VIEW IF EXISTS temp.sessions; DROP VIEW IF EXISTS temp.usage; "
                    "DROP VIEW IF EXISTS temp.messages; DROP VIEW IF EXISTS temp.usage_rollup;";
  if (ids.empty()) return sql;
  std::string list;
  for (const std::string& id : ids) {
    if (!list.empty()) list += ", ";
    list += sqlite::quote_literal(id);
  }
  sql += " CREATE TEMP VIEW sessions AS SELECT * FROM main.sessions WHERE agent NOT IN (" + list + ");";
  sql += " CREATE TEMP VIEW usage AS SELECT * FROM main.usage WHERE agent NOT IN (" + list + ");";
  // Bound when used: a reader looks for the table before it reads the view.
  sql += " CREATE TEMP VIEW usage_rollup AS SELECT * FROM main.usage_rollup WHERE agent NOT IN (" + list + ");";
  sql += " CREATE TEMP VIEW messages AS SELECT * FROM main.messages"
         " WHERE session_key NOT IN (SELECT key FROM main.sessions WHERE agent IN (" + list + "));";
  return sql;
}

}  // namespace

void set_agents_off(const std::vector<std::string>& ids) {
  std::vector<std::string> kept;
  kept.reserve(ids.size());
  for (const std::string& id : ids) {
    if (auto agent = model::Agent::parse(id)) kept.emplace_back(agent->id());
  }
  std::ranges::sort(kept);
  kept.erase(std::unique(kept.begin(), kept.end()), kept.end());

  SwitchedOff& s = switched_off();
  std::unique_lock lock(s.mu);
  if (kept == s.ids) return;
  s.ids = std::move(kept);
  s.generation.fetch_add(1, std::memory_order_release);
}

std::vector<std::string> agents_off() {
  SwitchedOff& s = switched_off();
  std::shared_lock lock(s.mu);
  return s.ids;
}

bool is_off(model::Agent agent) {
  SwitchedOff& s = switched_off();
  std::shared_lock lock(s.mu);
  return std::ranges::find(s.ids, agent.id()) != s.ids.end();
}

std::uint64_t agents_off_generation() { return switched_off().generation.load(std::memory_order_acquire); }

Result<void> FilteredViews::sync(sqlite::Connection& conn) {
  // A writer raises the generation after replacing the set, so a copy taken
  // after this read is at least as new; at worst the next call rebuilds again.
  const std::uint64_t current = agents_off_generation();
  if (current == generation_) return {};
  if (auto r = conn.exec(views_sql(agents_off())); !r) {
    if (reported_ != current) {
      std::fprintf(stderr, "[db] agents left out: %s\n", r.error().to_string().c_str());
      reported_ = current;
    }
    return r;
  }
  generation_ = current;
  return {};
}

}  // namespace lumivore_core::index
