/*
 * Builds SQL text pieces by joining strings, with the caller's alias or column placed in unquoted.
 * hidden_family_keys reuses the visibility rule, and own_run_exclusion wraps own_run_clause with
 * the directories the scope supplies.
 */
#include "index/fragments.h"

#include "base/sqlite.h"
#include "base/utf8.h"

namespace lumivore_core::index::sql {

std::string visible(std::string_view alias) {
  const std::string a(alias);
  // A session_flags row decides when one exists; without one the session's own auto value decides,
  // so auto = 1 hides the session.
  return "coalesce((SELECT hidden FROM session_flags f WHERE f.key = " + a + ".key), " + a + ".auto) = 0";
}

std::string hidden_family_keys() {
  // Each session is joined to its parent, or to itself when parent_key is NULL, and is listed when
  // that session fails the visibility test.
  return "SELECT s.key FROM sessions s JOIN sessions m ON m.key = coalesce(s.parent_key, s.key) WHERE NOT (" +
         visible("m") + ")";
}

std::string prompt(std::string_view alias) {
  const std::string a(alias);
  return "(" + a + ".kind = 'user' AND " + a + ".session_key IN (SELECT key FROM sessions WHERE kind = 'main'))";
}

std::string usage_project(std::string_view alias) {
  const std::string a(alias);
  return "coalesce((SELECT p.project_path FROM sessions p WHERE p.key = " + a + ".parent_key), " + a +
         ".project_path)";
}

std::string own_run_clause(OwnRunDirs dirs) {
  // The IN list is left open here so that the directories from `dirs` join the two fixed /tmp
  // entries before the closing brackets.
  std::string clause =
      "(project_path GLOB '/var/folders/*/T/lumivore-ai'"
      " OR project_path GLOB '/private/var/folders/*/T/lumivore-ai'"
      " OR project_path IN ('/tmp/lumivore-ai', '/private/tmp/lumivore-ai'";
  if (dirs) {
    // Each directory is converted with utf8::lossy and quoted as an SQL literal before it is
    // appended.
    for (const std::filesystem::path& dir : dirs()) clause += ", " + sqlite::quote_literal(utf8::lossy(dir.native()));
  }
  return clause + "))";
}

std::string own_run_exclusion(const Scope& scope, std::string_view key_column) {
  if (!scope.leave_out_own_runs) return {};
  return " AND " + std::string(key_column) + " NOT IN (SELECT key FROM sessions WHERE " +
         own_run_clause(scope.leave_out_own_runs) + ")";
}

}  // namespace lumivore_core::index::sql
