#include "quota/common.h"

#include <system_error>

#include "base/timefmt.h"

namespace lumivore_core::quota {

bool is_regular_file(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

std::optional<std::int64_t> rfc3339_seconds(std::string_view text) {
  const std::optional<std::int64_t> ms = timefmt::rfc3339_ms(text);
  if (!ms) return std::nullopt;
  // Floor, so an instant before 1970 with a fraction does not round up.
  return *ms / 1000 - (*ms % 1000 < 0 ? 1 : 0);
}

}  // namespace lumivore_core::quota
