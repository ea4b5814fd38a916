#include "index/usage_groups.h"

#include <algorithm>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>

#include "model/pricing.h"

namespace lumivore_core::index {
namespace {

using sqlite::Statement;

struct Sums {
  std::int64_t calls = 0, input = 0, output = 0, cache_write_5m = 0, cache_write_1h = 0, cache_read = 0,
               reasoning = 0;

  void add(const Sums& o) {
    calls += o.calls;
    input += o.input;
    output += o.output;
    cache_write_5m += o.cache_write_5m;
    cache_write_1h += o.cache_write_1h;
    cache_read += o.cache_read;
    reasoning += o.reasoning;
  }
};

// A group and a model, each as a small number: the group's interned text,
// or for days the call's quarter hour.
struct Slot {
  std::int64_t group = 0;
  std::uint32_t model = 0;
  bool operator==(const Slot&) const = default;
};

struct SlotHash {
  std::size_t operator()(const Slot& s) const {
    return std::hash<std::uint64_t>{}(static_cast<std::uint64_t>(s.group) * 0x9E3779B97F4A7C15ull ^ s.model);
  }
};

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

using Interned = std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>>;

std::uint32_t intern(Interned& ids, std::vector<std::string_view>& names, std::string_view text) {
  if (const auto it = ids.find(text); it != ids.end()) return it->second;
  const auto [it, fresh] = ids.emplace(std::string(text), static_cast<std::uint32_t>(names.size()));
  names.push_back(it->first);
  return it->second;
}

// The column a call's group is read from. The project is its session's,
// found once per session (resolve_projects) rather than joined to every row.
std::string_view group_column(UsageDim dim) {
  switch (dim) {
    case UsageDim::Total: return "NULL";
    case UsageDim::Agent: return "u.agent";
    case UsageDim::Model: return "u.model";
    case UsageDim::Project: return "u.session_key";
    case UsageDim::Day: return "u.secs";
    case UsageDim::Session: return "u.session_key";
  }
  return "NULL";
}

double cost_of(std::string_view model, const Sums& s) {
  const auto price = pricing::price_of(model);
  if (!price) return 0;
  // The order of the terms is the pricing expression's, so the sums price
  // to the same doubles as in SQL.
  return (static_cast<double>(s.input) * price->input + static_cast<double>(s.output) * price->output +
          static_cast<double>(s.cache_write_5m) * price->cache_write_5m +
          static_cast<double>(s.cache_write_1h) * price->cache_write_1h +
          static_cast<double>(s.cache_read) * price->cache_read) /
         1000000.0;
}

// One dimension's groups while the calls stream past.
struct Grouping {
  UsageDim dim = UsageDim::Total;
  int column = -1;  // the group's column, or -1 for the total
  Interned ids;
  std::vector<std::string_view> names;
  std::unordered_map<Slot, Sums, SlotHash> slots;
  // For the project, whose slots hold the interned session: each session's
  // project, by the session's id.
  std::vector<std::string> projects;
};

// Each session's project in `g.names`: the path its usage counts for, or
// "(unknown)" when it has none or its session row is missing, as a left
// join would give it. Few
// sessions are looked up one by one; once they are a good part of the
// index, one pass over the sessions costs less than as many look-ups.
Result<void> resolve_projects(sqlite::Connection& c, Grouping& g) {
  constexpr std::string_view kUnknown = "(unknown)";
  g.projects.assign(g.names.size(), std::string(kUnknown));
  if (g.names.empty()) return {};
  LV_TRY(const std::optional<std::int64_t> last_row, c.query_i64("SELECT max(rowid) FROM main.sessions"));
  const auto looked_up = static_cast<std::int64_t>(g.names.size());
  if (looked_up * 4 >= last_row.value_or(0)) {
    LV_TRY(Statement stmt, c.prepare("SELECT s.key, coalesce(nullif(" + sql::usage_project("s") +
                                     ", ''), '(unknown)') FROM sessions s"));
    for (;;) {
      LV_TRY(const bool more, stmt.step());
      if (!more) break;
      if (const auto it = g.ids.find(stmt.view(0)); it != g.ids.end()) g.projects[it->second] = stmt.text(1);
    }
    return {};
  }
  LV_TRY(Statement stmt, c.cached("SELECT coalesce(nullif(" + sql::usage_project("s") +
                                  ", ''), '(unknown)') FROM sessions s WHERE s.key = ?1"));
  for (std::size_t i = 0; i < g.names.size(); ++i) {
    stmt.bind(1, g.names[i]);
    LV_TRY(const bool row, stmt.step());
    if (row) g.projects[i] = stmt.text(0);
    stmt.reset();
  }
  return {};
}

Result<std::vector<UsageTotal>> totals_of(sqlite::Connection& c, Grouping& g,
                                          const std::vector<std::string_view>& models) {
  // A day's date is SQLite's own local date of its first quarter hour's
  // first second.
  // All of them in one statement: a statement per quarter hour cost more
  // in its steps and resets than the dates themselves.
  std::unordered_map<std::int64_t, std::string> dates;
  if (g.dim == UsageDim::Day) {
    std::vector<std::int64_t> quarters;
    for (const auto& [slot, sums] : g.slots) {
      if (dates.try_emplace(slot.group).second) quarters.push_back(slot.group);
    }
    std::string seconds = "[";
    for (const std::int64_t q : quarters) {
      if (seconds.size() > 1) seconds += ',';
      seconds += std::to_string(q * 900);
    }
    seconds += ']';
    LV_TRY(Statement date, c.cached("SELECT key, date(value, 'unixepoch', 'localtime') FROM json_each(?1)"));
    date.bind(1, seconds);
    for (;;) {
      LV_TRY(const bool row, date.step());
      if (!row) break;
      const std::int64_t at = date.i64(0);
      if (at >= 0 && static_cast<std::size_t>(at) < quarters.size() && !date.is_null(1))
        dates[quarters[static_cast<std::size_t>(at)]] = date.text(1);
    }
  }
  const auto group_name = [&](const Slot& slot) -> std::string_view {
    switch (g.dim) {
      case UsageDim::Total: return "all";
      case UsageDim::Day: return dates.at(slot.group);
      case UsageDim::Project: return g.projects[static_cast<std::size_t>(slot.group)];
      default: return g.names[static_cast<std::size_t>(slot.group)];
    }
  };

  // By group, then model in text order: each group's costs add up in the
  // order SQLite's grouped sums added them.
  std::map<std::pair<std::string_view, std::string_view>, Sums> by_group;
  for (const auto& [slot, sums] : g.slots) by_group[{group_name(slot), models[slot.model]}].add(sums);

  std::vector<UsageTotal> totals;
  for (const auto& [key, sums] : by_group) {
    if (totals.empty() || totals.back().key != key.first) totals.push_back(UsageTotal{.key = std::string(key.first)});
    UsageTotal& t = totals.back();
    t.calls += sums.calls;
    t.input += sums.input;
    t.output += sums.output;
    t.cache_writes += sums.cache_write_5m + sums.cache_write_1h;
    t.cache_reads += sums.cache_read;
    t.reasoning += sums.reasoning;
    t.cost += cost_of(key.second, sums);
  }
  // Equal costs in descending key order, as SQLite's sort left them (and
  // the reports print them).
  std::sort(totals.begin(), totals.end(), [](const UsageTotal& a, const UsageTotal& b) {
    return a.cost != b.cost ? a.cost > b.cost : a.key > b.key;
  });
  return totals;
}

}  // namespace

Result<std::vector<std::vector<UsageTotal>>> grouped_usage(sqlite::Connection& c, std::span<const UsageDim> dims,
                                                           const CallSource& source, const sql::Scope& scope) {
  // Columns 0-7 are the model, the call count and the token sums; the
  // groups' follow.
  std::string columns =
      "u.model, u.calls, u.input, u.output, u.cache_write_5m, u.cache_write_1h, u.cache_read, u.reasoning";
  std::vector<Grouping> groupings;
  groupings.reserve(dims.size());
  int next_column = 8;
  for (const UsageDim dim : dims) {
    Grouping& g = groupings.emplace_back();
    g.dim = dim;
    if (dim == UsageDim::Total) continue;
    columns += ", ";
    columns += group_column(dim);
    g.column = next_column++;
  }

  Interned model_ids;
  std::vector<std::string_view> models;
  const std::string exclusion = sql::own_run_exclusion(scope, "u.session_key");
  for (const std::string& part : source.parts) {
    LV_TRY(Statement stmt, c.cached("SELECT " + columns + " FROM " + part + " WHERE true" + exclusion));
    source.bind(stmt);
    for (;;) {
      LV_TRY(const bool more, stmt.step());
      if (!more) break;
      // A row is one call, or a quarter hour's sums of one session's calls.
      const std::uint32_t model = intern(model_ids, models, stmt.view(0));
      const Sums call{.calls = stmt.i64(1),
                      .input = stmt.i64(2),
                      .output = stmt.i64(3),
                      .cache_write_5m = stmt.i64(4),
                      .cache_write_1h = stmt.i64(5),
                      .cache_read = stmt.i64(6),
                      .reasoning = stmt.i64(7)};
      for (Grouping& g : groupings) {
        Slot slot{.model = model};
        if (g.dim == UsageDim::Day) {
          // Every zone's offset is a whole number of quarter hours, so a
          // quarter hour never straddles a local midnight.
          const std::int64_t seconds = stmt.i64(g.column);
          slot.group = seconds / 900 - (seconds % 900 < 0 ? 1 : 0);
        } else if (g.column >= 0) {
          slot.group = intern(g.ids, g.names, stmt.view(g.column));
        }
        g.slots[slot].add(call);
      }
    }
  }

  std::vector<std::vector<UsageTotal>> out;
  out.reserve(groupings.size());
  for (Grouping& g : groupings) {
    if (g.dim == UsageDim::Project) LV_CHECK(resolve_projects(c, g));
    LV_TRY(std::vector<UsageTotal> totals, totals_of(c, g, models));
    out.push_back(std::move(totals));
  }
  return out;
}

}  // namespace lumivore_core::index
