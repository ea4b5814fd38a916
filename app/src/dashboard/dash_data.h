// The dashboard's one data document and its loader: today's tokens by
// agent, the rank lists, the newest calls, the quota rows and series and
// today's running work. The loader runs as one job on "ui-queries" over
// that thread's connection; the views only read the finished document.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "index/reader.h"
#include "model/agent.h"
#include "model/model.h"
#include "model/queries.h"
#include "quota/claude.h"
#include "store/live_rows.h"
#include "store/shared.h"

namespace lumivore::dashboard {

using lumivore_core::model::Agent;

inline constexpr std::int64_t kBucketMs = 300'000;
inline constexpr std::size_t kBuckets = 288;
inline constexpr std::int64_t kDayMs = 86'400'000;
inline constexpr std::int64_t kHourMs = 3'600'000;
inline constexpr std::int64_t kQuarterMs = 900'000;
// Claude readings the dashboard is handed: the last 9 days.
inline constexpr std::int64_t kClaudeCutoffMs = 777'600'000;
inline constexpr std::size_t kTopRows = 6;
inline constexpr std::int64_t kRecentCalls = 14;

inline constexpr char kUnknownKey[] = "(unknown)";  // the index's key of project-less usage
inline constexpr char kUnassigned[] = "(未归属)";

struct RankRow {
  std::string name;
  std::int64_t tokens = 0;  // input + output + cache writes + cache reads
  double cost = 0;
  friend bool operator==(const RankRow&, const RankRow&) = default;
};

struct ProjectRankRow {
  std::string path;  // empty for calls without a project
  std::string name;
  std::int64_t tokens = 0;
  double cost = 0;
  friend bool operator==(const ProjectRankRow&, const ProjectRankRow&) = default;
};

struct QuotaShareRow {
  std::string project;
  Agent agent = Agent::Codex;
  double points = 0;
  friend bool operator==(const QuotaShareRow&, const QuotaShareRow&) = default;
};

struct QuotaRow {
  std::optional<double> remaining;  // percent of the window still free
  std::optional<std::string> label;  // a scoped window's model
  std::optional<std::string> note;
  std::int64_t resets_at = 0;  // epoch seconds; below 1: none
  bool short_window = false;    // Claude's five-hour window
  Agent agent = Agent::Codex;
  friend bool operator==(const QuotaRow&, const QuotaRow&) = default;
};

struct DashData {
  std::optional<std::int64_t> claude_since;
  std::vector<Agent> agents;
  std::vector<std::vector<double>> today_series;      // per agent, 288 buckets
  std::vector<std::vector<double>> yesterday_series;  // per agent, 288 buckets
  std::vector<double> today_cost;                     // per agent
  std::vector<RankRow> top_models;
  std::vector<ProjectRankRow> top_projects;
  std::vector<lumivore_core::index::RecentCall> recent_calls;
  std::vector<lumivore_core::model::Quota> quota_now;  // Codex, then Claude
  std::vector<QuotaRow> quota_rows;
  std::vector<std::vector<double>> week_use;   // per quota_now entry, 168 hours
  std::vector<QuotaShareRow> quota_shares;
  std::vector<std::vector<double>> week_left;   // per quota_now entry
  std::vector<std::vector<double>> today_left;  // per quota_now entry
  std::vector<std::vector<double>> today_use;   // per quota_now entry, 24 hours
  std::vector<LiveRow> live;                    // latest first
  std::size_t bucket_now = 0;
  std::int64_t today_tokens = 0;
  double today_cost_total = 0;
  std::int64_t today_calls = 0;
  std::int64_t week_start = 0;
  std::int64_t day_start = 0;  // the local midnight the buckets start at
};

// What the load takes from the store, copied on the UI thread.
struct QuotaInputs {
  std::vector<lumivore_core::quota::claude::Reading> claude;  // time order
  store::ClaudeStatus claude_status;
  std::optional<lumivore_core::model::Quota> grok;
  bool grok_failed = false;
  std::optional<lumivore_core::model::Quota> codex;  // fetched by the store
  bool read_codex = false;
  bool read_claude = false;
  bool read_grok = false;
};

inline constexpr char kClaudeLoginHint[] = "Claude Code 的登录令牌已过期：在终端运行一次 claude 即可刷新";
inline constexpr char kGrokNote[] = "读取失败或登录过期：运行一次 grok 即可刷新";

// 100 - used, or 100 once the window has reset (resets_at at or before
// `now_s`); a resets_at below 1 never counts as a reset.
double remaining_percent(const lumivore_core::model::Quota& quota, std::int64_t now_s);

// `start` + k * `width` while before `end`, then `end` itself.
std::vector<std::int64_t> time_marks(std::int64_t start, std::int64_t width, std::int64_t end);

// The document at `now` (UTC ms), local days by the process's time zone.
lumivore_core::Result<DashData> load_dashboard_data(lumivore_core::index::Reader& db, const QuotaInputs& inputs,
                                                    std::int64_t now);

}  // namespace lumivore::dashboard
