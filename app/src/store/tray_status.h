// The quota and activity status shown by the status item and the quota
// displays, read on the "ui-queries" thread from a snapshot the UI thread
// takes of the quota readings.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/error.h"
#include "index/reader.h"
#include "model/model.h"
#include "quota/claude.h"
#include "store/live_rows.h"
#include "store/shared.h"

namespace lumivore::store {

// The readings as the Store holds them when a quota job is sent.
struct QuotaSnapshot {
  bool reads_codex = false;
  bool reads_claude = false;
  bool reads_grok = false;
  std::vector<lumivore_core::quota::claude::Reading> claude;  // of the last 8 days, ascending
  ClaudeStatus claude_status;
  std::optional<lumivore_core::model::Quota> grok;
  bool grok_failed = false;
  std::optional<lumivore_core::model::Quota> codex;
};

// How far back the snapshot's Claude readings go.
inline constexpr std::int64_t kSnapshotClaudeMs = 8 * 24 * 3600 * 1000LL;

enum class QuotaState : std::uint8_t { Current = 0, Stale = 1, None = 2 };

struct QuotaLeft {
  double remaining = 0;  // percent
  QuotaState state = QuotaState::None;

  friend bool operator==(const QuotaLeft&, const QuotaLeft&) = default;
};

struct TrayStatus {
  std::optional<std::int64_t> codex_at;  // epoch ms of the Codex value used
  std::vector<dashboard::LiveRow> rows;
  QuotaLeft codex;
  QuotaLeft claude;
  QuotaLeft grok;
  std::int64_t today_tokens = 0;  // since local midnight
  double today_cost = 0;
  std::int64_t recent_tokens = 0;  // within the job's window
};

// The quota displays' window and the status item's.
inline constexpr std::int64_t kQuotaStatusWindowMs = 60'000;
inline constexpr std::int64_t kTrayStatusWindowMs = 180'000;
// Sessions updated this recently are live.
inline constexpr std::int64_t kLiveSinceMs = 1'800'000;

// What is left of a window: all of it once it has reset.
double remaining_percent(const lumivore_core::model::Quota& quota, std::int64_t now_s);

// `now_ms` is the current UTC time; a failing index query fails the whole
// status.
lumivore_core::Result<TrayStatus> load_tray_status(lumivore_core::index::Reader& db, std::int64_t window_ms,
                                                  const QuotaSnapshot& snapshot, std::int64_t now_ms);

}  // namespace lumivore::store
