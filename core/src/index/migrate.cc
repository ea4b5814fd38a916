/*
 * Brings a database up to the length of a step list. The stored user_version counts the steps that
 * have already run, and each remaining step runs in one transaction together with its new version
 * number.
 */
#include "index/migrate.h"

#include <cstdint>
#include <string>

namespace lumivore_core::migrate {
namespace {

Result<void> apply_step(sqlite::Connection& conn, std::string_view step, std::int64_t number) {
  LV_TRY(sqlite::Transaction tx, sqlite::Transaction::begin(conn, "BEGIN DEFERRED"));
  if (auto r = conn.exec(step); !r) {
    return fail(std::move(r).error().context("migration step " + std::to_string(number)));
  }
  // The version is written inside the step's transaction, so a commit records both the step and
  // its number or neither.
  LV_CHECK(conn.exec("PRAGMA user_version=" + std::to_string(number)));
  return tx.commit();
}

}  // namespace

Result<void> migrate(sqlite::Connection& conn, std::span<const std::string_view> steps) {
  LV_TRY(std::optional<std::int64_t> read, conn.query_i64("PRAGMA user_version"));
  const std::int64_t version = read.value_or(0);
  const auto count = static_cast<std::int64_t>(steps.size());
  // A version beyond the list's length is refused before anything is written.
  if (version > count) {
    return fail("store is at schema step " + std::to_string(version) + ", newer than this build (" +
                std::to_string(count) + "): update Lumivore");
  }
  // For example, at version 1 with three steps this runs steps[1] and steps[2] as versions 2 and
  // 3.
  for (std::int64_t i = version + 1; i <= count; ++i) {
    LV_CHECK(apply_step(conn, steps[static_cast<std::size_t>(i - 1)], i));
  }
  return {};
}

}  // namespace lumivore_core::migrate
