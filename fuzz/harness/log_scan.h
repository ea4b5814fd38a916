// A log fed to its adapter the way the scanner reads a growing log: up to a
// split point chosen from the input and parsed from 0, then whole and parsed
// again from where the first parse stopped, with the state it left. Both
// deltas are checked.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string_view>

#include "adapters/adapter.h"

namespace lumivore_fuzz {

// A point in [0, bytes.size()], fixed by the bytes themselves so that a
// saved input replays the same way.
std::size_t split_point(std::string_view bytes);

// One of `forms` ways to read the same input, fixed by the bytes as
// split_point is.
std::size_t form_of(std::string_view bytes, std::size_t forms);

// The first line of `input` (its line feed dropped) and the rest, for
// targets whose input carries a side document before the log.
struct SideAndLog {
  std::string_view side;
  std::string_view log;
};
SideAndLog split_side(std::string_view input);

// Writes `bytes` to `path`, replacing it and creating its folders.
void write_file(const std::filesystem::path& path, std::string_view bytes);

struct ScanOptions {
  lumivore_core::model::Agent agent = lumivore_core::model::Agent::Claude;
  bool line_offsets = true;  // false for logs whose offsets are not line starts
};

// One way to read a log: its adapter, the path that says what the log is
// (a main log, a sub-agent's) and what its offsets are.
struct LogForm {
  const lumivore_core::adapters::Adapter& adapter;
  std::filesystem::path path;
  ScanOptions options;
};

// Where a parse of the log, holding `bytes` now, reads its lines from.
using SourceOf = std::function<const lumivore_core::adapters::LineSource&(std::string_view bytes)>;

// `bytes` in two growths, split at `split`, each growth read from
// `source_of` its bytes.
void parse_in_two(const LogForm& log, std::string_view bytes, std::size_t split, const SourceOf& source_of);

// `bytes` written to the form's path in two growths, split at
// split_point(bytes), and parsed from the file.
void scan_in_two(const LogForm& log, std::string_view bytes);

}  // namespace lumivore_fuzz
