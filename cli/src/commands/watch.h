// The "watch" subcommand: indexes every two seconds and prints each model
// call as it lands in the index.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

#include "cli.h"
#include "model/queries.h"
#include "base/error.h"

namespace lumivore_cli {

// "15:04:05  claude sonnet-4           myproject          in     1200 out     300 cache      5000  $0.0123"
std::string call_line(const lumivore_core::index::RecentCall& call);

// The lines of the calls in `newest_first` that are newer than `cursor`,
// oldest first; the cursor moves to the newest of them.
std::string new_call_lines(std::span<const lumivore_core::index::RecentCall> newest_first, std::int64_t& cursor);

// Indexes once, then after each `pause` indexes again and writes the calls
// that arrived to `out`, until `pause` returns false or a step fails. A
// pass that fails for a reason that may pass (a full disk) is reported to
// `err` and tried again.
lumivore_core::Result<void> watch(const std::filesystem::path& index_path, std::FILE* out, std::FILE* err,
                                  const std::function<bool()>& pause);

// watch() with a pause of two seconds, for as long as the process runs.
lumivore_core::Result<void> watch_command(const Invocation& inv);

}  // namespace lumivore_cli
