// HTTPS GET requests through the system's curl tool, one child process per
// request. Request headers carry login tokens, so they travel on curl's
// standard input and never appear among its arguments, where any user of
// the machine could read them.
//
// Thread safety: calls from different threads are independent; each blocks
// its thread for at most curl's 15-second transfer limit plus start-up.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/error.h"

namespace lumivore_core::web {

struct Header {
  std::string name;
  std::string value;
};

struct Response {
  std::uint16_t status = 0;                 // 0 when the header block holds none
  std::optional<std::int64_t> retry_after;  // whole seconds; none for a date or no header
  std::string body;                         // invalid UTF-8 replaced by U+FFFD

  friend bool operator==(const Response&, const Response&) = default;
};

inline constexpr std::string_view kCurl = "/usr/bin/curl";

// One GET request. A non-2xx status is a response, not an error; callers
// read `status` themselves. Fails for a URL that is not https://, for a
// header name or value holding CR or LF (it would smuggle in another
// header), when curl cannot be run ("run curl: ..."), and when curl exits
// unsuccessfully ("curl: " and curl's own message). `curl` is replaceable
// for tests only.
Result<Response> get(std::string_view url, std::span<const Header> headers,
                     const std::filesystem::path& curl = kCurl);

// Splits curl's output (response headers, an empty line, the body) into a
// response, skipping interim header blocks such as 100 Continue.
Response parse_output(std::string_view output);

}  // namespace lumivore_core::web
