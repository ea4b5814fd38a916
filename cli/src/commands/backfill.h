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
#include "index/db.h"
#include "base/error.h"

namespace lumivore_cli {

// "--jobs N" (1 to 16, default 6), "--force", "--only day|week|session".
lumivore_core::Result<void> backfill_command(const Invocation& inv);

// A worker's own connections: a read-only index and the analyses store.
struct WorkerConnections {
  lumivore_core::index::Db index;
  lumivore_core::analysis::AnalysisStore store;
};
using OpenWorker = std::function<lumivore_core::Result<WorkerConnections>(const std::filesystem::path& index_path)>;
// The index at the path and the store at its default path.
lumivore_core::Result<WorkerConnections> open_worker_connections(const std::filesystem::path& index_path);

// `jobs` workers per kind; `only` restricts the run to one kind (any other
// text selects none). Failed jobs keep the run a success, except when jobs
// were left because no worker could open its connections.
lumivore_core::Result<void> backfill(const std::filesystem::path& index_path, std::size_t jobs, bool force,
                                     const std::optional<std::string>& only,
                                     const OpenWorker& open_worker = open_worker_connections);

}  // namespace lumivore_cli
