// The records that the index's read queries return (declared on `Reader` in
// index/reader.h): sessions, messages, usage and cost totals, quota readings and
// search hits.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/agent.h"
#include "base/error.h"
#include "base/sqlite.h"

namespace lumivore_core::model {

// One session as every session query returns it, built by
// index::session_from_row from the fixed session column list.
struct SessionInfo {
  std::string key;
  Agent agent = Agent::Claude;  // an id this build does not know reads as Claude
  SessionKind kind = SessionKind::Main;
  std::optional<std::string> parent_key;
  std::string title;  // custom title, else AI title, else first prompt
  std::string project_path;
  std::string project;  // the last component of project_path
  std::optional<std::string> git_branch;
  std::optional<std::string> model;
  std::optional<std::string> source;
  std::int64_t created_at = 0;  // epoch ms
  std::int64_t updated_at = 0;
  std::int64_t user_msgs = 0;
  std::int64_t assistant_msgs = 0;
  std::string file_path;
  std::int64_t subagents = 0;  // sessions whose parent is this one
  bool is_auto = false;        // the stored `auto`: started by a script
  std::optional<bool> hidden;  // the user's flag; none when never chosen
  bool starred = false;
  std::string note;

  friend bool operator==(const SessionInfo&, const SessionInfo&) = default;
};

// A stored message read back: a MsgRow with its place in the session.
struct Message {
  std::int64_t seq = 0;
  std::optional<std::int64_t> ts;
  MsgKind kind = MsgKind::Meta;
  std::optional<std::string> name;
  std::string text;
  std::optional<std::string> detail;
  bool is_error = false;
  std::int64_t offset = 0;

  friend bool operator==(const Message&, const Message&) = default;
};

}  // namespace lumivore_core::model

namespace lumivore_core::index {

// Maps one row whose first 19 columns are the session column list. A NULL
// or wrongly typed value where the record needs one is an error.
Result<model::SessionInfo> session_from_row(const sqlite::Statement& row);

struct SessionFilter {
  std::optional<model::Agent> agent = std::nullopt;
  std::optional<std::string> project = std::nullopt;  // an exact project path
  // Matched anywhere in the titles and first prompt; % and _ are wildcards.
  std::optional<std::string> title = std::nullopt;
  bool starred_only = false;  // lists hidden starred sessions too
  bool include_hidden = false;
  std::int64_t limit = -1;  // SQLite reads a negative limit as none
  std::int64_t offset = 0;
};

struct ProjectRow {
  std::string path;
  std::string name;
  std::int64_t sessions = 0;
  std::int64_t updated_at = 0;
};

struct DayRow {
  std::string day;  // "%Y-%m-%d", local time
  std::int64_t sessions = 0;  // sessions with a prompt that day
  std::int64_t prompts = 0;
};

struct TimedMessage {
  std::string session_key;
  std::optional<std::string> parent_key;
  bool prompt = false;  // one of the user's own prompts
  model::Message message;
};

enum class UsageDim { Total, Agent, Model, Project, Day, Session };

struct UsageTotal {
  std::string key;  // "all" for Total, "(unknown)" for calls without a project
  std::int64_t calls = 0;
  std::int64_t input = 0;
  std::int64_t output = 0;
  std::int64_t cache_writes = 0;
  std::int64_t cache_reads = 0;
  std::int64_t reasoning = 0;
  double cost = 0;
};

struct SessionUsage {
  std::int64_t tokens = 0;
  double cost = 0;
};

// One model call.
struct UsageCall {
  std::string session_key;
  std::optional<std::string> parent_key;
  std::int64_t ts = 0;
  std::string model;
  std::int64_t input = 0;
  std::int64_t output = 0;
  std::int64_t cache_writes = 0;
  std::int64_t cache_reads = 0;
  double cost = 0;
  std::int64_t reasoning = 0;
};

struct RecentCall {
  std::int64_t ts = 0;
  model::Agent agent = model::Agent::Claude;
  std::string model;
  std::string project;  // the project's name; empty when the session is missing
  std::int64_t input = 0;  // input plus cache writes
  std::int64_t output = 0;
  std::int64_t cache_reads = 0;
  double cost = 0;
};

struct ModelEffort {
  model::Agent agent = model::Agent::Claude;
  std::string model;
  std::string effort;  // empty when unknown
  std::int64_t tokens = 0;
  double cost = 0;
  std::int64_t calls = 0;
  std::int64_t input = 0;
  std::int64_t output = 0;
  std::int64_t cache_writes = 0;
  std::int64_t cache_reads = 0;
};

// A top-level session with recent activity in it or its sub-agents.
struct LiveSession {
  model::SessionInfo session;
  std::int64_t updated_at = 0;  // the family's last update
  std::int64_t subagents = 0;   // sub-agents updated since the active-since time
  std::int64_t tokens = 0;      // the family's tokens since the counted-since time
  std::int64_t calls = 0;
};

// Every agent, with or without usage, maps to a list of the same length.
using TokenBuckets = std::map<model::Agent, std::vector<double>>;

// The most buckets one token_buckets call fills: the list of every agent is
// allocated up front, so an absurd span must not decide its size.
inline constexpr std::int64_t kMaxTokenBuckets = 100'000;

struct SearchFilter {
  std::optional<model::Agent> agent = std::nullopt;
  std::optional<std::string> project = std::nullopt;  // an exact project path
  std::optional<std::int64_t> since = std::nullopt;   // epoch ms
  std::optional<std::int64_t> until = std::nullopt;   // epoch ms, exclusive
};

struct SearchHit {
  model::SessionInfo session;
  std::int64_t seq = -1;  // -1 for a title hit
  model::MsgKind kind = model::MsgKind::Meta;
  std::string snippet;  // line feeds replaced by blanks
  std::optional<std::int64_t> ts;  // a title hit's is the session's updated_at
  std::optional<std::string> parent_title;  // of a sub-agent whose parent is indexed
};

}  // namespace lumivore_core::index
