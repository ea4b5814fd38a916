// The user's Grok credit allowance, asked of the vendor's billing endpoint
// with a login from the environment or the Grok tool's auth.json. Nothing
// is stored here.
//
// The token goes to curl on its standard input only (web.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json.h"
#include "model/model.h"
#include "quota/common.h"

namespace lumivore_core::quota::grok {

inline constexpr std::string_view kBillingPath = "/v1/billing?format=credits";
inline const quota::Endpoint kEndpoint{"https://api.x.ai"};
// auth.json keys its logins by the issuer's address and "::".
inline constexpr std::string_view kIssuer = "https://auth.x.ai";

// A JSON time in Unix seconds: an integer above 10^10 is taken as
// milliseconds, any other integer as seconds, an RFC 3339 text as that
// instant; anything else gives none.
std::optional<std::int64_t> time_value(const json::Json& value);

// GROK_API_KEY, then GROK_TOKEN (each trimmed, when not blank), then
// ~/.grok/auth.json: its top-level "access_token", else the "key" of the
// first issuer entry (or, with none, of any entry) that does not expire
// within 30 seconds of `now_ms`.
std::optional<std::string> read_token(std::int64_t now_ms);

// Either variable set and not blank, or ~/.grok/auth.json a regular file;
// the file's contents are not read.
bool has_login();

// A billing answer as a reading at `ts`; none without "config" or without
// any usable figure or period end.
std::optional<model::Quota> parse_billing(const json::Json& answer, std::int64_t ts);

// One request; blocks for up to 15 seconds.
Result<model::Quota> fetch(const quota::Endpoint& endpoint = kEndpoint);

}  // namespace lumivore_core::quota::grok
