/*
 * Implements the two-growth scan. One hash of the input fixes both the split and the form, so a
 * saved input replays the same way. parse_in_two carries the state that check_delta returns from
 * the first parse into the second.
 */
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

// The modulus is size+1 so the split can land at either end: an empty input always splits at 0,
// and a three-byte input at any of 0 to 3.
std::size_t split_point(std::string_view bytes) {
  return std::hash<std::string_view>()(bytes) % (bytes.size() + 1);
}

std::size_t form_of(std::string_view bytes, std::size_t forms) {
  // The hash's high bits, so the form does not follow the split.
  return (std::hash<std::string_view>()(bytes) >> 32) % forms;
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

void parse_in_two(const LogForm& log, std::string_view bytes, std::size_t split, const SourceOf& source_of) {
  const ScanOptions& options = log.options;
  const std::string_view head = bytes.substr(0, split);
  auto first = log.adapter.parse(FileRef{log.path, head.size(), 0, options.agent}, 0, ParseState{}, source_of(head));
  check(first.has_value());
  ParseState state = check_delta(*first, {head, options.line_offsets});

  // The second parse resumes at the first one's end offset, as a resumed scan would.
  auto second = log.adapter.parse(FileRef{log.path, bytes.size(), 0, options.agent}, first->offset, std::move(state),
                                  source_of(bytes));
  check(second.has_value());
  check_delta(*second, {bytes, options.line_offsets});
  // Only line-start offsets are held to not moving back.
  if (options.line_offsets) check(second->offset >= first->offset);
}

void scan_in_two(const LogForm& log, std::string_view bytes) {
  // Each parse first truncates and rewrites the file with the bytes so far, so the file grows from
  // head to whole between parses.
  parse_in_two(log, bytes, split_point(bytes), [&](std::string_view now) -> const lumivore_core::adapters::LineSource& {
    write_file(log.path, now);
    return lumivore_core::adapters::log_files();
  });
}

}  // namespace lumivore_fuzz
