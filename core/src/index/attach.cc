#include "index/attach.h"

#include <optional>
#include <system_error>

#include "base/utf8.h"
#include "index/path.h"

namespace lumivore_core::index {
namespace {

// `path` as a URI that opens it read-only, with the characters a URI gives
// a meaning percent-encoded.
std::string read_only_uri(const std::filesystem::path& path) {
  std::string uri = "file:";
  for (const char c : path_text(path)) {
    if (c == '%' || c == '?' || c == '#') {
      static constexpr char kHex[] = "0123456789ABCDEF";
      const auto byte = static_cast<unsigned char>(c);
      uri += '%';
      uri += kHex[byte >> 4];
      uri += kHex[byte & 15];
    } else {
      uri += c;
    }
  }
  return uri + "?mode=ro";
}

bool has_user_tables(sqlite::Connection& conn) {
  const Result<std::optional<std::int64_t>> n = conn.query_i64(
      "SELECT count(*) FROM user.sqlite_master WHERE type = 'table' AND name IN ('session_flags', 'session_marks')");
  return n && n->value_or(0) == 2;
}

}  // namespace

std::string path_text(const std::filesystem::path& path) { return utf8::lossy(path.native()); }

// The session queries read the user's flags and marks from analyses.db, so
// every index connection attaches it as `user`, read-only: the index never
// creates or migrates it (the AI subcommands and the application own it).
// It is an extra: when it is missing or cannot be attached, empty temporary
// tables of the same names stand in and the query goes on.
void AnalysesAttachment::sync(sqlite::Connection& conn, const std::filesystem::path& index_path) {
  if (attached_) return;
  const std::filesystem::path path = sibling(index_path, "analyses.db");
  // The tables may first land in the write-ahead log.
  std::string state;
  for (const std::filesystem::path& file : {path, sibling(index_path, "analyses.db-wal")}) {
    std::error_code size_ec, time_ec;
    const std::uintmax_t size = std::filesystem::file_size(file, size_ec);
    const auto time = std::filesystem::last_write_time(file, time_ec);
    state += size_ec ? "-" : std::to_string(size) + "@" + std::to_string(time.time_since_epoch().count());
    state += ' ';
  }
  if (state == tried_) return;
  tried_ = state;
  if (!state.starts_with("-")) {
    bool attached = false;
    if (auto stmt = conn.prepare("ATTACH DATABASE ?1 AS user")) {
      stmt->bind(1, read_only_uri(path));
      attached = stmt->run().has_value();
    }
    // A store whose first migration never ran has no tables to read; the
    // stand-ins, first in the name lookup, would hide the store's.
    if (attached && (!has_user_tables(conn) ||
                     !conn.exec("DROP TABLE IF EXISTS temp.session_flags; DROP TABLE IF EXISTS temp.session_marks"))) {
      attached = !conn.exec("DETACH DATABASE user");
    }
    attached_ = attached;
  }
  if (attached_) return;
  (void)conn.exec(
      "CREATE TEMP TABLE IF NOT EXISTS session_flags (key TEXT PRIMARY KEY, hidden INTEGER);"
      "CREATE TEMP TABLE IF NOT EXISTS session_marks (key TEXT PRIMARY KEY, starred INTEGER, note TEXT);");
}

}  // namespace lumivore_core::index
