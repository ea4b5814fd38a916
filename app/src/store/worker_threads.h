// Starting the named worker threads, and the loops' real work: the
// scanner's pass and memory return, the archive sync, the quota readers'
// look at the index.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "base/error.h"
#include "model/agent.h"
#include "scan/scanner.h"
#include "store/archive_loop.h"
#include "store/scan_loop.h"

namespace lumivore::shell {

// Starts a detached thread named `name` (at most 15 bytes show). A thread
// the system refuses is returned as an error, not thrown.
lumivore_core::Result<void> start_named_thread(const std::string& name, std::function<void()> body);

// The pass and the memory return of `scanner`, which must outlive the loop:
// every parse thread and this one hand memory back, and the writer
// connection shrinks.
ScanLoopDeps scanner_loop_deps(lumivore_core::scan::Scanner& scanner);

// A sync of the archive at `archive_path`, memory handed back after it.
ArchiveLoopDeps archive_loop_deps(std::filesystem::path archive_path);

// The agent's newest call in the index at `index_path`, on a connection of
// its own; 0 when it cannot be read.
std::int64_t last_usage_ts(const std::filesystem::path& index_path, lumivore_core::model::Agent agent);

}  // namespace lumivore::shell
