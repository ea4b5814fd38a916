// The user's weekly Codex quota, asked of the vendor's usage endpoint with
// the login the Codex tool keeps in its auth.json. Nothing is stored here.
//
// The token goes to curl on its standard input only (web.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json.h"
#include "model/model.h"
#include "quota/common.h"

namespace lumivore_core::quota::codex {

struct Login {
  std::string access_token;
  std::optional<std::string> account_id;

  friend bool operator==(const Login&, const Login&) = default;
};

inline constexpr std::string_view kUsagePath = "/backend-api/wham/usage";
inline const quota::Endpoint kEndpoint{"https://chatgpt.com"};

// The first of CODEX_HOME, ~/.codex and ~/.config/codex whose auth.json is
// JSON with a non-empty "tokens"."access_token".
std::optional<Login> read_login();

bool has_login();

// The weekly window of a usage answer, read at `now_ms`: "primary_window"
// when it is weekly, else "secondary_window" when it is; none otherwise.
std::optional<model::Quota> parse_usage(const json::Json& answer, std::int64_t now_ms);

// One request; blocks for up to 15 seconds.
Result<model::Quota> fetch(const quota::Endpoint& endpoint = kEndpoint);

}  // namespace lumivore_core::quota::codex
