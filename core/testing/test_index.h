// Test helper: a temporary index, written through its Writer the way the
// scanner writes, queried through a Reader opened on first use, and read
// back as text rows.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "index/reader.h"
#include "index/writer.h"
#include "testing/sql_rows.h"

namespace lumivore_core::testing {

class TestIndex {
 public:
  explicit TestIndex(std::filesystem::path path) : path_(std::move(path)) {
    auto opened = index::Writer::open(path_);
    EXPECT_TRUE(opened) << opened.error().to_string();
    if (opened) writer_.emplace(std::move(opened).value());
  }

  const std::filesystem::path& path() const { return path_; }
  index::Writer& writer() { return *writer_; }
  index::Reader& reader() {
    if (!reader_) {
      auto opened = index::Reader::open(path_);
      EXPECT_TRUE(opened) << opened.error().to_string();
      reader_.emplace(std::move(opened).value());
    }
    return *reader_;
  }

  void apply(const std::vector<model::FileDelta>& batch) {
    auto r = writer_->apply(batch);
    ASSERT_TRUE(r) << r.error().to_string();
  }

  // Rows as the writer sees them: every agent's.
  std::string rows(std::string_view sql) { return sql_rows(writer_->conn(), sql); }

  std::optional<index::FileRow> file_row(const std::filesystem::path& path) {
    index::FileRows stored = writer_->file_rows().value();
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
  std::filesystem::path path_;
  std::optional<index::Writer> writer_;
  std::optional<index::Reader> reader_;
};

}  // namespace lumivore_core::testing
