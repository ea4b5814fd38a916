// Test helper: a temporary index that adapters' deltas are applied to, read
// back as text rows.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "index/db.h"
#include "testing/sql_rows.h"

namespace lumivore_core::testing {

class TestIndex {
 public:
  explicit TestIndex(const std::filesystem::path& path) : db_(index::Db::open(path).value()) {}

  void apply(const std::vector<model::FileDelta>& batch) {
    auto r = db_.apply(batch);
    ASSERT_TRUE(r) << r.error().to_string();
  }

  std::string rows(std::string_view sql) { return sql_rows(**db_.conn(), sql); }

  std::optional<index::FileRow> file_row(const std::filesystem::path& path) {
    index::FileRows stored = db_.file_rows().value();
    auto it = stored.find(path.string());
    if (it == stored.end()) return std::nullopt;
    return it->second;
  }

  // Every stored row of the tables a parse fills.
  std::string all_rows() {
    return rows("SELECT * FROM sessions ORDER BY key") +
           rows("SELECT session_key, seq, ts, kind, name, text, detail, is_error, offset FROM messages "
                "ORDER BY session_key, seq") +
           rows("SELECT * FROM usage ORDER BY dedup_key") + rows("SELECT * FROM quota ORDER BY agent") +
           rows("SELECT * FROM quota_samples ORDER BY agent, ts") + rows("SELECT * FROM files ORDER BY path");
  }

 private:
  index::Db db_;
};

}  // namespace lumivore_core::testing
