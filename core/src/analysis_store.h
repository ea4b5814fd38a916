// The analyses database (analyses.db beside the index): what the user or the
// AI adds on top of the index and cannot be re-derived from the logs, so its
// schema is upgraded in place, never rebuilt: stored analyses, per-session
// hidden flags, and per-session stars and notes.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "error.h"
#include "sqlite.h"

namespace lumivore_core::analysis {

class AnalysisStore {
 public:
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

  sqlite::Connection& conn() { return conn_; }

 private:
  explicit AnalysisStore(sqlite::Connection conn) : conn_(std::move(conn)) {}

  sqlite::Connection conn_;
};

}  // namespace lumivore_core::analysis
