// Usage totals grouped in the program: one pass over the range's calls (or
// their quarter-hour sums).
// SQLite's GROUP BY sorts every call of the range before it sums, which was
// most of an all-time report's time; a range holds few groups and models,
// so hash maps do it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/sqlite.h"
#include "index/sql.h"
#include "index/usage_source.h"
#include "model/queries.h"

namespace lumivore_core::index {

// The totals of each of `dims` over the calls of `source`, read in one
// pass, priced once per group and model, most costly first. Days are local
// days as SQLite's 'localtime' gives them.
Result<std::vector<std::vector<UsageTotal>>> grouped_usage(sqlite::Connection& c, std::span<const UsageDim> dims,
                                                           const CallSource& source, const sql::Scope& scope);

}  // namespace lumivore_core::index
