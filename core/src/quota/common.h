// What the quota readers of Claude, Codex and Grok share: reading the
// agents' login files and where the vendors' endpoints are.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/web.h"

namespace lumivore_core::quota {

// Where a reader sends its request: the scheme and host of the vendor's
// endpoint, and the curl program. Both are replaceable for tests only.
struct Endpoint {
  std::string base_url;  // "https://host", without a trailing "/"
  std::filesystem::path curl = web::kCurl;
};

// True when `path` names a regular file (after links).
bool is_regular_file(const std::filesystem::path& path);

// An RFC 3339 instant in whole Unix seconds, rounded down.
std::optional<std::int64_t> rfc3339_seconds(std::string_view text);

}  // namespace lumivore_core::quota
