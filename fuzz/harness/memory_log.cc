/*
 * Hands a parse the complete lines of bytes held in memory.
 */
#include "harness/memory_log.h"

namespace lumivore_fuzz {

using lumivore_core::adapters::LineCallback;
using lumivore_core::adapters::LinesRead;

lumivore_core::Result<LinesRead> MemoryLog::lines(const std::filesystem::path& /*path*/, std::uint64_t start,
                                                  LineCallback callback) const {
  // A start at or past the end reads nothing and returns start.
  if (start >= bytes_.size()) return LinesRead{start, 0};
  std::size_t at = static_cast<std::size_t>(start);
  for (;;) {
    const std::size_t lf = bytes_.find('\n', at);
    if (lf == std::string_view::npos) break;
    callback(bytes_.substr(at, lf + 1 - at), at);
    at = lf + 1;
  }
  // at stops after the last line feed, leaving any partial line unread.
  return LinesRead{at, 0};
}

}  // namespace lumivore_fuzz
