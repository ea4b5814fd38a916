// Test helpers for the adapters: a log written line by line, and a delta's
// messages as readable lines.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "model/model.h"
#include "testing/temp_env.h"

namespace lumivore_core::testing {

// Appends lines (each given without its line feed) to `path` and notes in
// `offsets` where each one starts.
inline void append_lines(const std::filesystem::path& path, const std::vector<std::string>& lines,
                         std::vector<std::uint64_t>& offsets) {
  std::uint64_t at = std::filesystem::exists(path) ? std::filesystem::file_size(path) : 0;
  std::string text;
  for (const std::string& l : lines) {
    offsets.push_back(at + text.size());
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

}  // namespace lumivore_core::testing
