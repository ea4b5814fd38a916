// "backfill": every review the analyses database still lacks (the daily
// report of each past active day, the weekly report of each past active
// week, the review of each session with a prompt), produced by a pool of
// workers kind by kind. An interrupted run is resumed by running it again:
// what was stored is skipped.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "analysis/store.h"
#include "cli.h"
#include "index/reader.h"
#include "base/error.h"

namespace lumivore_cli {

// "--jobs N" (1 to 16, default 6), "--force", "--only day|week|session",
// "--prompt".
lumivore_core::Result<void> backfill_command(const Invocation& inv);

// A worker's own connections: a read-only index and the analyses store.
struct WorkerConnections {
  lumivore_core::index::Reader index;
  lumivore_core::analysis::AnalysisStore store;
};
using OpenWorker = std::function<lumivore_core::Result<WorkerConnections>(const std::filesystem::path& index_path)>;
// The index at the path and the store at its default path.
lumivore_core::Result<WorkerConnections> open_worker_connections(const std::filesystem::path& index_path);

struct BackfillOptions {
  std::size_t jobs = 6;             // workers per kind
  bool force = false;               // produce stored reviews again
  std::optional<std::string> only;  // "day", "week" or "session"
  bool prompt_only = false;         // print each missing review's prompt, run nothing
};

// Every missing review of the selected kinds. A failed job, or a job left
// because no worker could open its connections, fails the run after the
// others have been done.
lumivore_core::Result<void> backfill(const std::filesystem::path& index_path, const BackfillOptions& options,
                                     const OpenWorker& open_worker = open_worker_connections);

}  // namespace lumivore_cli
