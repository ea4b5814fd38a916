/*
 * Runs a one-time reset of the Claude Code read progress for each index, guarded by a meta mark. A
 * read before the transaction skips the usual case cheaply. A second read inside the transaction
 * stops a duplicate run.
 */
#include "index/reread.h"

#include <string>

namespace lumivore_core::index {

Result<void> reread_claude_once(sqlite::Connection& conn) {
  const std::string marked =
      "SELECT count(*) FROM meta WHERE key = " + sqlite::quote_literal(kClaudeFinalUsageKey);
  LV_TRY(const std::optional<std::int64_t> before, conn.query_i64(marked));
  if (before.value_or(0) > 0) return {};
  LV_TRY(sqlite::Transaction tx, sqlite::Transaction::begin(conn));
  // Another writer may have done it while this one waited for the lock.
  LV_TRY(const std::optional<std::int64_t> now, conn.query_i64(marked));
  if (now.value_or(0) > 0) return {};
  LV_CHECK(conn.exec("DELETE FROM files WHERE agent = 'claude'"));
  LV_CHECK(conn.exec("INSERT INTO meta (key, value) VALUES (" + sqlite::quote_literal(kClaudeFinalUsageKey) +
                     ", '1')"));
  // The delete and the mark are published by one commit.
  return tx.commit();
}

}  // namespace lumivore_core::index
