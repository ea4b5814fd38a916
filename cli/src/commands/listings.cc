/*
 * Implements the read-only listing subcommands. Each parses its options from the invocation's
 * arguments, opens an index::Reader on the invocation's index path and queries it. It then prints
 * either fixed-width text through write_out or a documents:: JSON document through print_json.
 * Option values are read before the index is opened, except --project, which needs the index's
 * project list, so a bad value is reported even when no index exists. usage_of, agent_filter and
 * project_filter turn reader results and options into the values the commands need, and
 * find_session and folded_usage are exported through the header.
 */
#include "commands/listings.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <span>
#include <string>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "analysis/days.h"
#include "analysis/documents.h"
#include "format.h"
#include "output.h"
#include "model/text.h"
#include "base/timefmt.h"

namespace lumivore_cli {

using lumivore_core::Result;
using lumivore_core::fail;
namespace index = lumivore_core::index;
namespace model = lumivore_core::model;
namespace documents = lumivore_core::documents;
namespace analysis = lumivore_core::analysis;

namespace {

// Formats into a 256-byte stack buffer first. snprintf returns the full length it needed, so a
// longer result is formatted a second time into a string of n + 1 chars, and the trailing NUL is
// then trimmed off. A 300-char result takes the second pass; an encoding error (negative n) gives
// an empty string.
std::string printf_text(const char* fmt, auto... args) {
  char buf[256];
  const int n = std::snprintf(buf, sizeof buf, fmt, args...);
  if (n < 0) return {};
  if (static_cast<std::size_t>(n) < sizeof buf) return std::string(buf, static_cast<std::size_t>(n));
  std::string out(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(out.data(), out.size(), fmt, args...);
  out.resize(static_cast<std::size_t>(n));
  return out;
}

// One stats table: its heading, the grouping the index totals by, and the most rows it prints.
struct Section {
  const char* title;
  index::UsageDim dim;
  std::size_t rows;
};

// This order is both the order of the dims passed to usage_by_each and the order of the printed
// tables. stats_command pairs result i with kSections[i], so the two must stay aligned.
constexpr Section kSections[] = {
    {"total", index::UsageDim::Total, 1},     {"by agent", index::UsageDim::Agent, 12},
    {"by model", index::UsageDim::Model, 12}, {"by project", index::UsageDim::Project, 12},
    {"by day", index::UsageDim::Day, 14},
};

// Width of the label column. clip_text shortens a longer label to fit, as in
// "a-very-long-project-name-fo…".
constexpr std::size_t kLabelChars = 28;

std::string table_row(std::string_view label, const std::string& calls, const std::string& input,
                      const std::string& output, const std::string& cache_w, const std::string& cache_r,
                      const std::string& cost) {
  // Pads the label to kLabelChars and right-aligns the six values in fixed widths. The heading row
  // goes through the same function, so the columns line up.
  return pad_right(label, kLabelChars) +
         printf_text(" %8s %10s %10s %10s %12s %11s\n", calls.c_str(), input.c_str(), output.c_str(),
                     cache_w.c_str(), cache_r.c_str(), cost.c_str());
}

// The local midnight that begins the day `days - 1` days before today, as
// the day analyses count days. A start before the calendar's range (some
// 27,000 years back) counts from the beginning of time.
std::int64_t stats_start(std::int64_t days) {
  // Zero or negative days returns 0, the start of the epoch. days = 1 gives today's midnight; days
  // = 3 gives the midnight two days before today. Past kMaxDaysBack the result is INT64_MIN, so
  // even a maximal --days counts everything, and the day offset handed to add_days stays bounded.
  if (days <= 0) return 0;
  constexpr std::int64_t kMaxDaysBack = 10'000'000;
  if (days - 1 > kMaxDaysBack) return std::numeric_limits<std::int64_t>::min();
  const analysis::Date today = analysis::local_date(lumivore_core::timefmt::now_ms());
  return analysis::day_bounds(analysis::add_days(today, -(days - 1))).first;
}

// The reset time of a quota reading as local "%m-%d %H:%M"; empty when it
// has no local date.
std::string reset_time(std::int64_t unix_secs) {
  // Seconds beyond ±INT64_MAX/1000 would overflow the conversion to milliseconds, so they yield no
  // time.
  if (unix_secs > std::numeric_limits<std::int64_t>::max() / 1000 ||
      unix_secs < std::numeric_limits<std::int64_t>::min() / 1000) {
    return {};
  }
  const std::string full = local_time(unix_secs * 1000);
  // Drops the year by keeping everything after the first dash: "2024-01-02 03:00" becomes "01-02
  // 03:00". The search starts at 1, so a sign at the front is not taken for the dash.
  const std::size_t dash = full.find('-', 1);
  return dash == std::string::npos ? std::string() : full.substr(dash + 1);
}

void print_section(const Section& section, std::vector<index::UsageTotal>& rows) {
  // Day keys are YYYY-MM-DD text, so sorting them descending puts the newest day first. Other
  // sections keep the order the index returned.
  if (section.dim == index::UsageDim::Day && rows.size() >= 2) {
    std::ranges::sort(rows, std::ranges::greater(), &index::UsageTotal::key);
  }
  // The whole table is built in one string and written with a single write_out.
  std::string out = printf_text("\n%s\n", section.title);
  out += table_row("", "calls", "input", "output", "cache_w", "cache_r", "API $");
  for (std::size_t i = 0; i < rows.size() && i < section.rows; ++i) {
    const index::UsageTotal& r = rows[i];
    // Project rows are keyed by path and shown by project_name, e.g. "/w/alpha" as "alpha".
    const std::string label =
        section.dim == index::UsageDim::Project ? model::project_name(std::string_view(r.key)) : r.key;
    out += table_row(clip_text(label, kLabelChars), std::to_string(r.calls), short_number(r.input),
                     short_number(r.output), short_number(r.cache_writes), short_number(r.cache_reads),
                     printf_text("%.2f", r.cost));
  }
  write_out(stdout, out);
}

// No --agent gives an empty optional, meaning no filter. An unknown id fails with every known id
// joined by ", ".
Result<std::optional<model::Agent>> agent_filter(const Args& args) {
  LV_TRY(const std::optional<std::string> id, option_arg(args, "--agent"));
  if (!id) return std::optional<model::Agent>();
  if (const std::optional<model::Agent> agent = model::Agent::parse(*id)) return agent;
  std::string known;
  for (const model::Agent a : model::Agent::all()) known += (known.empty() ? "" : ", ") + std::string(a.id());
  return fail("invalid --agent value \"" + *id + "\": one of " + known);
}

// Full paths are matched before last path components.
Result<std::optional<std::string>> project_filter(index::Reader& index, const Args& args) {
  // Returns the matched project's path, which is what the session filter takes, even when the user
  // gave the name. A missing --project gives no filter.
  LV_TRY(const std::optional<std::string> wanted, option_arg(args, "--project"));
  if (!wanted) return std::optional<std::string>();
  LV_TRY(const std::vector<index::ProjectRow> projects, index.projects());
  auto it = std::ranges::find(projects, *wanted, &index::ProjectRow::path);
  if (it == projects.end()) it = std::ranges::find(projects, *wanted, &index::ProjectRow::name);
  if (it == projects.end()) return fail("no project named " + *wanted);
  return std::optional<std::string>(it->path);
}

// Copies the session's usage out of the map. A session with no usage rows is absent and gets
// nullopt, which the JSON documents print as null tokens and cost.
std::optional<index::SessionUsage> usage_of(const std::unordered_map<std::string, index::SessionUsage>& usage,
                                         const std::string& key) {
  const auto it = usage.find(key);
  if (it == usage.end()) return std::nullopt;
  return it->second;
}

// Renders one message as transcript text. Prompts get a "## You" heading and replies print whole.
// Other kinds are clipped to 100 chars, and thinking, tool results and meta lines appear only with
// --all. A tool call without a name prints two spaces after the arrow.
std::string transcript_line(const model::Message& m, bool all) {
  constexpr std::size_t kLine = 100;
  switch (m.kind) {
    case model::MsgKind::User: return "\n## You\n" + m.text + "\n";
    case model::MsgKind::Assistant: return "\n" + m.text + "\n";
    case model::MsgKind::ToolCall: return "  ▸ " + m.name.value_or("") + " " + clip_text(m.text, kLine) + "\n";
    case model::MsgKind::Thinking: return all ? "  … " + clip_text(m.text, kLine) + "\n" : "";
    case model::MsgKind::ToolResult: return all ? "    ↳ " + clip_text(m.text, kLine) + "\n" : "";
    case model::MsgKind::Meta: return all ? "  · " + clip_text(m.text, kLine) + "\n" : "";
  }
  // Reached only for a kind outside the listed enumerators.
  return {};
}

}  // namespace

Result<model::SessionInfo> find_session(index::Reader& index, std::string_view key) {
  LV_TRY(std::optional<model::SessionInfo> session, index.session(key));
  if (!session) return fail("no such session");
  return std::move(*session);
}

Result<std::optional<index::SessionUsage>> folded_usage(index::Reader& index, const std::string& key) {
  // Asks session_usage about this one key through a one-element span over the argument. usage_of
  // gives none when the result lacks the key.
  LV_TRY(const auto usage, index.session_usage(std::span(&key, 1), true));
  return usage_of(usage, key);
}

Result<void> stats_command(const Invocation& inv) {
  // 0 or less: all time.
  LV_TRY(const std::int64_t days, i64_option(inv.args, "--days", 0));
  // A status error counts as no index too, so stats stops with the scan hint before any
  // Reader::open on a missing file.
  std::error_code ec;
  const auto status = std::filesystem::status(inv.index_path, ec);
  if (ec || status.type() == std::filesystem::file_type::not_found) {
    return fail("no index yet: run `lumivore-cli scan`");
  }
  LV_TRY(index::Reader index, index::Reader::open(inv.index_path));
  const std::int64_t from = stats_start(days);
  std::vector<index::UsageDim> dims;
  for (const Section& section : kSections) dims.push_back(section.dim);
  // One call fetches every section, from the start time to the end of time.
  LV_TRY(std::vector<std::vector<index::UsageTotal>> sections,
         index.usage_by_each(dims, from, std::numeric_limits<std::int64_t>::max()));
  for (std::size_t i = 0; i < sections.size(); ++i) print_section(kSections[i], sections[i]);
  LV_TRY(const std::optional<model::Quota> quota, index.quota(model::Agent::Codex));
  // The quota line is printed only when the index has a Codex quota reading. %.0f prints the test
  // data's 42.5 as 42.
  if (quota) {
    write_out(stdout, printf_text("\nCodex quota: %.0f%% of %lld-minute window used, resets %s (%s)\n",
                          quota->used_percent, static_cast<long long>(quota->window_minutes),
                          reset_time(quota->resets_at).c_str(), quota->plan.c_str()));
  }
  return {};
}

Result<void> sessions_command(const Invocation& inv) {
  index::SessionFilter filter;
  // The agent and limit are read before the index is opened; the project filter comes after
  // because it needs the index's project list.
  LV_TRY(filter.agent, agent_filter(inv.args));
  // Passed on as it is: a negative limit lists every session.
  LV_TRY(filter.limit, i64_option(inv.args, "--limit", 20));
  LV_TRY(index::Reader index, index::Reader::open(inv.index_path));
  LV_TRY(filter.project, project_filter(index, inv.args));
  filter.include_hidden = has_flag(inv.args, "--all");
  LV_TRY(const std::vector<model::SessionInfo> sessions, index.sessions(filter));

  if (inv.json) {
    std::vector<std::string> keys;
    keys.reserve(sessions.size());
    for (const model::SessionInfo& s : sessions) keys.push_back(s.key);
    // Fetches usage for all listed keys in one batched query, with sub-agents folded in, instead
    // of one query per session.
    LV_TRY(const auto usage, index.session_usage(keys, true));
    lumivore_core::json::Json list = lumivore_core::json::Json::array();
    for (const model::SessionInfo& s : sessions) list.push_back(documents::session(s, usage_of(usage, s.key)));
    return print_json(list);
  }
  // Prints two lines per session. The first holds the time, the agent, the project clipped to 18
  // chars, the message count and the title clipped to 70; the second holds the key, indented.
  for (const model::SessionInfo& s : sessions) {
    write_out(stdout, local_time(s.updated_at) + "  " + pad_right(s.agent.id(), 6) + " " +
              pad_right(clip_text(s.project, 18), 18) +
              printf_text(" %4lld msgs  ", static_cast<long long>(s.user_msgs + s.assistant_msgs)) +
              clip_text(s.title, 70) + "\n    " + s.key + "\n");
  }
  return {};
}

Result<void> search_command(const Invocation& inv) {
  if (inv.args.size() < 2) return fail("usage: lumivore-cli search <text>");
  const std::string& text = inv.args[1];
  // The fourth argument sets the lowest allowed limit, so 0 or a negative limit is an error here,
  // unlike in sessions.
  LV_TRY(const std::int64_t limit, i64_option(inv.args, "--limit", 30, 1));
  LV_TRY(index::Reader index, index::Reader::open(inv.index_path));
  // Timed from after the index is opened, so the reported time covers the query alone.
  const auto started = std::chrono::steady_clock::now();
  LV_TRY(std::vector<index::SearchHit> hits, index.search(text, limit));
  // The index adds title hits to its `limit` message hits.
  if (hits.size() > static_cast<std::uint64_t>(limit)) hits.erase(hits.begin() + limit, hits.end());
  // The JSON path returns here, so no timing line goes to stderr.
  if (inv.json) return print_json(documents::search(text, hits));
  for (const index::SearchHit& hit : hits) {
    write_out(stdout, (hit.ts ? local_time(*hit.ts) : std::string()) + "  " + pad_right(hit.session.agent.id(), 6) + " " +
              clip_text(hit.session.title, 60) + "  [" + std::string(model::to_text(hit.kind)) + "]\n    " +
              clip_text(hit.snippet, 140) + "\n");
  }
  // Flushed first so the hits precede the timing line when both streams go to the same place.
  std::fflush(stdout);
  std::fprintf(stderr, "%zu hits in %s\n", hits.size(),
               elapsed_text(std::chrono::steady_clock::now() - started).c_str());
  return {};
}

Result<void> show_command(const Invocation& inv) {
  if (inv.args.size() < 2) return fail("usage: lumivore-cli show <session-key> [--all]");
  const std::string& key = inv.args[1];
  const bool all = has_flag(inv.args, "--all");
  LV_TRY(index::Reader index, index::Reader::open(inv.index_path));
  // Looked up before anything is printed, so an unknown key leaves stdout empty.
  LV_TRY(const model::SessionInfo session, find_session(index, key));
  // The JSON transcript holds every message, whatever --all says.
  if (inv.json) {
    LV_TRY(const std::optional<index::SessionUsage> usage, folded_usage(index, key));
    LV_TRY(const std::vector<model::Message> messages, index.messages(key));
    return print_json(documents::transcript(session, usage, messages));
  }
  write_out(stdout, "# " + session.title + "\n" + std::string(session.agent.display_name()) + " · " +
            session.project_path + " · " + local_time(session.created_at) + "\n\n");
  LV_TRY(const std::vector<model::Message> messages, index.messages(key));
  // Built in one string and written once.
  std::string out;
  for (const model::Message& m : messages) out += transcript_line(m, all);
  write_out(stdout, out);
  return {};
}

}  // namespace lumivore_cli
