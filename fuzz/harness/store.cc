/*
 * Opens scratch SQLite stores, runs the harness's SQL on them (trapping on any failure) and cuts
 * input into tab-named lines.
 */
#include "harness/store.h"

#include "base/sqlite_rw.h"
#include "harness/checks.h"

namespace lumivore_fuzz {

lumivore_core::sqlite::Connection open_store(const std::filesystem::path& path, std::string_view schema) {
  auto conn = lumivore_core::sqlite_rw::open(path);
  check(conn.has_value());
  exec(*conn, "PRAGMA journal_mode=MEMORY; PRAGMA synchronous=OFF");
  exec(*conn, schema);
  return std::move(*conn);
}

void exec(lumivore_core::sqlite::Connection& conn, std::string_view sql) { check(conn.exec(sql).has_value()); }

std::vector<NamedLine> named_lines(std::string_view input) {
  std::vector<NamedLine> out;
  while (!input.empty()) {
    const std::size_t lf = input.find('\n');
    std::string_view line = input.substr(0, lf);
    // A missing final line feed leaves the last line whole, and a trailing one adds no empty line,
    // but "a\n\nb" yields an empty middle line.
    input.remove_prefix(lf == std::string_view::npos ? input.size() : lf + 1);
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) {
      out.push_back({{}, line});
    } else {
      // Only the first tab splits the line; later tabs stay in the text.
      out.push_back({line.substr(0, tab), line.substr(tab + 1)});
    }
  }
  return out;
}

}  // namespace lumivore_fuzz
