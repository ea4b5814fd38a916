// The user's Claude subscription quota: readings taken from the vendor's
// OAuth usage endpoint with Claude Code's own login, and their history in
// claude-quota.jsonl in the data directory.
//
// The login tokens are handed to curl on its standard input only (web.h);
// no function here writes one to a file, an argument vector or an error.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "error.h"
#include "json.h"
#include "model.h"

namespace lumivore_core::claude_quota {

// The weekly window of one model, with that model's name.
struct ScopedWindow {
  std::string model;
  model::Quota quota;

  friend bool operator==(const ScopedWindow&, const ScopedWindow&) = default;
};

// One reading. All windows carry the reading's time and plan, which are
// those of `week`.
struct Reading {
  model::Quota week;                     // seven days, 10080 minutes
  std::optional<model::Quota> five_hour;  // 300 minutes
  std::optional<ScopedWindow> scoped;     // 10080 minutes

  friend bool operator==(const Reading&, const Reading&) = default;
};

inline constexpr std::int64_t kWeekMinutes = 10080;
inline constexpr std::int64_t kFiveHourMinutes = 300;

// One stored window: none unless `window` is an object whose "used" is a
// number; "resets_at" is taken when it is an integer within int64, else 0.
std::optional<model::Quota> read_window(std::int64_t ts, const std::string& plan, const json::Json& window,
                                        std::int64_t minutes);

// Every reading of claude-quota.jsonl, oldest first (a stable sort, so equal
// times keep the file's order). A missing or unreadable file gives none, and
// a line that gives no reading is skipped; never fails.
std::vector<Reading> load();

// Appends the reading as one compact line. The file is created (0666 before
// the umask) when missing, opened for appending only and never rewritten.
Result<void> record(const Reading& reading);

}  // namespace lumivore_core::claude_quota
