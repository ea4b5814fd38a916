// Test helpers for adapters: messages as readable lines and a log parsed in
// growths the way the scanner resumes it, into a TestIndex.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "adapters/adapter.h"
#include "testing/test_index.h"
#include "testing/temp_env.h"

namespace lumivore_core::testing {

// A JSON "timestamp" member at second `second` of a fixed minute, and the
// same instant in epoch ms.
inline std::string ts(int second) {
  return "\"timestamp\":\"2025-01-02T03:04:" + std::string(second < 10 ? "0" : "") + std::to_string(second) +
         ".000Z\"";
}
inline std::int64_t ms(int second) { return 1'735'787'040'000 + second * 1000; }

// Appends lines (each given without its line feed) to `path`, noting each
// line's start offset in `offsets`.
inline void append_lines(const std::filesystem::path& path, const std::vector<std::string>& lines,
                         std::vector<std::uint64_t>& offsets) {
  std::string text;
  for (const std::string& l : lines) {
    offsets.push_back((std::filesystem::exists(path) ? std::filesystem::file_size(path) : 0) + text.size());
    text += l + "\n";
  }
  append_file(path, text);
}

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

// Writes `text` to `log` in growths ending at `cuts` (the last one its
// length), parsing after each growth from the stored offset and state into
// `index`, as the scanner does. Returns the last delta's end offset.
inline std::uint64_t parse_in_growths(const adapters::Adapter& adapter, const adapters::FileRef& file,
                                      std::string_view text, const std::vector<std::size_t>& cuts, TestIndex& index) {
  std::uint64_t offset = 0;
  for (std::size_t cut : cuts) {
    write_file(file.path, text.substr(0, cut));
    const std::optional<index::FileRow> stored = index.file_row(file.path);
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

// The log of `lines` parsed whole into one index and, into another, in
// growths that end a few bytes into each line numbered in `inside` and
// just before each line numbered in `before` (indexes below `dir`): both
// must hold the same rows, and the growths must end at the log's end.
inline void expect_growths_match_once(const adapters::Adapter& adapter, const std::filesystem::path& log,
                                      const std::vector<std::string>& lines, const std::vector<std::size_t>& inside,
                                      const std::vector<std::size_t>& before, const std::filesystem::path& dir) {
  std::string text;
  std::vector<std::size_t> cuts;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (std::find(inside.begin(), inside.end(), i) != inside.end()) cuts.push_back(text.size() + 5);
    if (std::find(before.begin(), before.end(), i) != before.end()) cuts.push_back(text.size());
    text += lines[i] + "\n";
  }
  cuts.push_back(text.size());
  const adapters::FileRef file{log, text.size(), 0, adapter.agent()};
  write_file(log, text);
  TestIndex once(dir / "once" / "index.db");
  auto whole = adapter.parse(file, 0, {});
  ASSERT_TRUE(whole) << whole.error().to_string();
  once.apply({std::move(whole).value()});
  TestIndex stepwise(dir / "steps" / "index.db");
  EXPECT_EQ(parse_in_growths(adapter, file, text, cuts, stepwise), text.size());
  EXPECT_EQ(stepwise.all_rows(), once.all_rows());
}

}  // namespace lumivore_core::testing
