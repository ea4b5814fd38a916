// The overview statistics: one snapshot of the user's agent activity over a
// range of days (totals, activity time, a weekly series, a weekday-by-hour
// table, ranked agents, projects and models, and six records), with the
// compact JSON form the desktop application caches.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/agent.h"
#include "index/reader.h"
#include "base/error.h"
#include "base/json.h"

namespace lumivore_core::overview {

struct AgentRow {
  std::optional<model::Agent> agent;  // none for ids this build does not know
  std::int64_t sessions = 0;
  std::int64_t calls = 0;
  std::int64_t tokens = 0;
  double cost = 0;
  std::int64_t first_ms = 0;
  std::int64_t last_ms = 0;

  friend bool operator==(const AgentRow&, const AgentRow&) = default;
};

struct ProjectRow {
  std::string path;
  std::string name;
  std::int64_t sessions = 0;
  std::int64_t tokens = 0;
  double cost = 0;

  friend bool operator==(const ProjectRow&, const ProjectRow&) = default;
};

struct ModelRow {
  std::string model;
  std::int64_t calls = 0;
  std::int64_t tokens = 0;
  double cost = 0;

  friend bool operator==(const ModelRow&, const ModelRow&) = default;
};

struct SessionRef {
  std::string key;
  std::string title;
  std::optional<model::Agent> agent;
  std::string project;

  friend bool operator==(const SessionRef&, const SessionRef&) = default;
};

// What the rows cut off after the first few add up to.
struct Rest {
  std::int64_t count = 0;
  std::int64_t tokens = 0;

  friend bool operator==(const Rest&, const Rest&) = default;
};

struct WeekTokens {
  std::string monday;  // "%Y-%m-%d"
  std::uint64_t tokens = 0;

  friend bool operator==(const WeekTokens&, const WeekTokens&) = default;
};

struct Biggest {
  SessionRef session;  // a session tree: a main session with its sub-agents
  std::int64_t tokens = 0;
  double cost = 0;
  friend bool operator==(const Biggest&, const Biggest&) = default;
};

struct Longest {
  SessionRef session;
  std::int64_t span_ms = 0;
  std::int64_t prompts = 0;
  friend bool operator==(const Longest&, const Longest&) = default;
};

struct BusiestDay {
  std::string date;
  std::int64_t tokens = 0;
  std::int64_t sessions = 0;
  std::int64_t prompts = 0;
  friend bool operator==(const BusiestDay&, const BusiestDay&) = default;
};

struct PriciestCall {
  SessionRef session;
  std::int64_t ts = 0;
  std::int64_t context_tokens = 0;
  double cost = 0;
  friend bool operator==(const PriciestCall&, const PriciestCall&) = default;
};

struct MostSubagents {
  SessionRef session;
  std::int64_t count = 0;
  friend bool operator==(const MostSubagents&, const MostSubagents&) = default;
};

struct LongestStretch {
  std::string date;
  std::int64_t minutes = 0;
  std::string project;
  friend bool operator==(const LongestStretch&, const LongestStretch&) = default;
};

struct Records {
  std::optional<Biggest> biggest;
  std::optional<Longest> longest;
  std::optional<BusiestDay> busiest_day;
  std::optional<PriciestCall> priciest_call;
  std::optional<MostSubagents> most_subagents;
  std::optional<LongestStretch> longest_stretch;

  friend bool operator==(const Records&, const Records&) = default;
};

using Heat = std::array<std::array<std::uint64_t, 24>, 7>;  // Monday first, local hours

struct Overview {
  std::int64_t range_days = 0;  // 0: all time
  std::string first_day;        // empty without activity
  std::int64_t days = 0;
  std::uint64_t agents = 0;
  std::int64_t tokens = 0;
  double cost = 0;
  std::int64_t fresh = 0;
  std::int64_t cache_read = 0;
  std::int64_t recent = 0;
  std::int64_t before = 0;
  std::int64_t sessions = 0;
  std::int64_t subagents = 0;
  std::int64_t prompts = 0;
  std::int64_t replies = 0;
  std::int64_t tool_calls = 0;
  std::int64_t tool_errors = 0;
  std::int64_t agent_minutes = 0;
  std::int64_t active_minutes = 0;
  std::int64_t active_days = 0;
  std::int64_t longest_streak = 0;
  std::vector<WeekTokens> weeks;
  std::vector<AgentRow> by_agent;
  Heat heat{};
  std::vector<ProjectRow> projects;  // at most 10
  Rest projects_rest;
  std::vector<ModelRow> models;  // at most 6
  Rest models_rest;
  Records records;

  friend bool operator==(const Overview&, const Overview&) = default;
};

// The JSON form: members in declaration order, absent values as null, a
// float that is not finite as null (read back as NaN).
json::Json to_json(const Overview& doc);
// The compact text of to_json.
std::string to_text(const Overview& doc);
// Every member must be present exactly once, except the records, which read
// as absent when missing; other members are skipped.
Result<Overview> from_json(const json::Json& value);
Result<Overview> parse(std::string_view text);

// The document for the last `days` local days up to now (0 or less: all
// time). Reads through the connection's views, so switched-off agents are
// left out; hidden and script-run session trees count nowhere. Fills two
// temporary tables on the connection and writes nothing else.
Result<Overview> load(index::Reader& db, std::int64_t days);
// The same as seen at `now_ms`, in the local time zone.
Result<Overview> load_at(index::Reader& db, std::int64_t days, std::int64_t now_ms);

}  // namespace lumivore_core::overview
