/*
 * Builds model::FileDelta records for agent conversations from two sources: JSONL transcript files
 * under the home directory's project tree, and composer rows in a read-only SQLite key-value
 * store. discover() lists both under a mutex. It keeps role-check results and a store stamp in the
 * cache, so unchanged files are not searched again and an unchanged store is not queried again. It
 * also drops any composer whose id matches a transcript stem. parse() dispatches on the extension:
 * a transcript goes to parse_transcript, while a "db#id" path loads the composer and its bubble
 * rows. read_composer then walks the header list in order and hands each bubble it finds to
 * ComposerReader, which appends messages and counters to the delta.
 */
#include "adapters/cursor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <unordered_set>

#include "adapters/cursor_transcript.h"
#include "adapters/helpers.h"
#include "base/env.h"
#include "base/json.h"
#include "base/paths.h"
#include "adapters/store_ro.h"
#include "model/text.h"
#include "base/utf8.h"

namespace lumivore_core::adapters::cursor {
namespace {

namespace fs = std::filesystem;
using model::MsgKind;


// The key range runs from 'composerData:' up to 'composerData;', and ';' is the next character
// after ':', so the range covers exactly the keys with that prefix. substr(key, 14) drops the
// 13-character prefix, so column 0 is the bare composer id.
constexpr std::string_view kComposerQuery =
    "SELECT substr(key, 14), json_array_length(v, '$.fullConversationHeadersOnly'),\n"
    "                json_extract(v, '$.lastUpdatedAt'), json_extract(v, '$.createdAt')\n"
    "         FROM (SELECT key, CAST(value AS TEXT) AS v FROM cursorDiskKV\n"
    "               WHERE key >= 'composerData:' AND key < 'composerData;')\n"
    "         WHERE json_valid(v)";

// An integer or real column cut to a whole number; anything else 0.
std::int64_t number_column(const sqlite::Statement& stmt, int col) {
  switch (sqlite3_column_type(stmt.raw(), col)) {
    case SQLITE_INTEGER:
      return stmt.i64(col);
    case SQLITE_FLOAT: {
      const double d = std::trunc(stmt.f64(col));
      if (std::isnan(d)) return 0;
      // Values at or beyond the int64 range saturate instead of overflowing the cast.
      if (d >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
      if (d <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
      return static_cast<std::int64_t>(d);
    }
    default:
      return 0;
  }
}

std::optional<std::int64_t> mtime_of(const fs::path& path) {
  std::error_code ec;
  const fs::file_time_type t = fs::last_write_time(path, ec);
  if (ec) return std::nullopt;
  return file_mtime_ms(t);
}

// Whether the bytes of `path` from `from` on hold "\"role\"". Read in blocks
// with an overlap, so a large new transcript costs no more memory than one
// block.
bool holds_role(const fs::path& path, std::uint64_t from) {
  static constexpr std::string_view kNeedle = "\"role\"";
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // A start offset past the end leaves the next read with zero bytes, which returns false.
  in.seekg(static_cast<std::streamoff>(from));
  if (!in) return false;
  std::string buf;
  std::array<char, 64 * 1024> block;
  for (;;) {
    in.read(block.data(), block.size());
    const std::streamsize got = in.gcount();
    if (got <= 0) return false;
    buf.append(block.data(), static_cast<std::size_t>(got));
    if (buf.find(kNeedle) != std::string::npos) return true;
    // Only the last five bytes (needle length minus one) are kept, so a needle split across two
    // blocks is still found once the next block is appended.
    if (buf.size() > kNeedle.size()) buf.erase(0, buf.size() - (kNeedle.size() - 1));
    if (in.bad()) return false;
    if (in.eof()) return false;
  }
}

// One candidate transcript. The stem is the conversation id that transcripts and composers are
// matched on.
struct Transcript {
  std::string stem;
  fs::path path;
  std::uint64_t size = 0;
};

// Scans each project's agent-transcripts/<conversation>/ directory and its subagents/
// subdirectory. Symlinks, non-regular files and empty files are skipped, so every entry has a
// nonzero size.
std::vector<Transcript> list_transcripts(const fs::path& projects) {
  std::vector<Transcript> out;
  auto take = [&](const fs::path& dir) {
    for (const fs::directory_entry& e : dir_entries(dir)) {
      const fs::path& p = e.path();
      if (p.extension() != ".jsonl") continue;
      std::error_code ec;
      const fs::file_status st = e.symlink_status(ec);
      if (ec || !fs::is_regular_file(st)) continue;
      const std::uintmax_t size = fs::file_size(p, ec);
      if (ec || size == 0) continue;
      out.push_back({utf8::lossy(p.stem().native()), p, size});
    }
  };
  for (const fs::directory_entry& project : dir_entries(projects)) {
    for (const fs::directory_entry& conversation : dir_entries(project.path() / "agent-transcripts")) {
      take(conversation.path());
      take(conversation.path() / "subagents");
    }
  }
  return out;
}

// The macOS location is used when it exists. Otherwise XDG_CONFIG_HOME is used, or ~/.config when
// that variable is unset or empty.
fs::path default_state_db() {
  const fs::path mac =
      paths::home() / "Library" / "Application Support" / "Cursor" / "User" / "globalStorage" / "state.vscdb";
  std::error_code ec;
  if (fs::exists(mac, ec)) return mac;
  std::optional<std::string> xdg = getenv_str("XDG_CONFIG_HOME");
  const fs::path config = xdg && !xdg->empty() ? fs::path(*xdg) : paths::home() / ".config";
  return config / "Cursor" / "User" / "globalStorage" / "state.vscdb";
}

// Treats an absent, empty or "default" model name as no information, so it never overwrites a
// model already set on the delta.
std::optional<std::string> non_default_model(std::optional<std::string_view> name) {
  if (!name || name->empty() || *name == "default") return std::nullopt;
  return std::string(*name);
}

// Empty strings count as missing, so the caller falls through to its next candidate path.
std::optional<std::string_view> text_at(logjson::Value v, std::string_view pointer) {
  logjson::Value out;
  if (v.at_pointer(pointer).get(out) != simdjson::SUCCESS) return std::nullopt;
  auto s = logjson::str(out);
  if (!s || s->empty()) return std::nullopt;
  return s;
}

// The JSON text of `object` without its "toolCallId" member, the last member
// moved into its place (the order Cursor's own tools show).
std::optional<std::string> without_tool_call_id(logjson::Object object) {
  // Only the first toolCallId is removed. For example, {a, toolCallId, b, c} becomes {a, c, b}. If
  // toolCallId is last, it is replaced by itself and then popped.
  std::vector<std::pair<std::string_view, logjson::Value>> members;
  std::optional<std::size_t> at;
  for (auto m : object) {
    if (!at && m.key == "toolCallId") at = members.size();
    members.emplace_back(m.key, m.value);
  }
  // nullopt tells the caller to keep the parsed input unchanged.
  if (!at) return std::nullopt;
  members[*at] = members.back();
  members.pop_back();
  std::string out = "{";
  for (const auto& [key, value] : members) {
    if (out.size() > 1) out += ',';
    out += json::compact(json::Json(std::string(key)));
    out += ':';
    out += logjson::compact(value);
  }
  out += '}';
  return out;
}

// Turns one conversation's bubbles into messages on a single delta. It must be fed in header
// order, because the first user bubble becomes the conversation's first prompt. field_ and
// rebuilt_ are scratch parsers: a value they return is only valid until that same parser parses
// again.
class ComposerReader {
 public:
  explicit ComposerReader(model::FileDelta& delta) : delta_(delta) {}

  void bubble(logjson::Value header, logjson::Value bubble, std::int64_t offset);

 private:
  void add(MsgKind kind, std::string text, std::optional<std::string> name = std::nullopt,
           std::optional<std::string> detail = std::nullopt, bool is_error = false) {
    add_message(delta_.messages, ts_, offset_, kind, std::move(text), std::move(name), std::move(detail), is_error);
  }
  void tool(logjson::Value tfd);

  model::FileDelta& delta_;
  bool took_prompt_ = false;
  std::optional<std::int64_t> ts_;
  std::int64_t offset_ = 0;
  logjson::LineParser field_;
  logjson::LineParser rebuilt_;
};

// Sets offset_ and ts_ before any add(), because add() stamps every message with them.
void ComposerReader::bubble(logjson::Value header, logjson::Value bubble, std::int64_t offset) {
  offset_ = offset;
  std::optional<std::int64_t> type = logjson::get_i64(header, "type");
  // The header's type takes precedence, and the bubble's own type is the fallback.
  if (!type) type = logjson::get_i64(bubble, "type");
  ts_.reset();
  if (auto t = logjson::get(bubble, "createdAt")) ts_ = rfc3339_ms(*t);
  if (!ts_) {
    if (auto t = logjson::get(header, "createdAt")) ts_ = rfc3339_ms(*t);
  }
  // Each bubble's timestamp widens the delta's time span.
  widen(delta_, ts_);
  if (auto info = logjson::get(bubble, "modelInfo")) {
    if (auto m = non_default_model(logjson::get_str(*info, "modelName"))) delta_.model = std::move(m);
  }

  // Type 1 bubbles are handled as user turns. Any other type, or none, falls through to the
  // thinking, text and tool handling.
  if (type == 1) {
    std::string text(utf8::trim(logjson::get_str(bubble, "text").value_or("")));
    // Images add a marker, so a bubble containing only an image is still counted as a user
    // message.
    if (auto images = logjson::get_array(bubble, "images"); images && images->size() > 0) text += "\n[Image]";
    if (blank(text)) return;
    ++delta_.user_msgs;
    if (!took_prompt_) {
      took_prompt_ = true;
      delta_.first_prompt = first_line(text, kTitleChars);
    }
    add(MsgKind::User, model::clip(text, kTextChars));
    return;
  }
  // A single non-user bubble can yield up to four messages: thinking, assistant text, tool call
  // and tool result, added in that order.
  if (auto thinking = logjson::get(bubble, "thinking")) {
    if (auto t = logjson::get_str(*thinking, "text"); t && !blank(*t))
      add(MsgKind::Thinking, model::clip(*t, kThinkingChars));
  }
  if (auto t = logjson::get_str(bubble, "text"); t && !blank(*t)) {
    ++delta_.assistant_msgs;
    add(MsgKind::Assistant, model::clip(*t, kTextChars));
  }
  if (auto tfd = logjson::get(bubble, "toolFormerData"); tfd && logjson::is_object(*tfd)) tool(*tfd);
}

void ComposerReader::tool(logjson::Value tfd) {
  std::string name = "tool";
  if (auto n = logjson::get_str(tfd, "name"); n && !n->empty()) name = std::string(*n);

  // Both params and rawArgs go through field_. The value is used by add() below before the result
  // parse reuses field_.
  std::optional<logjson::Value> input = json_field(tfd, "params", field_);
  logjson::Object object;
  // An empty params object counts as absent, so rawArgs is tried instead.
  if (input && input->get_object().get(object) == simdjson::SUCCESS && object.size() == 0) input.reset();
  if (!input) input = json_field(tfd, "rawArgs", field_);
  if (input && input->get_object().get(object) == simdjson::SUCCESS) {
    // The re-serialized object is parsed into rebuilt_, so the input does not depend on field_
    // when the result and error fields are parsed.
    if (auto text = without_tool_call_id(object)) input = rebuilt_.parse(*text);
  }
  if (input) {
    add(MsgKind::ToolCall, input_summary(*input), name, pretty_clip(*input, kToolChars));
  } else {
    // A call with no input is still recorded, with literal "null" as both summary and detail.
    add(MsgKind::ToolCall, "null", name, "null");
  }

  const bool is_error = logjson::get_str(tfd, "status") == "error";
  if (auto result = json_field(tfd, "result", field_)) {
    std::string text = result_text(*result);
    // A blank result falls through to the error path below.
    if (!blank(text)) {
      add(MsgKind::ToolResult, model::clip(text, kToolChars), name, std::nullopt, is_error);
      return;
    }
  }
  // When a call has no usable result and did not fail, no result message is added.
  if (!is_error) return;
  auto error = json_field(tfd, "error", field_);
  // A failed call always gets a result message, even with empty text when no error field is
  // present.
  add(MsgKind::ToolResult, error ? model::clip(result_text(*error), kToolChars) : std::string(), std::move(name),
      std::nullopt, true);
}

}  // namespace

// Absent, null or blank-string fields give nullopt. Non-string values are returned as they stand.
// A string holding JSON is parsed into scratch, so the result is only valid until scratch parses
// again.
std::optional<logjson::Value> json_field(logjson::Value object, std::string_view key, logjson::LineParser& scratch) {
  std::optional<logjson::Value> v = logjson::get(object, key);
  if (!v || logjson::is_null(*v)) return std::nullopt;
  const std::optional<std::string_view> s = logjson::str(*v);
  if (!s) return v;
  if (blank(*s)) return std::nullopt;
  if (auto parsed = scratch.parse(*s)) return parsed;
  // Not JSON: the text itself, as a JSON string of the scratch parser (the
  // view into the caller's document stays valid, the scratch is only reused).
  return scratch.parse(json::compact(json::Json(std::string(*s))));
}

// Strings are returned as they are. For objects, the first listed key holding a string wins: an
// object with both "content" and "error" yields "content". Everything else becomes compact JSON.
std::string result_text(logjson::Value value) {
  if (auto s = logjson::str(value)) return std::string(*s);
  if (logjson::is_object(value)) {
    for (std::string_view key : {"output", "contents", "content", "clientVisibleErrorMessage", "error"}) {
      if (auto s = logjson::get_str(value, key)) return std::string(*s);
    }
  }
  return logjson::compact(value);
}

std::optional<logjson::Value> fetch_composer(sqlite::Connection& conn, std::string_view id,
                                             logjson::LineParser& parser) {
  // nullopt covers a failed prepare, a failed step, a missing row and a NULL value alike.
  auto stmt = conn.prepare("SELECT CAST(value AS TEXT) FROM cursorDiskKV WHERE key = ?1");
  if (!stmt) return std::nullopt;
  stmt->bind(1, "composerData:" + std::string(id));
  auto row = stmt->step();
  if (!row || !*row || stmt->is_null(0)) return std::nullopt;
  return parser.parse(stmt->view(0));
}

// A name made only of whitespace leaves ai_title unset.
void conversation_fields(logjson::Value composer, model::FileDelta& delta) {
  if (auto name = logjson::get_str(composer, "name")) {
    const std::string_view t = utf8::trim(*name);
    if (!t.empty()) delta.ai_title = model::clip(t, kTitleChars);
  }
  if (auto config = logjson::get(composer, "modelConfig")) {
    if (auto m = non_default_model(logjson::get_str(*config, "modelName"))) delta.model = std::move(m);
  }
}

Cursor::Cursor() : projects_(paths::home() / ".cursor" / "projects"), state_db_(default_state_db()) {}

// The mutex guards cache_, which both helper passes rewrite.
std::vector<FileRef> Cursor::discover() const {
  std::lock_guard lock(mu_);
  std::vector<FileRef> found = transcripts(cache_);
  refresh_composers(cache_);

  // A conversation with a transcript is read from the transcript. The stems
  // are taken once a pass: per composer they cost composers x transcripts.
  std::unordered_set<std::string> stems;
  stems.reserve(found.size());
  for (const FileRef& f : found) stems.insert(utf8::lossy(f.path.stem().native()));
  std::vector<FileRef> out;
  out.reserve(found.size() + cache_.composers.size());
  const std::string db = utf8::lossy(state_db_.native());
  // Composers come first in the result and transcripts last. A composer's path is the store path,
  // then '#', then its id, which split_store_path later takes apart.
  for (const ComposerRow& row : cache_.composers) {
    if (stems.contains(row.id)) continue;
    out.push_back(FileRef{fs::path(db + "#" + row.id), row.size, row.mtime, model::Agent::Cursor});
  }
  out.insert(out.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
  return out;
}

// role_checks is rebuilt on each pass, so entries for transcripts that disappeared are dropped.
std::vector<FileRef> Cursor::transcripts(CursorCache& cache) const {
  std::unordered_map<std::string, RoleCheck> old = std::move(cache.role_checks);
  cache.role_checks = {};
  std::vector<FileRef> out;
  std::unordered_map<std::string, std::size_t> by_stem;
  for (Transcript& t : list_transcripts(projects_)) {
    RoleCheck check;
    if (auto it = old.find(t.path.native()); it != old.end()) {
      check = it->second;
      old.erase(it);
    }
    // A positive result sticks, and a file whose size has not changed is not read again.
    if (!check.found && check.searched != t.size) {
      // A transcript that shrank is searched again from its start; one that
      // grew from a little before its old end, in case the word straddles it.
      const std::uint64_t from = check.searched < t.size ? (check.searched > 6 ? check.searched - 6 : 0) : 0;
      check.found = holds_role(t.path, from);
      check.searched = t.size;
    }
    cache.role_checks[t.path.native()] = check;
    if (!check.found) continue;

    const std::int64_t mtime = mtime_of(t.path).value_or(0);
    FileRef ref{std::move(t.path), t.size, mtime, model::Agent::Cursor};
    // The same stem can appear in more than one place. Only one file per stem is kept, and its
    // slot in out stays fixed.
    auto [it, fresh] = by_stem.try_emplace(std::move(t.stem), out.size());
    if (fresh) {
      out.push_back(std::move(ref));
      continue;
    }
    FileRef& kept = out[it->second];
    // The newer file wins, and the larger one wins a tie, so equal files keep the first one seen.
    if (ref.mtime > kept.mtime || (ref.mtime == kept.mtime && ref.size > kept.size)) kept = std::move(ref);
  }
  return out;
}

void Cursor::refresh_composers(CursorCache& cache) const {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(state_db_, ec);
  const std::optional<std::int64_t> mtime = ec ? std::nullopt : mtime_of(state_db_);
  // When the store is missing or cannot be statted, the composer list is cleared, so its
  // conversations stop being listed.
  if (ec || !mtime) {
    cache.db_stamp.reset();
    cache.composers.clear();
    return;
  }
  fs::path wal = state_db_;
  wal += "-wal";
  DbStamp stamp{size, *mtime, 0, 0};
  // A write-ahead log that changes on its own still changes the stamp and forces a re-query.
  if (const std::uintmax_t wal_size = fs::file_size(wal, ec); !ec) {
    stamp.wal_size = wal_size;
    stamp.wal_mtime = mtime_of(wal).value_or(0);
  }
  // Nothing changed since the last successful read, so the cached rows stand.
  if (cache.db_stamp == stamp) return;

  // A store that cannot be read now (locked by Cursor, half written, corrupt)
  // keeps the last list and stamp, so the next discovery tries again and its
  // conversations do not drop out of the scan meanwhile.
  auto conn = store_ro::open(state_db_);
  if (!conn) return;
  // has_table also answers false when the schema cannot be read: only a
  // store whose schema reads is one without the table.
  {
    auto schema = conn->prepare("SELECT count(*) FROM sqlite_master");
    if (!schema || !schema->step()) return;
  }
  std::vector<ComposerRow> rows;
  // A readable store without the table yields an empty list, and that result is stored together
  // with the stamp.
  if (store_ro::has_table(*conn, "cursorDiskKV")) {
    auto stmt = conn->prepare(kComposerQuery);
    if (!stmt) return;
    for (;;) {
      auto row = stmt->step();
      // A step error partway through leaves both the old rows and the old stamp in place.
      if (!row) return;
      if (!*row) break;
      if (stmt->is_null(0)) continue;
      std::string id(stmt->view(0));
      const std::int64_t headers = number_column(*stmt, 1);
      // Composers with no headers are skipped, as are rows that are not JSON arrays, because
      // number_column gives 0 for them.
      if (headers < 1 || id.empty()) continue;
      // The later of the two timestamps, with negative values clamped to 0.
      const std::int64_t t = std::max<std::int64_t>({number_column(*stmt, 2), number_column(*stmt, 3), 0});
      // The marker stands in as the file size, so a change in either the timestamp or the header
      // count makes the ref look changed. For example, t = 1000 with 5 headers gives 1005.
      const std::uint64_t marker = static_cast<std::uint64_t>(t) + static_cast<std::uint64_t>(headers);
      rows.push_back(ComposerRow{std::move(id), marker, t});
    }
  }
  cache.composers = std::move(rows);
  cache.db_stamp = stamp;
}

// Composers ignore start, because they are always read whole.
Result<model::FileDelta> Cursor::parse(const FileRef& file, std::uint64_t start, ParseState state,
                                       const LineSource& lines) const {
  if (file.path.extension() == ".jsonl") return parse_transcript(file, start, std::move(state), state_db_, lines);
  return parse_composer(file, std::move(state));
}

Result<model::FileDelta> Cursor::parse_composer(const FileRef& file, ParseState state) const {
  auto split = split_store_path(file.path.native());
  if (!split) return fail("not a cursor session path");
  auto& [db, id] = *split;
  LV_TRY(sqlite::Connection conn, store_ro::open(fs::path(db)));
  logjson::LineParser doc_parser;
  const std::optional<logjson::Value> composer = fetch_composer(conn, id, doc_parser);
  if (!composer) return fail("cursor composer " + id + " not in store");

  // The key range again uses ';' as the character after ':', so it selects exactly this composer's
  // bubbles.
  const std::string lo = "bubbleId:" + id + ":";
  const std::string hi = "bubbleId:" + id + ";";
  Bubbles bubbles;
  {
    LV_TRY(sqlite::Statement stmt,
           conn.prepare("SELECT key, CAST(value AS TEXT) FROM cursorDiskKV WHERE key >= ?1 AND key < ?2"));
    stmt.bind_all(lo, hi);
    for (;;) {
      LV_TRY(bool row, stmt.step());
      if (!row) break;
      if (stmt.is_null(0) || stmt.is_null(1)) continue;
      const std::string_view key = stmt.view(0);
      // Each bubble is keyed by the text after the prefix, so it can be looked up by the bubbleId
      // in a header. The min guards against a key shorter than the prefix.
      bubbles.emplace(std::string(key.substr(std::min(lo.size(), key.size()))), stmt.text(1));
    }
  }
  return read_composer(file, id, *composer, bubbles, std::move(state));
}

model::FileDelta read_composer(const FileRef& file, std::string_view id, logjson::Value composer,
                               const Bubbles& bubbles, ParseState state) {
  model::FileDelta delta = model::FileDelta::make(file, 0, "cursor:" + std::string(id));
  // The offset is the marker size from discovery, so an unchanged marker means there is nothing
  // new to read.
  delta.offset = file.size;
  delta.native_id = std::string(id);
  delta.source = "ide";

  conversation_fields(composer, delta);
  if (auto p = text_at(composer, "/workspaceIdentifier/uri/fsPath")) {
    delta.project_path = std::string(*p);
  } else if (auto r = text_at(composer, "/trackedGitRepos/0/repoPath")) {
    delta.project_path = std::string(*r);
  }
  const std::optional<logjson::Value> info = logjson::get(composer, "subagentInfo");
  const std::optional<std::string_view> parent = info ? logjson::get_str(*info, "parentComposerId") : std::nullopt;
  // A parent id equal to this conversation's own id is ignored, so the session is not made its own
  // child.
  if (parent && !parent->empty() && *parent != id) {
    delta.parent_key = "cursor:" + std::string(*parent);
    delta.kind = model::SessionKind::Subagent;
  } else {
    delta.kind = model::SessionKind::Main;
  }
  for (std::string_view key : {"createdAt", "lastUpdatedAt"}) {
    widen(delta, log_time(logjson::get_i64(composer, key)));
  }
  std::uint64_t skip = 0;
  // A fork's first conversationLengthAtSpawn headers belong to its source and are skipped. With a
  // value of 3, headers 0 to 2 are skipped, and the first message offset is 3.
  if (info && logjson::get_str(*info, "forkedFromComposerId")) {
    if (auto n = logjson::get_i64(*info, "conversationLengthAtSpawn"); n && *n > 0)
      skip = static_cast<std::uint64_t>(*n);
  }

  // Each bubble is parsed when its header comes up.
  ComposerReader reader(delta);
  logjson::LineParser bubble_parser;
  if (auto headers = logjson::get_array(composer, "fullConversationHeadersOnly")) {
    std::uint64_t i = 0;
    for (logjson::Value header : *headers) {
      // The offset is the header's index, counting skipped and missing bubbles too, so offsets
      // stay stable across reads.
      const std::uint64_t at = i++;
      if (at < skip) continue;
      const std::optional<std::string_view> bubble_id = logjson::get_str(header, "bubbleId");
      if (!bubble_id) continue;
      const auto it = bubbles.find(std::string(*bubble_id));
      // Headers without a stored bubble, or with JSON that does not parse, are silently skipped.
      if (it == bubbles.end()) continue;
      const std::optional<logjson::Value> bubble = bubble_parser.parse(it->second);
      if (!bubble) continue;
      reader.bubble(header, *bubble, static_cast<std::int64_t>(at));
    }
  }

  // The state's key is set to the delta's key before being serialized onto the delta.
  state.key = delta.key;
  delta.state = state.to_json();
  return delta;
}

}  // namespace lumivore_core::adapters::cursor
