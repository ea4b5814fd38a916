/*
 * Builds and checks the usage rollup schema. String builders produce the table, three triggers on
 * usage that move each row's counts into or out of its bucket, and the fill from the existing
 * calls. ready() counts the table and the triggers in sqlite_master. ensure() calls ready() both
 * before and after taking the write lock. When the answer is still no, it drops any leftover
 * pieces and recreates everything in one transaction.
 */
#include "index/rollup.h"

#include <string>

namespace lumivore_core::index::rollup {
namespace {

// The table, then the three triggers: ready() counts these four names.
constexpr std::string_view kTable =
    "CREATE TABLE usage_rollup ("
    "bucket INTEGER NOT NULL, agent TEXT NOT NULL, model TEXT NOT NULL, effort TEXT NOT NULL, "
    "session_key TEXT NOT NULL, calls INTEGER NOT NULL, input INTEGER NOT NULL, output INTEGER NOT NULL, "
    "cache_write_5m INTEGER NOT NULL, cache_write_1h INTEGER NOT NULL, cache_read INTEGER NOT NULL, "
    "reasoning INTEGER NOT NULL, "
    "PRIMARY KEY (bucket, agent, model, effort, session_key)) WITHOUT ROWID;";

// The triggers must be on the usage table to count, so the result is 4 only when the table and all
// three triggers exist.
constexpr std::string_view kReadySql =
    "SELECT count(*) FROM main.sqlite_master WHERE (type = 'table' AND name = 'usage_rollup') OR "
    "(type = 'trigger' AND tbl_name = 'usage' AND name IN "
    "('usage_rollup_insert', 'usage_rollup_update', 'usage_rollup_delete'))";

// Floors the seconds by 900, because SQL integer division truncates toward zero; the comparison
// subtracts 1 when the remainder is negative. For ts = -1'000'000, the seconds are -1000, -1000 /
// 900 is -1, and the remainder -100 is below 0, so the bucket is -2. For ts = -500, the seconds
// truncate to 0, giving bucket 0. This must match kBucketOfTs, which the initial fill uses, or
// trigger-written and filled sums would land in different buckets.
std::string bucket_of(std::string_view row) {
  const std::string ts = std::string(row) + ".ts";
  return "((" + ts + " / 1000) / 900 - ((" + ts + " / 1000) % 900 < 0))";
}

// The row's key columns compared with the rollup's.
std::string key_of(std::string_view row) {
  const std::string r(row);
  return "bucket = " + bucket_of(row) + " AND agent = " + r + ".agent AND model = " + r + ".model AND effort = " +
         r + ".effort AND session_key = " + r + ".session_key";
}

// Adds the row's call to its bucket.
std::string add(std::string_view row) {
  const std::string r(row);
  // A new key starts with calls = 1 and the row's counts. An existing key hits its primary key,
  // and the conflict branch adds to its sums instead.
  return "INSERT INTO usage_rollup VALUES (" + bucket_of(row) + ", " + r + ".agent, " + r + ".model, " + r +
         ".effort, " + r + ".session_key, 1, " + r + ".input, " + r + ".output, " + r + ".cache_write_5m, " + r +
         ".cache_write_1h, " + r + ".cache_read, " + r +
         ".reasoning) ON CONFLICT DO UPDATE SET calls = calls + 1, input = input + excluded.input, "
         "output = output + excluded.output, cache_write_5m = cache_write_5m + excluded.cache_write_5m, "
         "cache_write_1h = cache_write_1h + excluded.cache_write_1h, cache_read = cache_read + excluded.cache_read, "
         "reasoning = reasoning + excluded.reasoning;";
}

// Takes the row's call out of its bucket; an emptied bucket goes.
std::string remove(std::string_view row) {
  const std::string r(row);
  // Assumes the bucket row exists, as the add triggers keep it. The DELETE runs after the
  // subtraction, so a bucket whose last call leaves never stays as a row with zero calls.
  return "UPDATE usage_rollup SET calls = calls - 1, input = input - " + r + ".input, output = output - " + r +
         ".output, cache_write_5m = cache_write_5m - " + r + ".cache_write_5m, cache_write_1h = cache_write_1h - " +
         r + ".cache_write_1h, cache_read = cache_read - " + r + ".cache_read, reasoning = reasoning - " + r +
         ".reasoning WHERE " + key_of(row) + "; DELETE FROM usage_rollup WHERE " + key_of(row) + " AND calls = 0;";
}

std::string create_sql() {
  // The update trigger takes the old row out before adding the new one, so a row whose ts, model
  // or other key column changes moves between buckets. The fill runs after the triggers are
  // created; it writes only usage_rollup, so no usage trigger fires for it.
  return std::string(kTable) + " CREATE TRIGGER usage_rollup_insert AFTER INSERT ON usage BEGIN " + add("new") +
         " END; CREATE TRIGGER usage_rollup_update AFTER UPDATE ON usage BEGIN " + remove("old") + " " +
         add("new") + " END; CREATE TRIGGER usage_rollup_delete AFTER DELETE ON usage BEGIN " + remove("old") +
         " END; INSERT INTO usage_rollup SELECT " + std::string(kBucketOfTs) +
         ", agent, model, effort, session_key, count(*), sum(input), sum(output), sum(cache_write_5m), "
         "sum(cache_write_1h), sum(cache_read), sum(reasoning) FROM usage GROUP BY 1, 2, 3, 4, 5;";
}

}  // namespace

Result<bool> ready(sqlite::Connection& conn) {
  LV_TRY(const std::optional<std::int64_t> n, conn.query_i64(kReadySql));
  return n.value_or(0) == 4;
}

// Returns at once when everything exists. Otherwise it takes the write lock with BEGIN IMMEDIATE,
// so the second ready() check cannot be outdated by another writer before this transaction writes.
Result<void> ensure(sqlite::Connection& conn) {
  LV_TRY(const bool present, ready(conn));
  if (present) return {};
  // A file without the calls' table has nothing to sum; its readers fail on
  // the calls as they would without the rollup.
  LV_TRY(const std::optional<std::int64_t> calls,
         conn.query_i64("SELECT count(*) FROM main.sqlite_master WHERE type = 'table' AND name = 'usage'"));
  // SQLite cannot create a trigger on a table that does not exist, so nothing is built here.
  if (calls.value_or(0) == 0) return {};
  LV_TRY(sqlite::Transaction tx, sqlite::Transaction::begin(conn, "BEGIN IMMEDIATE"));
  // Another writer may have built it while this one waited for the lock.
  LV_TRY(const bool now, ready(conn));
  if (now) return {};
  // Whatever pieces survive are dropped: a table kept while a trigger was missing can hold sums
  // that differ from the calls, so the table is refilled from scratch rather than patched.
  LV_CHECK(conn.exec(
      "DROP TRIGGER IF EXISTS usage_rollup_insert; DROP TRIGGER IF EXISTS usage_rollup_update; "
      "DROP TRIGGER IF EXISTS usage_rollup_delete; DROP TABLE IF EXISTS usage_rollup;"));
  LV_CHECK(conn.exec(create_sql()));
  return tx.commit();
}

}  // namespace lumivore_core::index::rollup
