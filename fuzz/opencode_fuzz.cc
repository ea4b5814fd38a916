// One OpenCode session read from its database the way a scan reads it, in
// both table layouts. Every input line is "<type><TAB><JSON>": in the new
// layout one session_message row of that type; in the old one a message,
// or with type "part" a content part of the message before it.
#include <cstdint>
#include <string>
#include <string_view>

#include "adapters/opencode.h"
#include "harness/checks.h"
#include "harness/fuzz_home.h"
#include "harness/store.h"

namespace {

using namespace lumivore_fuzz;
using lumivore_core::sqlite::Connection;

// In the new layout, messages carry their type and order in their own columns. IF NOT EXISTS keeps
// the schema from failing on a file that already holds these tables.
constexpr std::string_view kNewLayout =
    "CREATE TABLE IF NOT EXISTS session_v2(id TEXT PRIMARY KEY, time_updated INTEGER, parent_id TEXT, title TEXT,"
    " time_created INTEGER, model TEXT, agent TEXT);"
    "CREATE TABLE IF NOT EXISTS session_message(id TEXT PRIMARY KEY, session_id TEXT, type TEXT, seq INTEGER,"
    " time_created INTEGER, data);";
// The old layout keeps content parts in their own table, linked to a message by message_id.
constexpr std::string_view kOldLayout =
    "CREATE TABLE IF NOT EXISTS session(id TEXT PRIMARY KEY, time_updated INTEGER, parent_id TEXT, title TEXT,"
    " directory TEXT, time_created INTEGER);"
    "CREATE TABLE IF NOT EXISTS message(id TEXT PRIMARY KEY, session_id TEXT, time_created INTEGER,"
    " time_updated INTEGER, data);"
    "CREATE TABLE IF NOT EXISTS part(id TEXT PRIMARY KEY, message_id TEXT, session_id TEXT, data);";

// Binds args to the statement from conn.cached and runs it. A failure to prepare or to run traps.
template <class... Args>
void run(Connection& conn, std::string_view sql, const Args&... args) {
  auto st = conn.cached(sql);
  check(st.has_value());
  st->bind_all(args...);
  check(st->run().has_value());
}

void fill_new(Connection& conn, const std::vector<NamedLine>& lines) {
  // Every input starts from empty tables and the one session s1, so rows from an earlier input
  // never reach the parse.
  exec(conn, "DELETE FROM session_v2; DELETE FROM session_message;"
             "INSERT INTO session_v2 VALUES ('s1', 2000, NULL, 'title', 1000, '{\"id\":\"m/x\"}', 'build')");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Row i gets id m<i>, the line's name as its type, and i as both seq and time_created, so the
    // rows keep the input's order.
    run(conn, "INSERT INTO session_message VALUES (?1, 's1', ?2, ?3, ?3, ?4)", "m" + std::to_string(i),
        lines[i].name, static_cast<std::int64_t>(i), lines[i].text);
  }
}

void fill_old(Connection& conn, const std::vector<NamedLine>& lines) {
  exec(conn, "DELETE FROM session; DELETE FROM message; DELETE FROM part;"
             "INSERT INTO session VALUES ('s1', 2000, NULL, 'title', '/tmp/project', 1000)");
  // Parts that come before any message line attach to m0, which no message row ever uses as its
  // id.
  std::string message = "m0";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // For fewer than 900000 lines, 100000 + i keeps every id six digits wide, so text order
    // matches input order.
    const std::string id = std::to_string(100000 + i);
    if (lines[i].name == "part") {
      run(conn, "INSERT INTO part VALUES (?1, ?2, 's1', ?3)", "p" + id, message, lines[i].text);
    } else {
      message = "m" + id;
      run(conn, "INSERT INTO message VALUES (?1, 's1', ?2, ?2, ?3)", message, static_cast<std::int64_t>(i),
          lines[i].text);
    }
  }
}

void parse(const lumivore_core::adapters::opencode::OpenCode& adapter, const std::filesystem::path& db) {
  // The ref names the store file with the session s1 after '#', the session both fills insert.
  const lumivore_core::adapters::FileRef ref{db.string() + "#s1", 7, 0, lumivore_core::model::Agent::OpenCode};
  // A parse that fails is accepted. Only a returned delta is checked, with no bytes and with
  // offsets not taken as line starts.
  if (auto delta = adapter.parse(ref, 0, {})) (void)check_delta(*delta, {.bytes = {}, .line_offsets = false});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto dir = fuzz_home() / "home" / ".local" / "share" / "opencode";
  static const lumivore_core::adapters::opencode::OpenCode adapter;
  // Both stores are opened once and kept for the whole process; each input only refills them.
  static Connection new_store = open_store(dir / "opencode.db", kNewLayout);
  static Connection old_store = open_store(dir / "opencode-next.db", kOldLayout);
  const std::vector<NamedLine> lines = named_lines(std::string_view(reinterpret_cast<const char*>(data), size));
  // The same lines fill each layout in turn, and each store is parsed right after it is filled.
  fill_new(new_store, lines);
  parse(adapter, dir / "opencode.db");
  fill_old(old_store, lines);
  parse(adapter, dir / "opencode-next.db");
  return 0;
}
