/*
 * Takes and keeps readings of the subscription quota. fetch gathers logins from the credentials
 * files and the environment through login_candidates, drops those within 30 seconds of expiry, and
 * asks the usage endpoint with each in turn; parse_usage and its helpers turn a 200 answer into a
 * Reading whose windows all carry the fetch time and that login's plan. record appends each
 * reading as one JSON line to claude-quota.jsonl in the data directory, and load and read_history
 * parse them back through parse_line and read_window, skipping lines that do not fit. The stored
 * form keeps only used and resets_at per window; window lengths come back from kWeekMinutes and
 * kFiveHourMinutes.
 */
#include "quota/claude.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <string_view>

#include "base/file.h"
#include "base/env.h"
#include "base/paths.h"
#include "base/timefmt.h"
#include "base/unique_fd.h"
#include "base/utf8.h"
#include "base/web.h"

namespace lumivore_core::quota::claude {
namespace {

using json::Json;

constexpr std::string_view kHistoryFile = "claude-quota.jsonl";

std::filesystem::path history_path() { return paths::data_dir() / kHistoryFile; }

// Returns one shared null for a non-object or a missing key, so lookups can be chained (scope,
// then model) and the json::get_* calls on the result find nothing instead of failing.
const Json& member_or_null(const Json& object, std::string_view key) {
  static const Json kNull;
  if (!object.is_object()) return kNull;
  const auto it = object.find(key);
  return it == object.end() ? kNull : *it;
}

model::Quota window_of(std::int64_t ts, const std::string& plan, double used, std::int64_t minutes,
                       std::int64_t resets_at) {
  return model::Quota{model::Agent::Claude, ts, plan, used, minutes, resets_at};
}

// A line needs an integer "ts" and a "week" window with a numeric "used"; plan defaults to empty,
// a five_hour that does not fit becomes absent, and scoped is kept only when both its "model" text
// and its "used" number are there.
std::optional<Reading> parse_line(std::string_view line) {
  Result<Json> doc = json::parse(line);
  if (!doc) return std::nullopt;
  const std::optional<std::int64_t> ts = json::get_i64(*doc, "ts");
  if (!ts) return std::nullopt;
  const std::string plan = json::get_string(*doc, "plan").value_or("");
  std::optional<model::Quota> week = read_window(*ts, plan, member_or_null(*doc, "week"), kWeekMinutes);
  if (!week) return std::nullopt;
  Reading r{std::move(*week), read_window(*ts, plan, member_or_null(*doc, "five_hour"), kFiveHourMinutes), {}};
  const Json& scoped = member_or_null(*doc, "scoped");
  if (std::optional<std::string> name = json::get_string(scoped, "model")) {
    if (std::optional<model::Quota> q = read_window(*ts, plan, scoped, kWeekMinutes)) {
      r.scoped = ScopedWindow{std::move(*name), std::move(*q)};
    }
  }
  return r;
}

Json window_json(const model::Quota& q) {
  Json w = Json::object();
  // JSON has no NaN or infinity.
  w["used"] = json::number(q.used_percent);
  w["resets_at"] = q.resets_at;
  return w;
}

// ts and plan are written once at the top level, not per window, since every window shares the
// week's; parse_line hands them to each window it reads.
std::string to_line(const Reading& r) {
  Json line = Json::object();
  line["ts"] = r.week.ts;
  line["plan"] = r.week.plan;
  line["week"] = window_json(r.week);
  // Absent windows are left out, which parse_line reads back as absent.
  if (r.five_hour) line["five_hour"] = window_json(*r.five_hour);
  if (r.scoped) {
    Json s = window_json(r.scoped->quota);
    s["model"] = r.scoped->model;
    line["scoped"] = std::move(s);
  }
  // The newline makes each reading one line of the history; read_history splits on it.
  return json::compact(line) + "\n";
}

namespace fs = std::filesystem;

constexpr std::string_view kCredentialsFile = ".credentials.json";
// A login this close to its expiry would lapse in flight.
constexpr std::int64_t kUsableMarginMs = 30'000;
constexpr std::int64_t kDefaultCooldownSeconds = 3600;

// The home credentials file comes first; the config directory's file is added only when its path
// differs, compared lexically, so CLAUDE_HOME and CLAUDE_CONFIG_DIR naming the same directory give
// one candidate.
std::vector<fs::path> credentials_files() {
  std::vector<fs::path> files;
  const fs::path home_dir = getenv_str("CLAUDE_HOME").transform([](std::string s) { return fs::path(std::move(s)); })
                                .value_or(paths::home() / ".claude");
  files.push_back(home_dir / kCredentialsFile);
  if (std::optional<std::string> config = getenv_str("CLAUDE_CONFIG_DIR")) {
    fs::path file = fs::path(*config) / kCredentialsFile;
    if (file != files.front()) files.push_back(std::move(file));
  }
  return files;
}

std::optional<std::string> env_token() {
  // Set counts, even to the empty text.
  std::optional<std::string> v = getenv_present("CLAUDE_CODE_OAUTH_TOKEN");
  // A token that is not valid UTF-8 counts as no token at all, here and in has_login.
  if (v && !utf8::valid(*v)) return std::nullopt;
  return v;
}

// "utilization", else "percent"; none when neither is a number.
std::optional<model::Quota> usage_window(const Json& w, std::int64_t minutes, const std::string& plan,
                                         std::int64_t ts) {
  std::optional<double> used = json::get_f64(w, "utilization");
  if (!used) used = json::get_f64(w, "percent");
  if (!used) return std::nullopt;
  // A missing reset time, or one that is not RFC 3339, becomes 0, the same value read_window uses
  // for a missing one.
  const std::optional<std::string> resets = json::get_string(w, "resets_at");
  return window_of(ts, plan, *used, minutes, resets ? quota::rfc3339_seconds(*resets).value_or(0) : 0);
}

// Scans in order and takes the first weekly_scoped element that has both a model name
// (display_name, else id) and a usage number; an element lacking either is passed over, so a later
// one can still be used.
std::optional<ScopedWindow> scoped_window(const Json& limits, const std::string& plan, std::int64_t ts) {
  if (!limits.is_array()) return std::nullopt;
  for (const Json& e : limits) {
    if (json::get_string(e, "kind") != "weekly_scoped") continue;
    const Json& m = member_or_null(member_or_null(e, "scope"), "model");
    std::optional<std::string> name = json::get_string(m, "display_name");
    if (!name) name = json::get_string(m, "id");
    if (!name) continue;
    if (std::optional<model::Quota> q = usage_window(e, kWeekMinutes, plan, ts)) {
      return ScopedWindow{std::move(*name), std::move(*q)};
    }
  }
  return std::nullopt;
}

}  // namespace

// A file that cannot be read or holds no access token is skipped without error; the environment
// token goes last, with no expiry and an empty plan.
std::vector<Token> login_candidates() {
  std::vector<Token> out;
  for (const fs::path& file : credentials_files()) {
    if (std::optional<std::string> text = file::read_text(file)) {
      if (std::optional<Token> t = parse_credentials(*text)) out.push_back(std::move(*t));
    }
  }
  if (std::optional<std::string> token = env_token()) out.push_back(Token{std::move(*token), std::nullopt, ""});
  return out;
}

std::optional<Token> parse_credentials(std::string_view text) {
  // Surrounding whitespace is trimmed first, so a file ending in a newline still parses.
  Result<Json> doc = json::parse(utf8::trim(text));
  if (!doc) return std::nullopt;
  const Json& oauth = member_or_null(*doc, "claudeAiOauth");
  std::optional<std::string> access = json::get_string(oauth, "accessToken");
  if (!access) return std::nullopt;
  return Token{std::move(*access), json::get_i64(oauth, "expiresAt"),
               json::get_string(oauth, "subscriptionType").value_or("")};
}

std::optional<Reading> parse_usage(const Json& answer, const std::string& plan, std::int64_t ts) {
  // Without a seven_day window there is no reading; five_hour and scoped are optional.
  std::optional<model::Quota> week = usage_window(member_or_null(answer, "seven_day"), kWeekMinutes, plan, ts);
  if (!week) return std::nullopt;
  return Reading{std::move(*week), usage_window(member_or_null(answer, "five_hour"), kFiveHourMinutes, plan, ts),
                 scoped_window(member_or_null(answer, "limits"), plan, ts)};
}

std::variant<Reading, FetchError> fetch(const quota::Endpoint& endpoint) {
  // Taken once, before any request; it is both the expiry cut-off and the ts of the reading
  // returned.
  const std::int64_t now = timefmt::now_ms();
  const std::vector<Token> candidates = login_candidates();
  // Pointers into candidates, which outlives every use of them below.
  std::vector<const Token*> usable;
  for (const Token& t : candidates) {
    // A login with no expiry is always tried; one expiring at now+20000 is not, since that is not
    // past now+30000.
    if (!t.expires_at || *t.expires_at > now + kUsableMarginMs) usable.push_back(&t);
  }
  if (usable.empty()) {
    return NoToken{std::to_string(candidates.size()) + " token(s), all expired: run `claude` once to refresh"};
  }

  const std::string url = endpoint.base_url + std::string(kUsagePath);
  std::optional<std::int64_t> cooldown;
  std::optional<Error> last_error;
  // Transport failures, bodies that are not JSON and other statuses move on to the next login;
  // only a 200 whose JSON lacks a week stops early, as Other.
  for (const Token* t : usable) {
    const web::Header headers[] = {{"Authorization", "Bearer " + t->access_token},
                                   {"Accept", "application/json"},
                                   {"anthropic-beta", "oauth-2025-04-20"}};
    Result<web::Response> r = web::get(url, headers, endpoint.curl);
    if (!r) {
      last_error = std::move(r).error();
      continue;
    }
    if (r->status == 200) {
      Result<Json> body = json::parse(r->body);
      if (!body) {
        last_error = std::move(body).error();
        continue;
      }
      if (std::optional<Reading> reading = parse_usage(*body, t->subscription_type, now)) return std::move(*reading);
      return Other{Error("no seven_day window in the usage response")};
    }
    if (r->status == 429) {
      // A later 429 replaces an earlier cooldown: Retry-After 120 followed by a 429 without the
      // header ends as 3600.
      cooldown = r->retry_after.value_or(kDefaultCooldownSeconds);
      continue;
    }
    last_error = Error("usage endpoint answered " + std::to_string(r->status));
  }
  // A cooldown outranks any other failure, so 500 then 429 with Retry-After 7 gives Cooldown 7.
  if (cooldown) return Cooldown{*cooldown};
  if (last_error) return Other{std::move(*last_error)};
  return NoToken{"no usable token"};
}

bool has_login() {
  for (const fs::path& file : credentials_files()) {
    // Presence only: the file is not opened, so a malformed file counts here while
    // login_candidates skips it.
    if (quota::is_regular_file(file)) return true;
  }
  return env_token().has_value();
}

std::optional<model::Quota> read_window(std::int64_t ts, const std::string& plan, const Json& window,
                                        std::int64_t minutes) {
  const std::optional<double> used = json::get_f64(window, "used");
  if (!used) return std::nullopt;
  return window_of(ts, plan, *used, minutes, json::get_i64(window, "resets_at").value_or(0));
}

std::vector<Reading> load() {
  const std::optional<std::string> text = file::read_text(history_path());
  if (!text) return {};
  return read_history(*text);
}

std::vector<Reading> read_history(std::string_view text) {
  std::vector<Reading> out;
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t nl = rest.find('\n');
    const std::string_view line = rest.substr(0, nl);
    // A final line without a newline is still read; after a trailing newline rest is empty and the
    // loop ends.
    rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
    // Blank or malformed lines give no reading and are dropped.
    if (std::optional<Reading> r = parse_line(line)) out.push_back(std::move(*r));
  }
  std::stable_sort(out.begin(), out.end(), [](const Reading& a, const Reading& b) { return a.week.ts < b.week.ts; });
  return out;
}

Result<void> record(const Reading& reading) {
  const std::filesystem::path path = history_path();
  const std::string line = to_line(reading);
  // O_APPEND puts each write at the file's current end even when another process appends as well.
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666));
  if (!fd) return fail(Error(os_error_text(errno)).context(path.string()));
  // One write puts the line at the end whole; a short write (a full disk)
  // goes on from where it stopped.
  std::string_view left = line;
  while (!left.empty()) {
    const ssize_t n = ::write(fd.get(), left.data(), left.size());
    if (n < 0) {
      // An interrupted write is tried again with the same remainder.
      if (errno == EINTR) continue;
      return fail(Error(os_error_text(errno)).context(path.string()));
    }
    left.remove_prefix(static_cast<std::size_t>(n));
  }
  // A failing close is reported as well, with the path as context.
  if (fd.close() != 0) return fail(Error(os_error_text(errno)).context(path.string()));
  return {};
}

}  // namespace lumivore_core::quota::claude
