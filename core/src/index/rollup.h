// The usage rollup: a derived table of call sums per quarter hour, agent,
// model, effort and session, so usage reports read a few thousand sums
// instead of every call. A quarter hour never straddles a local midnight
// (every zone's offset is a whole number of them), so local days stay exact
// in every zone; a session's project comes from its sessions row as for a
// call.
//
// Triggers on the usage table keep it in step inside the transaction that
// writes the calls, whatever statement writes them: an insert, the upsert
// that raises a streamed call's output, an update or a delete. Like the rest
// of the index it is rebuilt from the calls, never the other way round.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/error.h"
#include "base/sqlite.h"

namespace lumivore_core::index::rollup {

// A bucket's length: the quarter hour of a call is floor((ts / 1000) / 900),
// the seconds truncated first as the per-call day grouping truncates them.
inline constexpr std::int64_t kBucketMs = 900'000;

// The quarter hour of a usage row's ts column, as SQL over `ts`.
inline constexpr std::string_view kBucketOfTs = "((ts / 1000) / 900 - ((ts / 1000) % 900 < 0))";

// Creates the table and its triggers and fills it from the calls when it,
// or one of its triggers, is missing (an index written before it existed,
// or one whose triggers another build dropped); one transaction. With
// everything present, or no calls' table, it only reads the schema.
Result<void> ensure(sqlite::Connection& conn);

// Whether the table and every trigger that maintains it exist, so its sums
// equal the calls'. Readers fall back to the calls otherwise.
Result<bool> ready(sqlite::Connection& conn);

}  // namespace lumivore_core::index::rollup
