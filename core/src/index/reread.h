// Indexes written by earlier versions can hold counts that a fixed adapter
// now reads differently. Forgetting the read progress of that agent's logs
// makes the next scan read them again from the start, once per index.
#pragma once

#include "base/error.h"
#include "base/sqlite.h"

namespace lumivore_core::index {

// The meta key that marks an index whose Claude Code usage keeps the final
// record of each streamed response.
inline constexpr std::string_view kClaudeFinalUsageKey = "claude_final_usage";

// On an index without the mark: drops the files rows of Claude Code's logs
// and sets the mark, in one transaction. The usage upsert keeps a call once
// and only raises its counts, so the re-read heals totals without doubling.
Result<void> reread_claude_once(sqlite::Connection& conn);

}  // namespace lumivore_core::index
