/*
 * Reads the Codex tool's stored login and asks the usage endpoint for the weekly quota. read_login
 * tries login_dirs in order and takes the first auth.json that yields an access token. fetch sends
 * that token as headers through web::get, rejects a non-200 status or an HTML body, and passes the
 * parsed JSON to parse_usage. parse_usage picks the first of the two rate-limit windows that
 * is_weekly accepts and builds a Quota from it. Every call reads the file and asks the endpoint
 * again.
 */
#include "quota/codex.h"

#include <filesystem>
#include <vector>

#include "base/file.h"
#include "base/env.h"
#include "base/paths.h"
#include "base/timefmt.h"
#include "base/utf8.h"
#include "base/web.h"

namespace lumivore_core::quota::codex {
namespace {

namespace fs = std::filesystem;
using json::Json;

// Windows longer than six hours count as weekly; without a length, one
// that resets more than ten hours ahead does.
constexpr std::int64_t kShortestWeeklySeconds = 21600;
// 36000 s is ten hours, and 21600 s above is six hours.
constexpr std::int64_t kFarResetSeconds = 36000;
// Seven days in minutes, used when the chosen window states no length.
constexpr std::int64_t kDefaultWindowMinutes = 10080;

std::vector<fs::path> login_dirs() {
  std::vector<fs::path> dirs;
  // When CODEX_HOME is set, it is searched before the two fixed directories.
  if (std::optional<std::string> v = getenv_str("CODEX_HOME")) dirs.emplace_back(*v);
  const fs::path home = paths::home();
  dirs.push_back(home / ".codex");
  dirs.push_back(home / ".config" / "codex");
  return dirs;
}

// Returns none when the file is missing, is not a JSON object, has no "tokens", or its access
// token is empty or not a string. A non-string account id reads as none without rejecting the
// login.
std::optional<Login> login_in(const fs::path& dir) {
  const std::optional<std::string> text = file::read_text(dir / "auth.json");
  if (!text) return std::nullopt;
  Result<Json> doc = json::parse(*text);
  if (!doc || !doc->is_object()) return std::nullopt;
  const auto tokens = doc->find("tokens");
  if (tokens == doc->end()) return std::nullopt;
  std::optional<std::string> access = json::get_string(*tokens, "access_token");
  if (!access || access->empty()) return std::nullopt;
  return Login{std::move(*access), json::get_string(*tokens, "account_id")};
}

// A stated length decides alone: 21600 is not weekly, but 21601 is. Without one, the reset must
// lie in the future and more than 36000 s ahead: 11 h (39600 s) qualifies, 9 h (32400 s) does not.
bool is_weekly(const Json& w, std::int64_t now_s) {
  if (!w.is_object()) return false;
  if (const std::optional<std::int64_t> length = json::get_i64(w, "limit_window_seconds")) {
    return *length > kShortestWeeklySeconds;
  }
  const std::optional<std::int64_t> reset = json::get_i64(w, "reset_at");
  return reset && *reset > now_s && *reset - now_s > kFarResetSeconds;
}

}  // namespace

std::optional<Login> read_login() {
  for (const fs::path& dir : login_dirs()) {
    if (std::optional<Login> login = login_in(dir)) return login;
  }
  return std::nullopt;
}

bool has_login() { return read_login().has_value(); }

std::optional<model::Quota> parse_usage(const Json& answer, std::int64_t now_ms) {
  // Integer division drops the milliseconds.
  const std::int64_t now_s = now_ms / 1000;
  const Json* rate = nullptr;
  if (answer.is_object()) {
    if (const auto it = answer.find("rate_limit"); it != answer.end() && it->is_object()) rate = &*it;
  }
  if (!rate) return std::nullopt;
  const Json* chosen = nullptr;
  // "primary_window" wins whenever it is weekly; "secondary_window" is looked at only otherwise.
  for (const char* key : {"primary_window", "secondary_window"}) {
    const auto it = rate->find(key);
    if (it != rate->end() && is_weekly(*it, now_s)) {
      chosen = &*it;
      break;
    }
  }
  if (!chosen) return std::nullopt;
  model::Quota q;
  q.agent = model::Agent::Codex;
  q.ts = now_ms;
  q.plan = json::get_string(answer, "plan_type").value_or("");
  // A missing or non-numeric percent becomes 0 rather than failing the reading.
  q.used_percent = json::get_f64(*chosen, "used_percent").value_or(0);
  const std::optional<std::int64_t> length = json::get_i64(*chosen, "limit_window_seconds");
  // Integer division: 604800 s gives 10080 minutes, and 21601 s gives 360.
  q.window_minutes = length ? *length / 60 : kDefaultWindowMinutes;
  q.resets_at = json::get_i64(*chosen, "reset_at").value_or(0);
  return q;
}

Result<model::Quota> fetch(const quota::Endpoint& endpoint) {
  const std::optional<Login> login = read_login();
  if (!login) return fail("no Codex login (~/.codex/auth.json)");
  std::vector<web::Header> headers = {{"Authorization", "Bearer " + login->access_token},
                                      {"Accept", "application/json"},
                                      {"User-Agent", "Mozilla/5.0 (Macintosh)"}};
  if (login->account_id) headers.push_back({"ChatGPT-Account-Id", *login->account_id});
  LV_TRY(const web::Response r, web::get(endpoint.base_url + std::string(kUsagePath), headers, endpoint.curl));
  // A sign-in page instead of JSON means the login has lapsed.
  if (r.status != 200 || utf8::trim_start(r.body).starts_with('<')) {
    return fail("usage endpoint answered " + std::to_string(r.status) + " (login expired? run codex once)");
  }
  LV_TRY(const Json body, json::parse(r.body));
  // The Quota is stamped with the time the answer was parsed, not the time the request started.
  std::optional<model::Quota> q = parse_usage(body, timefmt::now_ms());
  if (!q) return fail("no weekly window in the usage response");
  return std::move(*q);
}

}  // namespace lumivore_core::quota::codex
