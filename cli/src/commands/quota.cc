#include "commands/quota.h"

#include <cstdio>
#include <limits>
#include <variant>

#include "format.h"
#include "base/utf8.h"

namespace lumivore_cli {

using lumivore_core::Result;
namespace claude_quota = lumivore_core::quota::claude;
namespace model = lumivore_core::model;

namespace {

constexpr std::size_t kLabelWidth = 7;

void write(std::FILE* out, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), out);
  std::fflush(out);
}

// Local "%m-%d %H:%M" of a time in Unix seconds.
std::string month_day_time(std::int64_t seconds) {
  constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / 1000;
  if (seconds > kLimit || seconds < -kLimit) return {};
  const std::string full = local_time(seconds * 1000);  // "<year>-%m-%d %H:%M"
  constexpr std::size_t kTail = 11;
  return full.size() < kTail ? std::string() : full.substr(full.size() - kTail);
}

void print_window(std::FILE* out, std::string_view label, const model::Quota& q) {
  write(out, quota_window_line(label, q.used_percent, q.resets_at));
}

Result<void> print_codex(lumivore_core::index::Reader& db, const QuotaEndpoints& endpoints, std::FILE* out) {
  Result<model::Quota> live = lumivore_core::quota::codex::fetch(endpoints.codex);
  if (live) {
    print_window(out, "Codex", *live);
    return {};
  }
  write(out, "Codex   endpoint: " + live.error().to_string() + "\n");
  LV_TRY(const std::optional<model::Quota> stored, db.quota(model::Agent::Codex));
  if (stored) print_window(out, "  logs", *stored);
  return {};
}

void print_claude(const QuotaEndpoints& endpoints, std::FILE* out) {
  const std::variant<claude_quota::Reading, claude_quota::FetchError> r = claude_quota::fetch(endpoints.claude);
  if (const auto* e = std::get_if<claude_quota::FetchError>(&r)) {
    write(out, "Claude  " + fetch_error_text(*e) + "\n");
    return;
  }
  const claude_quota::Reading& reading = std::get<claude_quota::Reading>(r);
  print_window(out, "Claude", reading.week);
  if (reading.five_hour) print_window(out, "  5h", *reading.five_hour);
  if (reading.scoped) print_window(out, "  " + reading.scoped->model, reading.scoped->quota);
}

void print_grok(const QuotaEndpoints& endpoints, std::FILE* out) {
  Result<model::Quota> r = lumivore_core::quota::grok::fetch(endpoints.grok);
  if (r) {
    print_window(out, "Grok", *r);
  } else {
    write(out, "Grok    " + r.error().to_string() + "\n");
  }
}

}  // namespace

std::string quota_window_line(std::string_view label, double used_percent, std::int64_t resets_at) {
  std::string line(label);
  const std::size_t chars = lumivore_core::utf8::count(line);
  if (chars < kLabelWidth) line.append(kLabelWidth - chars, ' ');
  char left[64];
  std::snprintf(left, sizeof left, " %5.1f", 100 - used_percent);
  line += left;
  line += "% left \xC2\xB7 resets ";  // "·"
  line += month_day_time(resets_at);
  line += '\n';
  return line;
}

std::string fetch_error_text(const claude_quota::FetchError& error) {
  if (const auto* n = std::get_if<claude_quota::NoToken>(&error)) return "NoToken(" + debug_quoted(n->text) + ")";
  if (const auto* c = std::get_if<claude_quota::Cooldown>(&error)) return "Cooldown(" + std::to_string(c->seconds) + ")";
  // The error's debug rendering is what a failed run prints after "Error: ".
  constexpr std::string_view kPrefix = "Error: ";
  return "Other(" + render_error(std::get<claude_quota::Other>(error).error).substr(kPrefix.size()) + ")";
}

Result<void> print_quotas(lumivore_core::index::Reader& db, const QuotaEndpoints& endpoints, std::FILE* out) {
  LV_CHECK(print_codex(db, endpoints, out));
  print_claude(endpoints, out);
  print_grok(endpoints, out);
  return {};
}

Result<void> quota_command(const Invocation& inv) {
  LV_TRY(lumivore_core::index::Reader db, lumivore_core::index::Reader::open(inv.index_path));
  return print_quotas(db, QuotaEndpoints{}, stdout);
}

Result<void> claude_refresh_command(const Invocation&) {
  LV_CHECK(claude_quota::refresh_login());
  write(stdout, "Claude login is valid\n");
  return {};
}

}  // namespace lumivore_cli
