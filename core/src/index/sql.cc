/*
 * Typed column reads and positional parameter binding for the index's queries. Each read asks
 * SQLite for the column's stored type before calling the Statement accessor, so a mismatch becomes
 * an error naming the column's index and name rather than a conversion. The optional reads turn
 * SQL NULL into an empty optional.
 */
#include "index/sql.h"

#include "index/reader.h"

namespace lumivore_core::index::sql {
namespace {

std::string_view type_name(int type) {
  switch (type) {
    case SQLITE_INTEGER: return "Integer";
    case SQLITE_FLOAT: return "Real";
    case SQLITE_TEXT: return "Text";
    case SQLITE_BLOB: return "Blob";
    // SQLITE_NULL falls through to here, so a NULL column is named "Null".
    default: return "Null";
  }
}

// Worded like the error the record's reader raises for any column.
Unexpected invalid_type(const sqlite::Statement& row, int col, int type) {
  // SQLite may return no name, so a missing name prints as an empty string.
  const char* name = sqlite3_column_name(row.raw(), col);
  return fail("Invalid column type " + std::string(type_name(type)) + " at index: " + std::to_string(col) +
              ", name: " + (name ? name : ""));
}

int type_of(const sqlite::Statement& row, int col) { return sqlite3_column_type(row.raw(), col); }

}  // namespace

std::optional<std::string_view> agent_param(std::optional<model::Agent> agent) {
  if (!agent) return std::nullopt;
  return agent->id();
}

Result<void> bind_params(sqlite::Statement& stmt, std::span<const Param> params) {
  // SQLite reports the largest parameter index here, so a text using ?1 and ?3 counts 3 and needs
  // three values.
  const int count = sqlite3_bind_parameter_count(stmt.raw());
  if (static_cast<std::size_t>(count) != params.size()) {
    return fail("statement takes " + std::to_string(count) + " parameters, given " +
                std::to_string(params.size()));
  }
  int index = 0;
  for (const Param& p : params) {
    // Incremented before binding because SQLite parameters start at 1: the first value goes to ?1.
    ++index;
    std::visit([&](const auto& value) { stmt.bind(index, value); }, p);
  }
  return {};
}

Result<std::string> text(const sqlite::Statement& row, int col) {
  const int type = type_of(row, col);
  if (type != SQLITE_TEXT) return invalid_type(row, col, type);
  return row.text(col);
}

Result<std::optional<std::string>> opt_text(const sqlite::Statement& row, int col) {
  const int type = type_of(row, col);
  // NULL is checked before the type test, so it gives an empty optional instead of an error.
  if (type == SQLITE_NULL) return std::optional<std::string>();
  if (type != SQLITE_TEXT) return invalid_type(row, col, type);
  return std::optional<std::string>(row.text(col));
}

Result<std::int64_t> i64(const sqlite::Statement& row, int col) {
  const int type = type_of(row, col);
  if (type != SQLITE_INTEGER) return invalid_type(row, col, type);
  return row.i64(col);
}

Result<std::optional<std::int64_t>> opt_i64(const sqlite::Statement& row, int col) {
  const int type = type_of(row, col);
  if (type == SQLITE_NULL) return std::optional<std::int64_t>();
  if (type != SQLITE_INTEGER) return invalid_type(row, col, type);
  return std::optional<std::int64_t>(row.i64(col));
}

Result<double> f64(const sqlite::Statement& row, int col) {
  const int type = type_of(row, col);
  // An integer column, such as a sum of whole numbers, is read as a double too, so 3 reads as 3.0.
  if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) return invalid_type(row, col, type);
  return row.f64(col);
}

}  // namespace lumivore_core::index::sql
