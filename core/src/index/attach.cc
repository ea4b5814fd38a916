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
// tables of the same names stand in and the open goes on.
void attach_analyses(sqlite::Connection& conn, const std::filesystem::path& index_path) {
  const std::filesystem::path path = sibling(index_path, "analyses.db");
  std::error_code ec;
  bool attached = false;
  if (std::filesystem::exists(path, ec)) {
    if (auto stmt = conn.prepare("ATTACH DATABASE ?1 AS user")) {
      stmt->bind(1, read_only_uri(path));
      attached = stmt->run().has_value();
    }
    // A store whose first migration never ran has no tables to read.
    if (attached && !has_user_tables(conn)) attached = !conn.exec("DETACH DATABASE user");
  }
  if (attached) return;
  (void)conn.exec(
      "CREATE TEMP TABLE IF NOT EXISTS session_flags (key TEXT PRIMARY KEY, hidden INTEGER);"
      "CREATE TEMP TABLE IF NOT EXISTS session_marks (key TEXT PRIMARY KEY, starred INTEGER, note TEXT);");
}

}  // namespace lumivore_core::index
