#include "claude_quota.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <string_view>

#include "paths.h"
#include "quota_readers/common.h"
#include "unique_fd.h"

namespace lumivore_core::claude_quota {
namespace {

using json::Json;

constexpr std::string_view kHistoryFile = "claude-quota.jsonl";

std::filesystem::path history_path() { return paths::data_dir() / kHistoryFile; }

const Json& member_or_null(const Json& object, std::string_view key) {
  static const Json kNull;
  if (!object.is_object()) return kNull;
  const auto it = object.find(key);
  return it == object.end() ? kNull : *it;
}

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
  w["used"] = std::isfinite(q.used_percent) ? Json(q.used_percent) : Json(nullptr);
  w["resets_at"] = q.resets_at;
  return w;
}

std::string to_line(const Reading& r) {
  Json line = Json::object();
  line["ts"] = r.week.ts;
  line["plan"] = r.week.plan;
  line["week"] = window_json(r.week);
  if (r.five_hour) line["five_hour"] = window_json(*r.five_hour);
  if (r.scoped) {
    Json s = window_json(r.scoped->quota);
    s["model"] = r.scoped->model;
    line["scoped"] = std::move(s);
  }
  return json::compact(line) + "\n";
}

}  // namespace

std::optional<model::Quota> read_window(std::int64_t ts, const std::string& plan, const Json& window,
                                        std::int64_t minutes) {
  const std::optional<double> used = json::get_f64(window, "used");
  if (!used) return std::nullopt;
  model::Quota q;
  q.agent = model::Agent::Claude;
  q.ts = ts;
  q.plan = plan;
  q.used_percent = *used;
  q.window_minutes = minutes;
  q.resets_at = json::get_i64(window, "resets_at").value_or(0);
  return q;
}

std::vector<Reading> load() {
  std::vector<Reading> out;
  const std::optional<std::string> text = quota_readers::read_text(history_path());
  if (!text) return out;
  std::string_view rest = *text;
  while (!rest.empty()) {
    const std::size_t nl = rest.find('\n');
    const std::string_view line = rest.substr(0, nl);
    rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
    if (std::optional<Reading> r = parse_line(line)) out.push_back(std::move(*r));
  }
  std::stable_sort(out.begin(), out.end(), [](const Reading& a, const Reading& b) { return a.week.ts < b.week.ts; });
  return out;
}

Result<void> record(const Reading& reading) {
  const std::filesystem::path path = history_path();
  const std::string line = to_line(reading);
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666));
  if (!fd) return fail(Error(os_error_text(errno)).context(path.string()));
  // One write puts the line at the end whole; a short write (a full disk)
  // goes on from where it stopped.
  std::string_view left = line;
  while (!left.empty()) {
    const ssize_t n = ::write(fd.get(), left.data(), left.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(Error(os_error_text(errno)).context(path.string()));
    }
    left.remove_prefix(static_cast<std::size_t>(n));
  }
  if (fd.close() != 0) return fail(Error(os_error_text(errno)).context(path.string()));
  return {};
}

}  // namespace lumivore_core::claude_quota
