// Pieces shared by the index's read queries (sessions.cc, usage.cc, search.cc,
// overview.cc): fixed SQL texts, parameter lists and typed column reads.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "index/fragments.h"
#include "model/agent.h"
#include "base/error.h"
#include "base/sqlite.h"

namespace lumivore_core::index::sql {

// The 19 columns session_from_row reads, over the sessions table as `s`.
inline constexpr std::string_view kSessionColumns =
    "s.key, s.agent, s.kind, s.parent_key, "
    "coalesce(nullif(s.custom_title, ''), nullif(s.ai_title, ''), s.first_prompt), "
    "s.project_path, s.git_branch, s.model, s.source, s.created_at, s.updated_at, "
    "s.user_msgs, s.assistant_msgs, s.file_path, "
    "(SELECT count(*) FROM sessions c WHERE c.parent_key = s.key), "
    "s.auto, (SELECT hidden FROM session_flags f WHERE f.key = s.key), "
    "coalesce((SELECT starred FROM session_marks m WHERE m.key = s.key), 0), "
    "coalesce((SELECT note FROM session_marks m WHERE m.key = s.key), '')";

// The title of the parent of `s`, none for a top-level session.
inline constexpr std::string_view kParentTitle =
    "(SELECT coalesce(nullif(p.custom_title, ''), nullif(p.ai_title, ''), p.first_prompt) "
    "FROM sessions p WHERE p.key = s.parent_key)";

// An agent is bound as its id, no agent as NULL.
std::optional<std::string_view> agent_param(std::optional<model::Agent> agent);

// A parameter list built beside the statement text it belongs to.
using Param = std::variant<std::nullptr_t, std::int64_t, std::string>;
using Params = std::vector<Param>;

// Binds ?1.. in order; a list whose length is not the statement's
// parameter count is an error (the text and the list went out of step).
Result<void> bind_params(sqlite::Statement& stmt, std::span<const Param> params);

// Column reads that insist on the stored type, as the records need it:
// NULL or another type is an error naming the column.
Result<std::string> text(const sqlite::Statement& row, int col);
Result<std::optional<std::string>> opt_text(const sqlite::Statement& row, int col);
Result<std::int64_t> i64(const sqlite::Statement& row, int col);
Result<std::optional<std::int64_t>> opt_i64(const sqlite::Statement& row, int col);
// An integer reads as its value.
Result<double> f64(const sqlite::Statement& row, int col);

// Steps through every row, mapping each; the first failure ends it.
template <class Map>
auto collect(sqlite::Statement& stmt, Map map)
    -> Result<std::vector<typename std::invoke_result_t<Map, const sqlite::Statement&>::value_type>> {
  using T = typename std::invoke_result_t<Map, const sqlite::Statement&>::value_type;
  std::vector<T> rows;
  for (;;) {
    LV_TRY(const bool more, stmt.step());
    if (!more) return rows;
    LV_TRY(T row, map(stmt));
    rows.push_back(std::move(row));
  }
}

// The first row mapped, or none when there is no row.
template <class Map>
auto first(sqlite::Statement& stmt, Map map)
    -> Result<std::optional<typename std::invoke_result_t<Map, const sqlite::Statement&>::value_type>> {
  using T = typename std::invoke_result_t<Map, const sqlite::Statement&>::value_type;
  LV_TRY(const bool row, stmt.step());
  if (!row) return std::optional<T>();
  LV_TRY(T value, map(stmt));
  return std::optional<T>(std::move(value));
}

}  // namespace lumivore_core::index::sql
