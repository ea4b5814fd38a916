/*
 * Finds a Grok login, asks the billing endpoint for credit usage and turns the JSON answer into a
 * quota reading. fetch takes the token from read_token, which tries two environment variables and
 * then auth.json. It sends the request through web::get with the endpoint's curl and hands a 200
 * answer to parse_billing. time_value turns every timestamp into Unix seconds, both for auth.json
 * expiries and for the billing period end. has_login only checks that a source exists, so it can
 * be true while read_token finds no usable token.
 */
#include "quota/grok.h"

#include <filesystem>

#include "base/file.h"
#include "base/env.h"
#include "base/paths.h"
#include "base/timefmt.h"
#include "base/utf8.h"
#include "base/web.h"

namespace lumivore_core::quota::grok {
namespace {

namespace fs = std::filesystem;
using json::Json;

// Integers above this are read as milliseconds: 1700000000000 gives 1700000000, while 10000000000
// itself stays seconds.
constexpr std::int64_t kMillisecondsAbove = 10'000'000'000;
// An auth.json entry whose expires_at is at most now plus this many seconds is skipped as expired.
constexpr std::int64_t kExpiryMarginSeconds = 30;

fs::path auth_file() { return paths::home() / ".grok" / "auth.json"; }

// A variable that is not valid UTF-8 or is only whitespace counts as unset, so read_token goes on
// to the next source; " key " gives "key".
std::optional<std::string> env_token(std::string_view name) {
  const std::optional<std::string> v = getenv_str(name);
  if (!v || !utf8::valid(*v)) return std::nullopt;
  const std::string_view trimmed = utf8::trim(*v);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

// Null for a non-object or a missing key, so callers can chain lookups through values of any type
// without checking them first.
const Json* member(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

std::optional<std::string> token_in_file(std::int64_t now_ms) {
  const std::optional<std::string> text = file::read_text(auth_file());
  if (!text) return std::nullopt;
  Result<Json> doc = json::parse(*text);
  if (!doc) return std::nullopt;
  // A non-empty top-level access_token is returned untrimmed and wins over every keyed entry.
  if (std::optional<std::string> access = json::get_string(*doc, "access_token"); access && !access->empty()) {
    return access;
  }
  if (!doc->is_object()) return std::nullopt;
  const std::string prefix = std::string(kIssuer) + "::";
  bool any_issuer = false;
  // A first pass decides whether issuer-prefixed keys exist; only then does the second pass ignore
  // all other keys.
  for (const auto& [key, value] : doc->items()) any_issuer = any_issuer || std::string_view(key).starts_with(prefix);
  // Truncated to seconds, because time_value gives expiries in seconds.
  const std::int64_t now_s = now_ms / 1000;
  for (const auto& [key, value] : doc->items()) {
    if (any_issuer && !std::string_view(key).starts_with(prefix)) continue;
    const Json* expires = member(value, "expires_at");
    const std::optional<std::int64_t> at = expires ? time_value(*expires) : std::nullopt;
    // An entry with a missing or unreadable expires_at is kept, so a value such as "?" does not
    // hide its key.
    if (at && *at <= now_s + kExpiryMarginSeconds) continue;
    if (std::optional<std::string> k = json::get_string(value, "key"); k && !k->empty()) return k;
  }
  return std::nullopt;
}

std::optional<double> number_at(const Json& object, std::string_view outer, std::string_view inner) {
  const Json* o = member(object, outer);
  return o ? json::get_f64(*o, inner) : std::nullopt;
}

}  // namespace

std::optional<std::int64_t> time_value(const Json& value) {
  if (const std::optional<std::int64_t> n = json::as_i64(value)) return *n > kMillisecondsAbove ? *n / 1000 : *n;
  // Fractions round down through rfc3339_seconds, so "…20.999+00:00" and "…20Z" give the same
  // second.
  if (value.is_string()) return quota::rfc3339_seconds(value.get_ref<const std::string&>());
  return std::nullopt;
}

std::optional<std::string> read_token(std::int64_t now_ms) {
  if (std::optional<std::string> t = env_token("GROK_API_KEY")) return t;
  if (std::optional<std::string> t = env_token("GROK_TOKEN")) return t;
  return token_in_file(now_ms);
}

// Neither expiry nor contents are checked, so an unparseable auth.json still counts as a login.
bool has_login() {
  return env_token("GROK_API_KEY") || env_token("GROK_TOKEN") || quota::is_regular_file(auth_file());
}

std::optional<model::Quota> parse_billing(const Json& answer, std::int64_t ts) {
  const Json* config = member(answer, "config");
  if (!config) return std::nullopt;
  // Stays 0 when neither currentPeriod.end nor billingPeriodEnd can be read.
  std::int64_t resets_at = 0;
  const Json* period = member(*config, "currentPeriod");
  const Json* end = period ? member(*period, "end") : nullptr;
  std::optional<std::int64_t> t = end ? time_value(*end) : std::nullopt;
  if (!t) {
    const Json* billing_end = member(*config, "billingPeriodEnd");
    t = billing_end ? time_value(*billing_end) : std::nullopt;
  }
  if (t) resets_at = *t;

  double used_percent = 0;
  // A given percentage wins over any limit and used figures that are also present.
  if (const std::optional<double> direct = json::get_f64(*config, "creditUsagePercent")) {
    used_percent = *direct;
  } else {
    const std::optional<double> limit = number_at(*config, "monthlyLimit", "val");
    std::optional<double> used = number_at(*config, "used", "val");
    if (!used) used = number_at(answer, "usage", "creditUsage");
    // With limit 200 and used 50 this gives 25. A zero or missing limit leaves 0 percent, and the
    // reading is dropped only when no period end was found either.
    if (limit && used && *limit > 0) {
      used_percent = *used / *limit * 100;
    } else if (resets_at <= 0) {
      return std::nullopt;
    }
  }
  model::Quota q;
  q.agent = model::Agent::Grok;
  q.ts = ts;
  q.used_percent = used_percent;
  q.window_minutes = 10080;
  q.resets_at = resets_at;
  return q;
}

Result<model::Quota> fetch(const quota::Endpoint& endpoint) {
  const std::optional<std::string> token = read_token(timefmt::now_ms());
  if (!token) return fail("no Grok login (or it expired): run grok once");
  const web::Header headers[] = {
      {"Authorization", "Bearer " + *token}, {"X-XAI-Token-Auth", "xai-grok-cli"}, {"Accept", "application/json"}};
  LV_TRY(const web::Response r, web::get(endpoint.base_url + std::string(kBillingPath), headers, endpoint.curl));
  // Any status other than 200 is an error, whatever the body says.
  if (r.status != 200) return fail("billing endpoint answered " + std::to_string(r.status));
  LV_TRY(const Json body, json::parse(r.body));
  // The reading's ts is in milliseconds, while resets_at is in seconds.
  std::optional<model::Quota> q = parse_billing(body, timefmt::now_ms());
  if (!q) return fail("unrecognised billing response");
  return std::move(*q);
}

}  // namespace lumivore_core::quota::grok
