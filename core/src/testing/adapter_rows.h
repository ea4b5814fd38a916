// Test helpers for adapters: messages as readable lines, a temporary index
// to apply deltas to, and a log parsed in growths the way the scanner
// resumes it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "adapters/adapter.h"
#include "db.h"
#include "testing/sql_rows.h"
#include "testing/temp_env.h"

namespace lumivore_core::testing {

// One line per message: "kind [name] text", with " !" for an error and
// " @-" for a message without a time.
inline std::vector<std::string> describe(const model::FileDelta& d) {
  std::vector<std::string> out;
  for (const model::MsgRow& m : d.messages) {
    std::string s(model::to_text(m.kind));
    if (m.name) s += " [" + *m.name + "]";
    s += " " + m.text;
    if (m.is_error) s += " !";
    if (!m.ts) s += " @-";
    out.push_back(s);
  }
  return out;
}

class Index {
 public:
  explicit Index(const std::filesystem::path& path) : db_(db::Db::open(path).value()) {}
  void apply(const std::vector<model::FileDelta>& batch) {
    auto r = db_.apply(batch);
    ASSERT_TRUE(r) << r.error().to_string();
  }
  std::string rows(std::string_view sql) { return sql_rows(**db_.conn(), sql); }
  std::optional<db::FileRow> file_row(const std::filesystem::path& path) {
    db::FileRows stored = db_.file_rows().value();
    auto it = stored.find(path.string());
    if (it == stored.end()) return std::nullopt;
    return it->second;
  }
  // Every stored row of the tables a parse fills.
  std::string all_rows() {
    return rows("SELECT * FROM sessions ORDER BY key") +
           rows("SELECT session_key, seq, ts, kind, name, text, detail, is_error, offset FROM messages "
                "ORDER BY session_key, seq") +
           rows("SELECT * FROM usage ORDER BY dedup_key") + rows("SELECT * FROM files ORDER BY path");
  }

 private:
  db::Db db_;
};

// Writes `text` to `log` in growths ending at `cuts` (the last one its
// length), parsing after each growth from the stored offset and state into
// `index`, as the scanner does. Returns the last delta's end offset.
inline std::uint64_t parse_in_growths(const adapters::Adapter& adapter, const adapters::FileRef& file,
                                      std::string_view text, const std::vector<std::size_t>& cuts, Index& index) {
  std::uint64_t offset = 0;
  for (std::size_t cut : cuts) {
    write_file(file.path, text.substr(0, cut));
    const std::optional<db::FileRow> stored = index.file_row(file.path);
    const std::uint64_t start = stored ? static_cast<std::uint64_t>(stored->offset) : 0;
    const adapters::ParseState state =
        stored ? adapters::ParseState::from_json(stored->state).value() : adapters::ParseState();
    adapters::FileRef grown = file;
    grown.size = cut;
    auto d = adapter.parse(grown, start, state);
    EXPECT_TRUE(d) << d.error().to_string();
    if (!d) return offset;
    offset = d->offset;
    index.apply({std::move(d).value()});
  }
  return offset;
}

}  // namespace lumivore_core::testing
