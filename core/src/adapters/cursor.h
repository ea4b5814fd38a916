// The Cursor adapter. Cursor leaves two kinds of session record: agent
// transcripts (JSON Lines under ~/.cursor/projects/<project>/agent-transcripts,
// read incrementally) and composer conversations, JSON documents in the
// key-value table of its global state database, named by the virtual path
// "{db}#{composer id}" and re-read whole whenever they change.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "adapters/adapter.h"
#include "base/logjson.h"
#include "base/sqlite.h"

namespace lumivore_core::adapters::cursor {

// What the store looked like when the composer list was read: the database
// and its "-wal" file (size and time 0 when missing).
struct DbStamp {
  std::uint64_t size = 0;
  std::int64_t mtime = 0;
  std::uint64_t wal_size = 0;
  std::int64_t wal_mtime = 0;

  friend bool operator==(const DbStamp&, const DbStamp&) = default;
};

// One composer conversation of the store. `size` is its change marker: its
// time stamp plus its number of headers, so both a new message and a touch
// change it.
struct ComposerRow {
  std::string id;
  std::uint64_t size = 0;
  std::int64_t mtime = 0;

  friend bool operator==(const ComposerRow&, const ComposerRow&) = default;
};

struct RoleCheck {
  std::uint64_t searched = 0;  // bytes of the file searched so far
  bool found = false;          // a message record was seen
};

struct CursorCache {
  std::optional<DbStamp> db_stamp;
  std::vector<ComposerRow> composers;
  std::unordered_map<std::string, RoleCheck> role_checks;
};

class Cursor final : public Adapter {
 public:
  // ~/.cursor/projects, and the state database at the desktop path when it
  // exists, else below $XDG_CONFIG_HOME (default ~/.config).
  Cursor();

  model::Agent agent() const override { return model::Agent::Cursor; }
  std::vector<FileRef> discover() const override;
  using Adapter::parse;
  Result<model::FileDelta> parse(const FileRef& file, std::uint64_t start, ParseState state,
                                 const LineSource& lines) const override;
  std::vector<std::filesystem::path> roots() const override { return {projects_, state_db_}; }

  const std::filesystem::path& projects() const { return projects_; }
  const std::filesystem::path& state_db() const { return state_db_; }

 private:
  std::vector<FileRef> transcripts(CursorCache& cache) const;
  void refresh_composers(CursorCache& cache) const;
  Result<model::FileDelta> parse_composer(const FileRef& file, ParseState state) const;

  std::filesystem::path projects_;
  std::filesystem::path state_db_;
  // Discovery runs one call at a time; parse never touches the cache.
  mutable std::mutex mu_;
  mutable CursorCache cache_;
};

// A member as a JSON value: missing, null and blank texts are absent; a
// text holding JSON is that JSON (parsed into `scratch`), any other text the
// text itself; other values as they are.
std::optional<logjson::Value> json_field(logjson::Value object, std::string_view key, logjson::LineParser& scratch);

// A tool result's text: a text as it is; for an object its first text member
// of "output", "contents", "content", "clientVisibleErrorMessage", "error",
// else its compact JSON; anything else as compact JSON.
std::string result_text(logjson::Value value);

// The conversation document "composerData:<id>", parsed into `parser`; none
// when there is no row, its value is null or not JSON, or the query fails.
std::optional<logjson::Value> fetch_composer(sqlite::Connection& conn, std::string_view id,
                                             logjson::LineParser& parser);

// The title and model of a conversation document, for both kinds of session.
void conversation_fields(logjson::Value composer, model::FileDelta& delta);

// A composer conversation's bubble texts by bubble id.
using Bubbles = std::unordered_map<std::string, std::string>;

// The delta of the composer session `file` (the conversation `id`) from its
// conversation document and its bubbles: read whole every time, so its
// offset is the file's change marker. Bubbles the document's headers do not
// name are passed over.
model::FileDelta read_composer(const FileRef& file, std::string_view id, logjson::Value composer,
                               const Bubbles& bubbles, ParseState state);

}  // namespace lumivore_core::adapters::cursor
