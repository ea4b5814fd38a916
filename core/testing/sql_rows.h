// Test helper: a query's rows as readable text, so a test compares what a
// table holds in one expectation.
#pragma once

#include <string>
#include <string_view>

#include "base/sqlite.h"

namespace lumivore_core::testing {

// One line per row, values joined with "|", NULL written as "NULL", each
// line ending in "\n". A failing query gives "error: " and SQLite's text.
inline std::string sql_rows(sqlite::Connection& conn, std::string_view sql) {
  auto stmt = conn.prepare(sql);
  if (!stmt) return "error: " + stmt.error().to_string();
  std::string out;
  for (;;) {
    auto row = stmt->step();
    if (!row) return "error: " + row.error().to_string();
    if (!*row) break;
    for (int i = 0; i < stmt->column_count(); ++i) {
      if (i > 0) out += '|';
      out += stmt->is_null(i) ? std::string("NULL") : stmt->text(i);
    }
    out += '\n';
  }
  return out;
}

}  // namespace lumivore_core::testing
