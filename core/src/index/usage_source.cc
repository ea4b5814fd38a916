#include "index/usage_source.h"

#include <limits>
#include <optional>

#include "index/rollup.h"

namespace lumivore_core::index {
namespace {

using sqlite::Statement;

constexpr std::string_view kCallColumns =
    "SELECT u.session_key, u.agent, u.model, u.effort, 1 AS calls, u.input, u.output, u.cache_write_5m, "
    "u.cache_write_1h, u.cache_read, u.reasoning, u.ts / 1000 AS secs FROM usage u WHERE ";

// The calls of [?1, ?2). Walking the ts index of this WITHOUT ROWID table
// costs a primary-key look-up per row, several times a plain scan, so a
// range that holds every row scans the table instead.
Result<std::string_view> whole_range(sqlite::Connection& c, std::int64_t from, std::int64_t to) {
  // The whole table's bounds, also when a view leaves agents out: they
  // enclose the view's.
  LV_TRY(Statement stmt, c.cached("SELECT (SELECT min(ts) FROM main.usage), (SELECT max(ts) FROM main.usage)"));
  LV_TRY(const bool row, stmt.step());
  const bool whole = row && (stmt.is_null(0) || (from <= stmt.i64(0) && to > stmt.i64(1)));
  return whole ? std::string_view("+u.ts >= ?1 AND +u.ts < ?2") : std::string_view("u.ts >= ?1 AND u.ts < ?2");
}

// The quarter hours wholly inside [from, to) as ms bounds, none when the
// range holds none. The first quarter hour of 1970 also holds the calls of
// its last second before (their seconds truncate to 0), so it and all
// before it stay with the per-call rows.
std::optional<std::pair<std::int64_t, std::int64_t>> whole_buckets(std::int64_t from, std::int64_t to) {
  constexpr std::int64_t k = rollup::kBucketMs;
  std::int64_t first = k;
  if (from > k) {
    const std::int64_t q = from / k + (from % k != 0 ? 1 : 0);
    if (q > std::numeric_limits<std::int64_t>::max() / k) return std::nullopt;
    first = q * k;
  }
  const std::int64_t end = to / k * k;
  if (first >= end) return std::nullopt;
  return std::pair(first, end);
}

}  // namespace

void CallSource::bind(Statement& stmt) const {
  stmt.bind(1, from).bind(2, to);
  if (uses_rollup()) stmt.bind(3, head_end).bind(4, tail_start);
}

Result<CallSource> call_source(sqlite::Connection& c, std::int64_t from, std::int64_t to) {
  CallSource source;
  source.from = from;
  source.to = to;
  const auto buckets = whole_buckets(from, to);
  bool rollup = false;
  if (buckets) {
    LV_TRY(rollup, rollup::ready(c));
  }
  if (!rollup) {
    LV_TRY(const std::string_view range, whole_range(c, from, to));
    source.sql = "(" + std::string(kCallColumns) + std::string(range) + ") u";
    source.parts = {source.sql};
    return source;
  }
  source.head_end = buckets->first;
  source.tail_start = buckets->second;
  const std::string terms[] = {
      std::string(kCallColumns) + "u.ts >= ?1 AND u.ts < ?3",
      "SELECT r.session_key, r.agent, r.model, r.effort, r.calls, r.input, r.output, r.cache_write_5m, "
      "r.cache_write_1h, r.cache_read, r.reasoning, r.bucket * 900 AS secs FROM usage_rollup r WHERE r.bucket >= ?3 / " +
          std::to_string(rollup::kBucketMs) + " AND r.bucket < ?4 / " + std::to_string(rollup::kBucketMs),
      std::string(kCallColumns) + "u.ts >= ?4 AND u.ts < ?2"};
  source.sql = "(";
  for (const std::string& term : terms) {
    if (source.sql.size() > 1) source.sql += " UNION ALL ";
    source.sql += term;
    source.parts.push_back("(" + term + ") u");
  }
  source.sql += ") u";
  return source;
}

}  // namespace lumivore_core::index
