// The read-only subcommands over the index: usage statistics, the session
// list, full-text search and one session's transcript. The last three also
// print their versioned JSON documents with "--json".
#pragma once

#include <optional>
#include <string_view>

#include "cli.h"
#include "index/reader.h"
#include "base/error.h"

namespace lumivore_cli {

// The session of a key, or the error "no such session".
lumivore_core::Result<lumivore_core::model::SessionInfo> find_session(lumivore_core::index::Reader& db,
                                                                      std::string_view key);

// One session's tokens and cost with its sub-agents' folded in; none when
// neither has a model call.
lumivore_core::Result<std::optional<lumivore_core::index::SessionUsage>> folded_usage(lumivore_core::index::Reader& db,
                                                                                   const std::string& key);

// Token and cost tables by agent, model, project and day ("--days N": the
// last N local calendar days, today included; 0: all time), and the
// latest Codex quota reading.
lumivore_core::Result<void> stats_command(const Invocation& inv);

// Sessions newest first ("--agent", "--project", "--limit", "--all"); an
// unknown agent id is an error that lists the known ones.
lumivore_core::Result<void> sessions_command(const Invocation& inv);

// At most "--limit" hits for the text in element 1, with a timing line on
// stderr.
lumivore_core::Result<void> search_command(const Invocation& inv);

// The transcript of the session named by element 1 ("--all" adds thinking,
// tool results and meta lines).
lumivore_core::Result<void> show_command(const Invocation& inv);

}  // namespace lumivore_cli
