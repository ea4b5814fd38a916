#include "quota/common.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "base/timefmt.h"

namespace lumivore_core::quota {

std::optional<std::string> read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream buf;
  buf << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(buf).str();
}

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
