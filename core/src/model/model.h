// Parse results: what one parse of one log yields, and the only thing that
// crosses from the adapters to the batch writer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/file_ref.h"
#include "model/agent.h"

namespace lumivore_core::model {

struct MsgRow {
  std::optional<std::int64_t> ts;  // epoch ms of the source record
  MsgKind kind = MsgKind::Meta;
  std::optional<std::string> name;  // tool name or a meta label
  std::string text;
  std::optional<std::string> detail;  // shown on demand
  bool is_error = false;
  std::int64_t offset = 0;  // first byte of the source line

  friend bool operator==(const MsgRow&, const MsgRow&) = default;
};

struct UsageRow {
  std::string dedup_key;  // unique across the whole index
  std::int64_t ts = 0;
  std::string model;
  std::string effort;  // empty when unknown
  std::int64_t input = 0;  // uncached input only
  std::int64_t output = 0;
  std::int64_t cache_write_5m = 0;
  std::int64_t cache_write_1h = 0;
  std::int64_t cache_read = 0;
  std::int64_t reasoning = 0;

  friend bool operator==(const UsageRow&, const UsageRow&) = default;
};

struct Quota {
  Agent agent = Agent::Claude;
  std::int64_t ts = 0;  // epoch ms
  std::string plan;
  double used_percent = 0;
  std::int64_t window_minutes = 0;
  std::int64_t resets_at = 0;  // epoch seconds; below 1 means unknown

  friend bool operator==(const Quota&, const Quota&) = default;
};

// One usage row's cost, as the cost-points query returns it.
struct CostPoint {
  std::int64_t ts = 0;
  std::string project;
  double cost = 0;
};

struct FileDelta {
  // File bookkeeping; always written.
  std::string path;  // lossy UTF-8 of the discovered path
  Agent agent = Agent::Claude;
  std::uint64_t size = 0;
  std::int64_t mtime = 0;
  std::uint64_t offset = 0;  // where the next parse resumes
  std::string state;         // ParseState JSON text
  bool full_replace = false;
  std::uint64_t skipped_lines = 0;  // over-long lines the parse passed over; reported, not stored
  // Lines that are not JSON, and records with counts no call has; reported,
  // not stored.
  std::uint64_t damaged_lines = 0;

  // Session fields; written only when `key` is not empty.
  std::string key;
  std::string native_id;
  std::optional<std::string> parent_key;
  std::optional<SessionKind> kind;
  std::optional<std::string> custom_title;
  std::optional<std::string> ai_title;
  std::optional<std::string> first_prompt;
  std::optional<std::string> project_path;
  bool relocated = false;
  std::optional<std::string> git_branch;
  std::optional<std::string> model;
  std::optional<std::string> source;
  std::optional<std::int64_t> created_at;
  std::optional<std::int64_t> updated_at;
  std::int64_t user_msgs = 0;
  std::int64_t assistant_msgs = 0;
  std::vector<MsgRow> messages;
  std::vector<UsageRow> usage;

  // Quota readings; written whatever the key.
  std::optional<Quota> quota;
  std::vector<Quota> quota_samples;

  // A fresh delta for a parse of `file` from `start`: full_replace exactly
  // when start is 0.
  static FileDelta make(const adapters::FileRef& file, std::uint64_t start, std::string key);
};

}  // namespace lumivore_core::model
