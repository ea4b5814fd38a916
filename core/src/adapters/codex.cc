/*
 * Turns Codex rollout logs under sessions and archived_sessions into index deltas. parse hands
 * each line to a RecordReader, which drops most events early and marks records copied from a
 * parent's history by their ordinal. It routes the rest to handlers for session metadata, turn
 * settings, response items, prompts, token counts and usage records. Usage comes from
 * token_usage_record lines when a log has them; token_count events are a fallback held in pending_
 * until finish keeps those older than the first record. The key, model, effort, history start and
 * the prompt, user-item and record flags live in ParseState, which parse saves for the next read.
 */
#include "adapters/codex.h"

#include <algorithm>

#include "adapters/helpers.h"
#include "adapters/line_reader.h"
#include "base/env.h"
#include "base/paths.h"
#include "model/text.h"
#include "base/utf8.h"

namespace lumivore_core::adapters::codex {
namespace {

namespace fs = std::filesystem;
using model::MsgKind;
using Opt = std::optional<logjson::Value>;

// Prefix of every Codex session key; usage keys strip it again.
constexpr std::string_view kKeyPrefix = "codex:";
// A week in minutes, 10080, the window length quota_window prefers.
constexpr std::int64_t kWeekMinutes = 7 * 24 * 60;

// Accessors over a value that may be absent, so nested lookups read as one
// chain; an absent value reads like JSON null.
Opt at(Opt v, std::string_view key) { return v ? logjson::get(*v, key) : std::nullopt; }
std::optional<std::string_view> text(Opt v) { return v ? logjson::str(*v) : std::nullopt; }
std::optional<std::int64_t> integer(Opt v) { return v ? logjson::i64(*v) : std::nullopt; }
std::int64_t count(Opt v, std::string_view key) { return integer(at(v, key)).value_or(0); }
bool is_object(Opt v) { return v && logjson::is_object(*v); }
std::string content_of(Opt v) { return v ? content_text(*v) : std::string(); }

bool blank(std::string_view s) { return utf8::trim(s).empty(); }

// Strips every leading "codex:", so "codex:codex:t1" and "t1" both give "t1".
std::string_view without_prefix(std::string_view key) {
  while (key.starts_with(kKeyPrefix)) key.remove_prefix(kKeyPrefix.size());
  return key;
}

// Builds "x:<thread>:<total>", so thread "codex:t1" with 1500 total tokens gives "x:t1:1500";
// stripping the prefix lets a raw thread id and the session key name the same usage.
std::string usage_key(std::string_view thread, std::int64_t total) {
  const std::string_view id = without_prefix(thread);
  std::string key;
  // Room for the three separator characters and the up to twenty characters of a 64-bit total.
  key.reserve(3 + id.size() + 20);
  key.append("x:").append(id).append(":").append(std::to_string(total));
  return key;
}

// Codex counts cached input inside its input tokens; the index keeps
// uncached input apart.
model::UsageRow usage_row(Opt usage, std::string key, std::int64_t ts, const ParseState& state) {
  // Passed with the input total to uncached and kept as the cache read count; the other counts are
  // copied as reported, 0 when missing.
  const std::int64_t cached = count(usage, "cached_input_tokens");
  return model::UsageRow{.dedup_key = std::move(key),
                         .ts = ts,
                         .model = state.model.value_or(""),
                         .effort = state.effort.value_or(""),
                         .input = uncached(count(usage, "input_tokens"), cached),
                         .output = count(usage, "output_tokens"),
                         .cache_write_5m = count(usage, "cache_write_input_tokens"),
                         .cache_write_1h = 0,
                         .cache_read = cached,
                         .reasoning = count(usage, "reasoning_output_tokens")};
}

// The window a quota reading shows: the weekly one when Codex reports it,
// else whichever window there is.
Opt quota_window(Opt limits) {
  const Opt primary = at(limits, "primary");
  const Opt secondary = at(limits, "secondary");
  // A week-long window is taken first, primary before secondary; only then does the first window
  // that is an object win.
  if (integer(at(primary, "window_minutes")) == kWeekMinutes) return primary;
  if (integer(at(secondary, "window_minutes")) == kWeekMinutes) return secondary;
  if (is_object(primary)) return primary;
  if (is_object(secondary)) return secondary;
  return std::nullopt;
}

}  // namespace

struct RecordReader::Record {
  logjson::Value v;
  Opt payload;  // absent reads as null
  std::optional<std::int64_t> ts;
  std::uint64_t offset = 0;
  bool replayed = false;  // copied from the parent's history
};

Codex::Codex() {
  // CODEX_HOME wins whenever it is set; otherwise ~/.codex is used.
  home_ = getenv_str("CODEX_HOME").transform([](std::string s) { return fs::path(std::move(s)); }).value_or(
      paths::home() / ".codex");
}

std::vector<fs::path> Codex::roots() const { return {home_ / "sessions", home_ / "archived_sessions"}; }

std::vector<FileRef> Codex::discover() const {
  // Active sessions come first, then archived ones.
  std::vector<FileRef> files = jsonl_files(home_ / "sessions", model::Agent::Codex);
  std::vector<FileRef> archived = jsonl_files(home_ / "archived_sessions", model::Agent::Codex);
  files.insert(files.end(), std::make_move_iterator(archived.begin()), std::make_move_iterator(archived.end()));
  return files;
}

Result<model::FileDelta> Codex::parse(const FileRef& file, std::uint64_t start, ParseState state,
                                      const LineSource& lines) const {
  model::FileDelta delta = model::FileDelta::make(file, start, state.key);
  RecordReader reader(delta, state);
  auto read = lines.lines(file.path, start,
                          [&](std::string_view line, std::uint64_t offset) { reader.read_line(line, offset); });
  if (!read) return fail(std::move(read).error());
  delta.offset = read->end;
  delta.skipped_lines = read->skipped;
  // finish must run after every line, because the usage cutoff is known only once the first usage
  // record has been read.
  reader.finish();
  delta.state = state.to_json();
  return delta;
}

// Fallback rows stay when no usage record came in this read, or when they are older than the first
// record, which covers the rest; with that record at 7, a pending row at 5 stays and one at 7 is
// dropped.
void RecordReader::finish() {
  for (model::UsageRow& row : pending_) {
    if (!cutoff_ || row.ts < *cutoff_) delta_.usage.push_back(std::move(row));
  }
  pending_.clear();
  // session_meta may set the key during this read; copying it keeps the delta's key in step with
  // the state saved afterwards.
  delta_.key = state_.key;
}

void RecordReader::read_line(std::string_view line, std::uint64_t offset) {
  const std::optional<logjson::Value> root = read_record(parser_, line, delta_);
  if (!root) return;
  const std::optional<std::string_view> type = logjson::get_str(*root, "type");
  // Lines without a string type are ignored.
  if (!type) return;
  Record r{*root, logjson::get(*root, "payload"), std::nullopt, offset, false};
  // Most events are neither token counts nor prompts; they need no more
  // reading.
  const bool is_event = *type == "event_msg";
  const std::optional<std::string_view> event = is_event ? text(at(r.payload, "type")) : std::nullopt;
  // Other events return before their timestamp is parsed.
  if (is_event && event != "token_count" && event != "user_message") return;
  if (auto t = logjson::get(*root, "timestamp")) r.ts = rfc3339_ms(*t);
  if (state_.history_start) {
    // An ordinal below the sub-agent's history start marks a record copied from the parent;
    // records without an ordinal count as new.
    if (auto ordinal = logjson::get_i64(*root, "ordinal")) r.replayed = *ordinal < *state_.history_start;
  }

  if (*type == "response_item") {
    if (!r.replayed) {
      response_item(r);
    } else if (text(at(r.payload, "type")) == "message" && text(at(r.payload, "role")) == "user") {
      state_.user_items = true;
    }
  } else if (event == "user_message") {
    // Codex Desktop keeps a prompt only as this event; other rollouts write
    // it as a user response item first, and it must not count twice.
    if (!r.replayed && !state_.user_items) user_message(r);
  } else if (is_event) {
    // Only token_count reaches this branch, and it needs a time for both the quota reading and the
    // usage row.
    if (!r.replayed && r.ts) token_count(r);
  } else if (*type == "turn_context") {
    // Turn settings are read even from replayed records, so the model and effort in force carry
    // over to the sub-agent's own turns.
    turn_context(r);
  } else if (*type == "token_usage_record") {
    if (!r.replayed && r.ts) usage_record(r);
  } else if (*type == "session_meta") {
    // session_meta is read only until a key is known, so the first one with an id sets up the
    // session and later ones, including those seen by resumed reads, are ignored.
    if (state_.key.empty()) session_meta(r);
  } else if (*type == "compacted") {
    add(r, MsgKind::Meta, "Conversation compacted", "compact");
  }
}

void RecordReader::add(const Record& r, MsgKind kind, std::string text, std::optional<std::string> name,
                       std::optional<std::string> detail) {
  // Codex rows are never flagged as errors.
  delta_.messages.push_back(model::MsgRow{.ts = r.ts,
                                          .kind = kind,
                                          .name = std::move(name),
                                          .text = std::move(text),
                                          .detail = std::move(detail),
                                          .is_error = false,
                                          .offset = static_cast<std::int64_t>(r.offset)});
}

void RecordReader::session_meta(const Record& r) {
  const Opt& p = r.payload;
  // An empty id is ignored and leaves the key unset.
  if (auto id = text(at(p, "id")); id && !id->empty()) {
    state_.key = std::string(kKeyPrefix) + std::string(*id);
    delta_.key = state_.key;
    delta_.native_id = std::string(*id);
  }
  if (auto cwd = text(at(p, "cwd")); cwd && !delta_.project_path) delta_.project_path = std::string(*cwd);
  if (auto branch = text(at(at(p, "git"), "branch"))) delta_.git_branch = std::string(*branch);
  // Reset on each session_meta that is read, so a session without the field has no replayed
  // records.
  state_.history_start = integer(at(p, "subagent_history_start_ordinal"));

  // A sub-agent spawned by a thread names its parent; other sub-agents
  // (reviews, compaction helpers) are Codex's own internal runs.
  const Opt source = at(p, "source");
  const Opt subagent = at(source, "subagent");
  // A string source marks a main session with that source, and a thread_spawn parent marks a
  // sub-agent. Any other subagent value is an internal run named by its "other" text, else
  // "internal". With no source at all, the originator is used.
  if (auto s = text(source)) {
    delta_.source = std::string(*s);
    delta_.kind = model::SessionKind::Main;
  } else if (auto parent = text(at(at(subagent, "thread_spawn"), "parent_thread_id"))) {
    delta_.parent_key = std::string(kKeyPrefix) + std::string(*parent);
    delta_.source = "subagent";
    delta_.kind = model::SessionKind::Subagent;
  } else if (subagent) {
    delta_.source = std::string(text(at(subagent, "other")).value_or("internal"));
    delta_.kind = model::SessionKind::Internal;
  } else {
    delta_.source = std::string(text(at(p, "originator")).value_or(""));
    delta_.kind = model::SessionKind::Main;
  }

  if (auto nickname = text(at(p, "agent_nickname"))) delta_.ai_title = std::string(*nickname);
  widen(delta_, r.ts);
}

void RecordReader::turn_context(const Record& r) {
  if (auto model = text(at(r.payload, "model"))) {
    state_.model = std::string(*model);
    delta_.model = state_.model;
  }
  if (auto effort = text(at(r.payload, "effort")); effort && !effort->empty()) state_.effort = std::string(*effort);
  if (auto cwd = text(at(r.payload, "cwd")); cwd && !delta_.project_path) delta_.project_path = std::string(*cwd);
}

// The first usage record sets has_records for good and fixes the cutoff for this read's pending
// rows.
void RecordReader::usage_record(const Record& r) {
  const Opt& p = r.payload;
  state_.has_records = true;
  if (!cutoff_) cutoff_ = r.ts;
  std::string key;
  // A response id gives "x:<id>"; otherwise the key comes from the thread id, falling back to the
  // session key, and the thread's total, 0 when missing.
  if (auto response = text(at(p, "response_id"))) {
    key.append("x:").append(*response);
  } else {
    const std::string_view thread = text(at(p, "thread_id")).value_or(state_.key);
    key = usage_key(thread, count(at(p, "thread_token_usage"), "total_tokens"));
  }
  delta_.usage.push_back(usage_row(at(p, "usage"), std::move(key), *r.ts, state_));
}

void RecordReader::token_count(const Record& r) {
  // Every token_count updates the quota, even after usage records have taken over usage.
  quota(r, at(r.payload, "rate_limits"));
  if (state_.has_records) return;
  const Opt info = at(r.payload, "info");
  const std::optional<std::int64_t> total = integer(at(at(info, "total_token_usage"), "total_tokens"));
  // Without a running total there is no key, so no row is made.
  if (!total) return;
  // The last turn's usage is keyed by session and running total, the same key a record without a
  // response id builds for that thread and total.
  pending_.push_back(usage_row(at(info, "last_token_usage"), usage_key(state_.key, *total), *r.ts, state_));
}

void RecordReader::quota(const Record& r, Opt limits) {
  const Opt window = quota_window(limits);
  if (!window) return;
  // Readings for a limit other than "codex" are ignored; a missing limit_id counts as Codex.
  if (auto id = text(at(limits, "limit_id")); id && *id != "codex") return;
  model::Quota q{.agent = model::Agent::Codex,
                 .ts = *r.ts,
                 .plan = std::string(text(at(limits, "plan_type")).value_or("")),
                 .used_percent = logjson::get_f64(*window, "used_percent").value_or(0),
                 .window_minutes = count(window, "window_minutes"),
                 .resets_at = count(window, "resets_at")};
  std::vector<model::Quota>& samples = delta_.quota_samples;
  // A sample is added only when used percent or reset time changes, while delta_.quota always
  // takes the latest reading.
  if (samples.empty() || samples.back().used_percent != q.used_percent || samples.back().resets_at != q.resets_at)
    samples.push_back(q);
  delta_.quota = std::move(q);
}

void RecordReader::response_item(const Record& r) {
  // Every new response item widens the time range, even a kind no branch handles.
  widen(delta_, r.ts);
  const Opt& p = r.payload;
  const std::optional<std::string_view> type = text(at(p, "type"));
  if (!type) return;
  if (*type == "message") {
    message(r);
  } else if (*type == "reasoning") {
    if (std::string summary = content_of(at(p, "summary")); !blank(summary))
      add(r, MsgKind::Thinking, model::clip(summary, kThinkingChars));
  } else if (*type == "function_call") {
    std::string name(text(at(p, "name")).value_or("tool"));
    const std::string_view args = text(at(p, "arguments")).value_or("");
    // Arguments that parse as JSON are summarised from their value, others by their first line;
    // the clipped raw text is the detail.
    const std::optional<logjson::Value> parsed = inner_.parse(args);
    add(r, MsgKind::ToolCall, parsed ? input_summary(*parsed) : first_line(args, kSummaryChars), std::move(name),
        model::clip(args, kToolChars));
  } else if (*type == "custom_tool_call") {
    std::string name(text(at(p, "name")).value_or("tool"));
    const std::string_view input = text(at(p, "input")).value_or("");
    add(r, MsgKind::ToolCall, first_line(input, kSummaryChars), std::move(name), model::clip(input, kToolChars));
  } else if (*type == "local_shell_call") {
    const Opt action = at(p, "action");
    // A missing action shows as "null"; local shell calls carry no detail.
    add(r, MsgKind::ToolCall, action ? input_summary(*action) : "null", "shell");
  } else if (*type == "web_search_call") {
    add(r, MsgKind::ToolCall, std::string(text(at(at(p, "action"), "query")).value_or("")), "web_search");
  } else if (*type == "function_call_output" || *type == "custom_tool_call_output") {
    // Some tools wrap their output in a JSON object beside metadata (exit
    // code, duration); only the output is worth showing.
    const Opt output = at(p, "output");
    std::string shown;
    if (auto s = text(output)) {
      std::string_view body = *s;
      // Only text starting with '{' after whitespace is tried as JSON; a parsed object with a
      // string "output" shows that, and anything else shows the text as it came.
      const auto first = s->find_first_not_of(" \t\n\r");
      if (first != std::string_view::npos && (*s)[first] == '{') {
        if (auto inner = inner_.parse(*s)) body = logjson::get_str(*inner, "output").value_or(*s);
      }
      shown = model::clip(body, kToolChars);
    } else {
      shown = model::clip(content_of(output), kToolChars);
    }
    add(r, MsgKind::ToolResult, std::move(shown));
  }
}

void RecordReader::message(const Record& r) {
  const std::optional<std::string_view> role = text(at(r.payload, "role"));
  // Even a blank one: the log writes its prompts as items.
  if (role == "user") state_.user_items = true;
  const std::string body = content_of(at(r.payload, "content"));
  if (blank(body)) return;
  // Roles other than user and assistant become meta rows and count as neither.
  if (role == "user") {
    prompt(r, body);
  } else if (role == "assistant") {
    ++delta_.assistant_msgs;
    add(r, MsgKind::Assistant, model::clip(body, kTextChars));
  } else {
    add(r, MsgKind::Meta, model::clip(body, kToolChars));
  }
}

void RecordReader::user_message(const Record& r) {
  const std::optional<std::string_view> body = text(at(r.payload, "message"));
  if (!body || blank(*body)) return;
  // Event prompts widen the range here, since only response items widen in response_item.
  widen(delta_, r.ts);
  prompt(r, *body);
}

void RecordReader::prompt(const Record& r, std::string_view body) {
  // Text that clean_prompt rejects is kept as a meta row and not counted as a prompt.
  const std::optional<std::string> request = clean_prompt(body);
  if (!request) {
    add(r, MsgKind::Meta, model::clip(body, kToolChars));
    return;
  }
  ++delta_.user_msgs;
  // The first accepted prompt names the session once, even across resumed reads.
  if (!state_.has_prompt) {
    state_.has_prompt = true;
    delta_.first_prompt = first_line(*request, kTitleChars);
  }
  add(r, MsgKind::User, model::clip(*request, kTextChars));
}

}  // namespace lumivore_core::adapters::codex
