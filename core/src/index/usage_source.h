// Where a usage report reads the calls of a time range from: the rollup's
// quarter hours that lie wholly inside the range, and the calls of the
// partial quarter hours at its two ends; or every call of the range when the
// index has no rollup. Either way the rows sum to the same integers, so
// totals and the costs priced from them do not depend on the source.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/sqlite.h"

namespace lumivore_core::index {

struct CallSource {
  // A subquery aliased `u`, with the columns session_key, agent, model,
  // effort, calls, input, output, cache_write_5m, cache_write_1h,
  // cache_read, reasoning and secs (the call's seconds, or its quarter
  // hour's first second). It uses ?1 to ?4, which bind() sets.
  std::string sql;
  // The same rows as the terms of that union, each a subquery aliased `u`
  // taking the same parameters: read one after the other, their rows reach
  // the caller straight from the tables, where the union copies every value.
  std::vector<std::string> parts;
  std::int64_t from = 0, to = 0;
  // The rollup's part, [head_end, tail_start) in ms; empty without it.
  std::int64_t head_end = 0, tail_start = 0;

  bool uses_rollup() const { return head_end < tail_start; }
  void bind(sqlite::Statement& stmt) const;
};

// The calls of [from, to) on this connection.
Result<CallSource> call_source(sqlite::Connection& c, std::int64_t from, std::int64_t to);

}  // namespace lumivore_core::index
