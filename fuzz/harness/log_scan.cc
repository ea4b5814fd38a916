#include "harness/log_scan.h"

#include <fstream>
#include <functional>
#include <utility>

#include "harness/checks.h"
#include "model/parse_state.h"

namespace lumivore_fuzz {

namespace fs = std::filesystem;
using lumivore_core::adapters::FileRef;
using lumivore_core::adapters::ParseState;

std::size_t split_point(std::string_view bytes) {
  return std::hash<std::string_view>()(bytes) % (bytes.size() + 1);
}

SideAndLog split_side(std::string_view input) {
  const std::size_t lf = input.find('\n');
  if (lf == std::string_view::npos) return {input, {}};
  return {input.substr(0, lf), input.substr(lf + 1)};
}

void write_file(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  check(out.good());
}

void scan_in_two(const lumivore_core::adapters::Adapter& adapter, const fs::path& path, std::string_view bytes,
                 const ScanOptions& options) {
  scan_in_two_at(adapter, path, bytes, split_point(bytes), options);
}

void scan_in_two_at(const lumivore_core::adapters::Adapter& adapter, const fs::path& path, std::string_view bytes,
                    std::size_t split, const ScanOptions& options) {
  const std::string_view head = bytes.substr(0, split);
  write_file(path, head);
  auto first = adapter.parse(FileRef{path, head.size(), 0, options.agent}, 0, ParseState{});
  check(first.has_value());
  check_delta(*first, {head, options.line_offsets});

  write_file(path, bytes);
  auto state = ParseState::from_json(first->state);
  check(state.has_value());
  auto second = adapter.parse(FileRef{path, bytes.size(), 0, options.agent}, first->offset, std::move(*state));
  check(second.has_value());
  check_delta(*second, {bytes, options.line_offsets});
  if (options.line_offsets) check(second->offset >= first->offset);
}

}  // namespace lumivore_fuzz
