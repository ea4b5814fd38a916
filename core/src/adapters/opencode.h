// The OpenCode adapter. OpenCode keeps its sessions in SQLite databases, so
// each session is presented as a file "{db}#{id}" whose size is a change
// stamp computed in the database, and every parse reads the session whole.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "adapters/adapter.h"
#include "base/error.h"
#include "base/sqlite.h"

namespace lumivore_core::adapters::opencode {

// Which of the two table layouts a database holds (possibly both).
struct Layout {
  std::optional<std::string> session_table;  // new layout: "session_v2" or "session"
  bool has_old = false;                      // session, message and part
  bool has_event_seq = false;                // event_sequence(aggregate_id, seq)

  friend bool operator==(const Layout&, const Layout&) = default;
};

// One session found in one database.
struct Cand {
  std::int64_t last_msg = 0;  // creation time of its newest message
  std::int64_t mtime = 0;
  std::int64_t size = 0;  // the change stamp
  bool new_layout = false;

  friend bool operator==(const Cand&, const Cand&) = default;
};

using Candidates = std::unordered_map<std::string, Cand>;

Layout detect_layout(sqlite::Connection& conn);

// The sessions with messages, from both layouts; a session in both comes
// from the one whose newest message is newer, the new one on a tie. With an
// id, only that session.
Result<Candidates> candidates(sqlite::Connection& conn, const Layout& layout,
                              std::optional<std::string_view> id = std::nullopt);

class OpenCode final : public Adapter {
 public:
  // opencode.db and opencode-next.db below $XDG_DATA_HOME/opencode, else
  // below ~/.local/share/opencode.
  OpenCode();

  model::Agent agent() const override { return model::Agent::OpenCode; }
  std::vector<FileRef> discover() const override;
  using Adapter::parse;
  Result<model::FileDelta> parse(const FileRef& file, std::uint64_t start, ParseState state,
                                 const LineSource& lines) const override;
  std::vector<std::filesystem::path> roots() const override { return dbs_; }

 private:
  std::vector<std::filesystem::path> dbs_;
};

}  // namespace lumivore_core::adapters::opencode
