// A corrupt or truncated archive chunk read back the way a scan replays a
// log whose file is gone. The input is one chunk: its first byte the length
// of the line lengths, then the lengths (LEB128), then the zstd data.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "adapters/line_reader.h"
#include "archive/archive.h"
#include "archive/fallback.h"
#include "harness/checks.h"
#include "harness/fuzz_home.h"
#include "harness/log_scan.h"

namespace {

using namespace lumivore_fuzz;
namespace archive = lumivore_core::archive;

archive::Archive open_archive(const std::filesystem::path& path) {
  auto a = archive::Archive::open(path);
  check(a.has_value());
  check(a->conn().exec("PRAGMA synchronous=OFF").has_value());
  return std::move(*a);
}

// The source offset just past the last line the lengths name, as the sync
// stores it.
std::int64_t end_of(std::string_view lens, std::uint64_t& count) {
  std::uint64_t end = 0;
  count = 0;
  while (!lens.empty()) {
    const auto n = archive::get_varint(lens);
    if (!n) break;
    end = std::min<std::uint64_t>(end + std::min<std::uint64_t>(*n, 1ULL << 62), 1ULL << 62);
    ++count;
  }
  return static_cast<std::int64_t>(end);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto log = fuzz_home() / "gone" / "session.jsonl";
  static archive::Archive store = open_archive(fuzz_home() / "data" / "archive.db");
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t n = std::min<std::size_t>(static_cast<std::uint8_t>(input[0]), size - 1);
  const std::string_view lens = input.substr(1, n);
  const std::string_view frame = input.substr(1 + n);
  std::uint64_t count = 0;
  const std::int64_t end = end_of(lens, count);

  check(store.conn().exec("DELETE FROM chunks; DELETE FROM files").has_value());
  {
    auto st = store.conn().prepare("INSERT INTO files (path, agent, archived_to, gone) VALUES (?1, 'claude', ?2, 1)");
    check(st.has_value());
    st->bind_all(log.string(), std::max<std::int64_t>(end, 1));
    check(st->run().has_value());
    auto chunk = store.conn().prepare("INSERT INTO chunks VALUES (?1, 0, ?2, ?3, ?4, ?5)");
    check(chunk.has_value());
    chunk->bind_all(log.string(), end, static_cast<std::int64_t>(count));
    chunk->bind_blob(4, frame).bind_blob(5, lens);
    check(chunk->run().has_value());
  }

  for (const std::uint64_t from : {std::uint64_t{0}, static_cast<std::uint64_t>(split_point(input))}) {
    std::vector<std::uint64_t> offsets;
    const archive::ArchivedLines replay(fuzz_home() / "data" / "archive.db");
    auto read = replay.lines(log, from, [&](std::string_view line, std::uint64_t at) {
      check(at >= from);
      check(offsets.empty() || at >= offsets.back());
      check(line.empty() || line.find('\n') == line.size() - 1 || line.find('\n') == std::string_view::npos);
      offsets.push_back(at);
    });
    if (read) check(read->end >= from);
    for (std::size_t i = 0; i < std::min<std::size_t>(offsets.size(), 4); ++i) {
      (void)archive::read_line_at(log, offsets[i]);
    }
  }
  return 0;
}
