// The analyses database (analyses.db beside the index): what the user or the
// AI adds on top of the index and cannot be re-derived from the logs, so its
// schema is upgraded in place, never rebuilt: stored analyses, per-session
// hidden flags, and per-session stars and notes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/days.h"
#include "base/error.h"
#include "base/sqlite.h"

namespace lumivore_core::analysis {

// The ids under which analyses are stored: "day:2024-01-07", the week's
// Monday as "week:2024-01-01", and "session:" with the session key.
std::string day_id(Date date);
std::string week_id(Date monday);
std::string session_id(std::string_view key);

// One stored analysis, read and written whole.
struct Analysis {
  std::string id;
  std::int64_t created_at = 0;  // epoch ms
  std::string model;
  std::int64_t input_tokens = 0;
  std::int64_t output_tokens = 0;
  std::int64_t basis = 0;  // epoch ms up to which the analysed data reached
  std::string content;     // Markdown

  friend bool operator==(const Analysis&, const Analysis&) = default;
};

class AnalysisStore {
 public:
  // analyses.db beside the default index.
  static std::filesystem::path default_path();

  // Creates the missing parent directories and the file, switches it to
  // write-ahead logging with a 5 s busy time-out, and applies the schema
  // steps it has not had yet. Errors carry no added context.
  static Result<AnalysisStore> open(const std::filesystem::path& path);

  // A value writes the user's choice (1 hides, 0 shows even a script-run
  // session); none deletes it, returning the session to its default.
  Result<void> set_hidden(std::string_view key, std::optional<bool> hidden);

  // Stores the star and the note trimmed of white space; a session neither
  // starred nor noted keeps no row.
  Result<void> set_mark(std::string_view key, bool starred, std::string_view note);

  // None when no analysis has the id. The content comes back tidied
  // (markdown::tidy); the stored text is left as it was written.
  Result<std::optional<Analysis>> get(std::string_view id);
  // Replaces any analysis with the same id, whole.
  Result<void> put(const Analysis& analysis);

  // The dates ("%Y-%m-%d") of every stored daily report, in SQLite's order.
  Result<std::vector<std::string>> report_days();
  // The input sizes of the `n` newest analyses whose id starts with
  // `prefix` and that recorded one, newest first.
  Result<std::vector<std::int64_t>> recent_inputs(std::string_view prefix, std::int64_t n);

  sqlite::Connection& conn() { return conn_; }

 private:
  explicit AnalysisStore(sqlite::Connection conn) : conn_(std::move(conn)) {}

  sqlite::Connection conn_;
};

}  // namespace lumivore_core::analysis
