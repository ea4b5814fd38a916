// An archive chunk read back in memory, as the replay of a vanished log
// reads it: its frame decompressed and its lines walked by their lengths,
// from a start the input chooses. The input is laid out as archive_fuzz's:
// a byte giving the length of the line lengths, the lengths (LEB128), then
// the zstd data.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "archive/archive.h"
#include "harness/checks.h"
#include "harness/log_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumivore_fuzz;
  namespace archive = lumivore_core::archive;
  static archive::Decompressor decompressor;
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t n = std::min<std::size_t>(static_cast<std::uint8_t>(input[0]), size - 1);
  const std::string_view lens = input.substr(1, n);
  const auto stored = decompressor.run(input.substr(1 + n));
  if (!stored) return 0;
  const std::uint64_t start = split_point(input);
  std::uint64_t last = start;
  std::size_t bytes = 0;
  archive::for_each_stored_line(*stored, lens, start, [&](std::string_view line, std::uint64_t at) {
    check(at >= last);
    const std::size_t lf = line.find('\n');
    check(lf == std::string_view::npos || lf == line.size() - 1);
    last = at;
    bytes += line.size();
  });
  check(bytes <= stored->size());
  return 0;
}
