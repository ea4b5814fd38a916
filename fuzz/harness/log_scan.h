// A log fed to its adapter the way the scanner reads a growing log: written
// up to a split point chosen from the input and parsed from 0, then written
// whole and parsed again from where the first parse stopped, with the state
// it left. Both deltas are checked.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

#include "adapters/adapter.h"

namespace lumivore_fuzz {

// A point in [0, bytes.size()], fixed by the bytes themselves so that a
// saved input replays the same way.
std::size_t split_point(std::string_view bytes);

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

// `bytes` written to `path` in two growths, split at split_point(bytes).
void scan_in_two(const lumivore_core::adapters::Adapter& adapter, const std::filesystem::path& path,
                 std::string_view bytes, const ScanOptions& options);

// The same with the split given.
void scan_in_two_at(const lumivore_core::adapters::Adapter& adapter, const std::filesystem::path& path,
                    std::string_view bytes, std::size_t split, const ScanOptions& options);

}  // namespace lumivore_fuzz
