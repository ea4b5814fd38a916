// The user's Claude subscription quota: readings taken from the vendor's
// OAuth usage endpoint with Claude Code's own login, and their history in
// claude-quota.jsonl in the data directory.
//
// The login tokens are handed to curl on its standard input only (web.h);
// no function here writes one to a file, an argument vector or an error.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/error.h"
#include "base/json.h"
#include "model/model.h"
#include "quota/common.h"

namespace lumivore_core::quota::claude {

// The weekly window of one model, with that model's name.
struct ScopedWindow {
  std::string model;
  model::Quota quota;

  friend bool operator==(const ScopedWindow&, const ScopedWindow&) = default;
};

// One reading. All windows carry the reading's time and plan, which are
// those of `week`.
struct Reading {
  model::Quota week;                     // seven days, 10080 minutes
  std::optional<model::Quota> five_hour;  // 300 minutes
  std::optional<ScopedWindow> scoped;     // 10080 minutes

  friend bool operator==(const Reading&, const Reading&) = default;
};

inline constexpr std::int64_t kWeekMinutes = 10080;
inline constexpr std::int64_t kFiveHourMinutes = 300;

// One login candidate.
struct Token {
  std::string access_token;
  std::optional<std::int64_t> expires_at;  // epoch ms
  std::string subscription_type;           // empty when the login names none

  friend bool operator==(const Token&, const Token&) = default;
};

// Why no reading was taken.
struct NoToken {
  std::string text;
};
struct Cooldown {
  std::int64_t seconds = 0;  // until the endpoint takes requests again
};
struct Other {
  Error error;
};
using FetchError = std::variant<NoToken, Cooldown, Other>;

inline constexpr std::string_view kUsagePath = "/api/oauth/usage";
inline const quota::Endpoint kEndpoint{"https://api.anthropic.com"};

// The logins Claude Code keeps, in the order they are tried. There is no
// keychain here, so none comes from one: the credentials file
// (.credentials.json in CLAUDE_HOME, else in ~/.claude), then the one in
// CLAUDE_CONFIG_DIR where Claude Code keeps it when that is set, then
// CLAUDE_CODE_OAUTH_TOKEN (untrimmed, even when empty).
std::vector<Token> login_candidates();

// A credentials file's login: "claudeAiOauth"."accessToken" must be a
// string; "expiresAt" (an int64) and "subscriptionType" are optional.
std::optional<Token> parse_credentials(std::string_view text);

// A 200 answer of the usage endpoint as a reading at `ts` with `plan`;
// none without a usable "seven_day" window.
std::optional<Reading> parse_usage(const json::Json& answer, const std::string& plan, std::int64_t ts);

// Asks the usage endpoint with each login that is not about to expire, in
// order, until one is answered 200. Blocks for up to 15 seconds a login.
std::variant<Reading, FetchError> fetch(const quota::Endpoint& endpoint = kEndpoint);

// Whether a login is present at all: a credentials file that is a regular
// file, or CLAUDE_CODE_OAUTH_TOKEN set. Reads no file's contents.
bool has_login();

// How long a renewal lets the tool run; replaceable for tests only.
struct RefreshTiming {
  std::chrono::milliseconds first_check{3000};  // after the start
  std::chrono::milliseconds interval{1000};     // between checks
  std::chrono::milliseconds limit{20000};       // no check starts after this
  std::chrono::milliseconds grace{500};         // from SIGTERM to SIGKILL
};

// Starts "claude" (found in the login shell's PATH, then in
// ~/.local/bin and /usr/local/bin) under a pseudo-terminal with no MCP
// servers, in <data dir>/claude-refresh, and waits until some login stays
// valid for more than a minute: the tool renews its stored login when it
// starts. The tool's process group is ended whatever the outcome. Blocks
// for 3 to about 21 seconds. Never writes a login itself.
Result<void> refresh_login(const RefreshTiming& timing = {});

// One stored window: none unless `window` is an object whose "used" is a
// number; "resets_at" is taken when it is an integer within int64, else 0.
std::optional<model::Quota> read_window(std::int64_t ts, const std::string& plan, const json::Json& window,
                                        std::int64_t minutes);

// Every reading of claude-quota.jsonl, oldest first (a stable sort, so equal
// times keep the file's order). A missing or unreadable file gives none, and
// a line that gives no reading is skipped; never fails.
std::vector<Reading> load();
// The same over the file's text.
std::vector<Reading> read_history(std::string_view text);

// Appends the reading as one compact line. The file is created (0666 before
// the umask) when missing, opened for appending only and never rewritten.
Result<void> record(const Reading& reading);

}  // namespace lumivore_core::quota::claude
