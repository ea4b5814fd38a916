/*
 * Maps each parsed record of a pi-family session log onto a RecordCtx: session fields, message
 * rows and token usage rows of the delta. `record` is the entry point. It works out the record's
 * time, drops records that predate a fork's own history, then dispatches on "type", and "message"
 * records dispatch again on the message's role. ctx.state carries the key, model, effort,
 * first-prompt flag and history start from record to record and into later reads. The session
 * header must come before any id-less usage record whose dedup key uses the state's key.
 */
#include "adapters/pi_record.h"

#include <algorithm>

#include "adapters/helpers.h"
#include "model/text.h"
#include "base/utf8.h"

namespace lumivore_core::adapters::pi {
namespace {

using model::MsgKind;

// Markers around a summary of an earlier conversation; user() splits such blocks off the front of
// a user message as "handoff" meta rows.
constexpr std::string_view kHandoffOpen = "<chat-history-summary>";
constexpr std::string_view kHandoffClose = "</chat-history-summary>";

// Turns a view into an owned optional string, the form push_message takes for names.
std::optional<std::string> opt_string(std::optional<std::string_view> s) {
  return s ? std::optional<std::string>(std::string(*s)) : std::nullopt;
}

// An absent member gives an empty string, which callers treat as blank and skip.
std::string text_of(std::optional<logjson::Value> v) { return v ? content_text(*v) : std::string(); }

// The message's integer time, replaced by the record's RFC 3339 one.
std::optional<std::int64_t> record_time(logjson::Value rec, std::optional<logjson::Value> message) {
  // The record's own "timestamp" wins only if it parses as RFC 3339; otherwise the message's
  // integer "timestamp" is used, as for the test log's last, untimed record.
  if (auto t = logjson::get(rec, "timestamp")) {
    if (auto ms = rfc3339_ms(*t)) return ms;
  }
  // With neither, the record has no time: it still yields messages, but usage_of and usage_row
  // drop its usage.
  return message ? log_time(logjson::get_i64(*message, "timestamp")) : std::nullopt;
}

// A missing or non-integer member counts as 0 (the tests' "output":1.5 gives 0), and a negative
// one is clamped to 0.
std::int64_t count(logjson::Value usage, std::string_view key) {
  return std::max<std::int64_t>(logjson::get_i64(usage, key).value_or(0), 0);
}

// The record with its derived time and the byte offset of its line, handed to every handler so
// that each row points back at its line.
struct Record {
  logjson::Value v;
  std::optional<std::int64_t> ts;
  std::uint64_t offset;
};

// Every message row of a record shares the record's time and offset.
void add(RecordCtx& ctx, const Record& r, MsgKind kind, std::string text, std::optional<std::string> name = {},
         std::optional<std::string> detail = {}, bool is_error = false) {
  push_message(ctx.delta, r.ts, r.offset, kind, std::move(text), std::move(name), std::move(detail), is_error);
}

// The row's dedup key is built only once a row can come of it.
void usage_of(RecordCtx& ctx, const Record& r, std::string_view suffix, std::optional<std::string_view> model,
              std::optional<logjson::Value> usage) {
  // The same checks as usage_row, so that no key string is built for usage that cannot make a row.
  if (!r.ts || !usage || !logjson::is_object(*usage)) return;
  std::string key;
  // With an entry id the key is "<agent>:<id>:<ms>", as "pi:m1:<ms>". Without one it is "<state
  // key>@<offset>", as "pi:abc@<offset>", which is unique per line but needs the header to have
  // set the state's key.
  if (auto id = logjson::get_str(r.v, "id")) {
    key.append(ctx.agent_id).append(":").append(*id).append(":").append(std::to_string(*r.ts));
  } else {
    key.append(ctx.state.key).append("@").append(std::to_string(r.offset));
  }
  // The suffix (":tool" for tool results) keeps keys of different row sources apart.
  key.append(suffix);
  usage_row(ctx, std::move(key), r.ts, model, usage);
}

void session(RecordCtx& ctx, const Record& r) {
  // An empty id is ignored, so the key taken from the path or an earlier read stands.
  if (auto id = logjson::get_str(r.v, "id"); id && !id->empty()) {
    ctx.delta.native_id = std::string(*id);
    // A sub-agent's key comes from its path, so its header only sets native_id.
    if (!ctx.subagent) ctx.state.key = std::string(ctx.agent_id) + ":" + std::string(*id);
  }
  if (auto cwd = logjson::get_str(r.v, "cwd"); cwd && !cwd->empty()) ctx.delta.project_path = std::string(*cwd);
  if (auto parent = logjson::get_str(r.v, "parentSession"); parent && !parent->empty()) {
    // A fork copies its parent's history; only what comes after the fork
    // belongs to it.
    ctx.state.history_start = r.ts;
    // A sub-agent keeps the source set for it elsewhere ("subagent" in the tests), even when its
    // header names a parent.
    if (!ctx.subagent) ctx.delta.source = "fork";
  }
  // titleSource "user" makes the header's title the custom title; any other source makes it the AI
  // title.
  apply_title(ctx.delta, logjson::get_str(r.v, "title"), logjson::get_str(r.v, "titleSource"));
  widen(ctx.delta, r.ts);
}

void assistant(RecordCtx& ctx, const Record& r, logjson::Value m) {
  std::optional<std::string_view> tail;
  // The tail goes into both the state, for later usage rows without a model of their own, and the
  // delta.
  if (auto model = logjson::get_str(m, "model")) {
    // An empty tail, as from "trailing/", is ignored.
    if (std::string_view t = model_tail(*model); !t.empty()) {
      tail = t;
      ctx.state.model = std::string(t);
      ctx.delta.model = std::string(t);
    }
  }
  // The usage row is built before the content, with this message's own model tail.
  usage_of(ctx, r, "", tail, logjson::get(m, "usage"));
  if (auto blocks = logjson::get_array(m, "content")) {
    for (logjson::Value block : *blocks) {
      const std::optional<std::string_view> type = logjson::get_str(block, "type");
      // Only non-blank text blocks count as assistant messages; thinking and tool calls add rows
      // but no count.
      if (type == "text") {
        if (auto t = logjson::get_str(block, "text"); t && !blank(*t)) {
          ++ctx.delta.assistant_msgs;
          add(ctx, r, MsgKind::Assistant, model::clip(*t, kTextChars));
        }
      } else if (type == "thinking") {
        if (auto t = logjson::get_str(block, "thinking"); t && !blank(*t))
          add(ctx, r, MsgKind::Thinking, model::clip(*t, kThinkingChars));
      } else if (type == "toolCall") {
        // A call without a name shows as "tool" and one without arguments as "null".
        std::string name(logjson::get_str(block, "name").value_or("tool"));
        const std::optional<logjson::Value> args = logjson::get(block, "arguments");
        std::string detail = args ? pretty_clip(*args, kToolChars) : "null";
        // The intent goes on its own line before the arguments and the whole is clipped again,
        // giving "Look\n{...}" in the tests.
        if (auto intent = logjson::get_str(block, "intent"); intent && !blank(*intent))
          detail = model::clip(std::string(*intent) + "\n" + detail, kToolChars);
        // The row's text is a summary of the arguments, "a.txt" for {"path":"a.txt"}.
        add(ctx, r, MsgKind::ToolCall, args ? input_summary(*args) : "null", std::move(name), std::move(detail));
      }
    }
  }
  const std::optional<std::string_view> stop = logjson::get_str(m, "stopReason");
  // Only error and aborted stops with a non-blank message add an "error" meta row, flagged as an
  // error.
  if (stop == "error" || stop == "aborted") {
    if (auto e = logjson::get_str(m, "errorMessage"); e && !blank(*e))
      add(ctx, r, MsgKind::Meta, model::clip(*e, kToolChars), "error", std::nullopt, true);
  }
}

void user(RecordCtx& ctx, const Record& r, logjson::Value m) {
  const std::optional<std::string_view> attribution = logjson::get_str(m, "attribution");
  // A message with no attribution counts as the user's own.
  const bool own = !attribution || *attribution == "user";
  const std::string body = text_of(logjson::get(m, "content"));
  std::string_view b = body;
  // Each pass either consumes one leading hand-off block and goes round again, or ends the loop
  // with one row. "<a>a</a><a>b</a> go" (with the real markers) gives two hand-off rows and the
  // user row "go".
  while (!blank(b)) {
    // Text attributed to anyone else becomes one unnamed meta row and is not counted as a user
    // message.
    if (!own) {
      push_meta(ctx, r.ts, r.offset, std::nullopt, model::clip(b, kToolChars), std::nullopt);
      return;
    }
    const std::string_view s = utf8::trim_start(b);
    // A block is recognized only at the start once leading whitespace is trimmed; a marker after
    // other text stays part of the user's words.
    if (s.starts_with(kHandoffOpen)) {
      // A hand-off summary of an earlier conversation, not the user's words.
      const std::size_t close = s.find(kHandoffClose);
      // An unclosed block takes all the rest of the text.
      const std::string_view block = close == std::string_view::npos ? s : s.substr(0, close + kHandoffClose.size());
      push_meta(ctx, r.ts, r.offset, "handoff", model::clip(block, kToolChars), std::nullopt);
      // The rest after a closed block is trimmed; when it is blank the loop ends without a user
      // row.
      b = close == std::string_view::npos ? std::string_view() : utf8::trim(s.substr(block.size()));
      continue;
    }
    ++ctx.delta.user_msgs;
    // has_prompt lives in the state, so a resumed read never replaces the first prompt.
    if (!ctx.state.has_prompt) {
      ctx.state.has_prompt = true;
      ctx.delta.first_prompt = first_line(b, kTitleChars);
    }
    add(ctx, r, MsgKind::User, model::clip(b, kTextChars));
    return;
  }
}

void tool_result(RecordCtx& ctx, const Record& r, logjson::Value m) {
  // isError defaults to false, and a result without toolName gets no name.
  add(ctx, r, MsgKind::ToolResult, model::clip(text_of(logjson::get(m, "content")), kToolChars),
      opt_string(logjson::get_str(m, "toolName")), std::nullopt, logjson::get_bool(m, "isError").value_or(false));
  // A tool result's usage has no model and takes the state's.
  usage_of(ctx, r, ":tool", std::nullopt, logjson::get(m, "usage"));
}

void bash_execution(RecordCtx& ctx, const Record& r, logjson::Value m) {
  const std::string_view command = logjson::get_str(m, "command").value_or("");
  const std::string_view output = logjson::get_str(m, "output").value_or("");
  const std::optional<std::int64_t> exit = logjson::get_i64(m, "exitCode");
  // One bash record gives a call row, summarized by the command's first line with the full command
  // as detail, and a result row.
  add(ctx, r, MsgKind::ToolCall, first_line(command, kSummaryChars), "bash", model::clip(command, kToolChars));
  // Only an integer, non-zero exit code marks an error: 2.5 or a missing code reads as none.
  add(ctx, r, MsgKind::ToolResult, model::clip(output, kToolChars), "bash", std::nullopt, exit && *exit != 0);
}

void message(RecordCtx& ctx, const Record& r) {
  const std::optional<logjson::Value> m = logjson::get(r.v, "message");
  const std::optional<std::string_view> role = m ? logjson::get_str(*m, "role") : std::nullopt;
  // System messages are dropped whole, so their time does not count towards the session's span
  // either.
  if (role == "system") return;
  // Done before the check for a message, so a "message" record without one still counts its time.
  widen(ctx.delta, r.ts);
  if (!m) return;
  if (role == "assistant") {
    assistant(ctx, r, *m);
  } else if (role == "user") {
    user(ctx, r, *m);
  } else if (role == "toolResult") {
    tool_result(ctx, r, *m);
  } else if (role == "bashExecution") {
    bash_execution(ctx, r, *m);
  } else {
    // Other roles, as "hookMessage" or "branchSummary", become meta rows: "summary" is preferred
    // to content, and the name is customType, else the role.
    std::string body;
    if (auto s = logjson::get_str(*m, "summary")) {
      body = std::string(*s);
    } else {
      body = text_of(logjson::get(*m, "content"));
    }
    if (blank(body)) return;
    std::string name(logjson::get_str(*m, "customType").value_or(role.value_or("")));
    push_meta(ctx, r.ts, r.offset, std::move(name), model::clip(body, kToolChars), std::nullopt);
  }
}

}  // namespace

std::string_view model_tail(std::string_view model) {
  const std::size_t slash = model.rfind('/');
  // "a/b/c" gives "c", and "trailing/" gives an empty view.
  return slash == std::string_view::npos ? model : model.substr(slash + 1);
}

void apply_title(model::FileDelta& delta, std::optional<std::string_view> title,
                 std::optional<std::string_view> source) {
  // A blank title is ignored, so it never clears one set earlier.
  if (!title || blank(*title)) return;
  std::string clipped = model::clip(utf8::trim(*title), kTitleChars);
  if (source == "user") {
    delta.custom_title = std::move(clipped);
  } else {
    delta.ai_title = std::move(clipped);
  }
}

void push_meta(RecordCtx& ctx, std::optional<std::int64_t> ts, std::uint64_t offset, std::optional<std::string> name,
               std::string text, std::optional<std::string> detail) {
  push_message(ctx.delta, ts, offset, MsgKind::Meta, std::move(text), std::move(name), std::move(detail));
}

void usage_row(RecordCtx& ctx, std::string dedup_key, std::optional<std::int64_t> ts,
               std::optional<std::string_view> model, std::optional<logjson::Value> usage) {
  // The checks are repeated because usage_row is also reached from outside this file.
  if (!ts || !usage || !logjson::is_object(*usage)) return;
  // The row's model is the given non-empty one, else the state's, else empty.
  std::string_view name;
  if (model && !model->empty()) {
    name = *model;
  } else if (ctx.state.model) {
    name = *ctx.state.model;
  }
  const std::int64_t input = count(*usage, "input");
  const std::int64_t output = count(*usage, "output");
  const std::int64_t cache_read = count(*usage, "cacheRead");
  const std::int64_t write = count(*usage, "cacheWrite");
  // The one-hour share is capped at the total write and the rest counts as five-minute writes: 100
  // and 40 give 60 and 40, while 100 and 150 give 0 and 100.
  const std::int64_t write_1h = std::min(write, count(*usage, "cacheWrite1h"));
  // Reasoning is left out of the sum, so {"reasoning":9} alone gives no row; saturation keeps two
  // INT64_MAX counts from overflowing.
  if (saturating_add(saturating_add(input, output), saturating_add(cache_read, write)) <= 0) return;
  // model_tail runs again because a usage record's model may carry a provider, "x/y-model" giving
  // "y-model".
  ctx.delta.usage.push_back(model::UsageRow{
      .dedup_key = std::move(dedup_key),
      .ts = *ts,
      .model = std::string(model_tail(name)),
      .effort = ctx.state.effort.value_or(""),
      .input = input,
      .output = output,
      .cache_write_5m = write - write_1h,
      .cache_write_1h = write_1h,
      .cache_read = cache_read,
      .reasoning = std::max(count(*usage, "reasoning"), count(*usage, "reasoningTokens")),
  });
}

void record(RecordCtx& ctx, logjson::Value rec, std::uint64_t offset) {
  const std::optional<logjson::Value> m = logjson::get(rec, "message");
  const Record r{rec, record_time(rec, m), offset};
  const std::string_view type = logjson::get_str(rec, "type").value_or("");

  // Once a fork's history start is known, records timed before it are copies of the parent and are
  // dropped. Untimed records, the header and "title" records pass, but "title_change" does not.
  if (ctx.state.history_start && r.ts && *r.ts < *ctx.state.history_start && type != "session" && type != "title")
    return;

  if (type == "title" || type == "title_change") {
    apply_title(ctx.delta, logjson::get_str(rec, "title"), logjson::get_str(rec, "source"));
  } else if (type == "session") {
    session(ctx, r);
  } else if (type == "session_info") {
    // A session name is PopAgent's AI title and the custom title of the other agents.
    if (auto name = logjson::get_str(rec, "name"); name && !blank(*name)) {
      std::string title = model::clip(utf8::trim(*name), kTitleChars);
      (ctx.agent == model::Agent::PopAgent ? ctx.delta.ai_title : ctx.delta.custom_title) = std::move(title);
    }
  } else if (type == "model_change") {
    // "modelId" is preferred to "model".
    std::optional<std::string_view> id = logjson::get_str(rec, "modelId");
    if (!id) id = logjson::get_str(rec, "model");
    if (id && !model_tail(*id).empty()) {
      ctx.state.model = std::string(model_tail(*id));
      // The state always follows the change. The delta takes it only if this read has seen no
      // model yet and no earlier read named one: assistant "a/one" followed by a change to "two"
      // leaves "one" in the delta and "two" in the state.
      if (!ctx.delta.model && !ctx.model_named) ctx.delta.model = ctx.state.model;
    }
  } else if (type == "thinking_level_change") {
    // The level becomes the effort of every later usage row.
    if (auto level = logjson::get_str(rec, "thinkingLevel"); level && !level->empty())
      ctx.state.effort = std::string(*level);
  } else if (type == "custom_message") {
    std::string text = text_of(logjson::get(rec, "content"));
    if (!blank(text))
      push_meta(ctx, r.ts, offset, opt_string(logjson::get_str(rec, "customType")), model::clip(text, kToolChars),
                std::nullopt);
  } else if (type == "compaction" || type == "branch_summary") {
    // A non-string summary, as branch_summary's 5 in the tests, gives no detail; compaction usage
    // has no model and takes the state's.
    widen(ctx.delta, r.ts);
    const bool compaction = type == "compaction";
    std::optional<std::string> detail;
    if (auto s = logjson::get_str(rec, "summary")) detail = model::clip(*s, kToolChars);
    push_meta(ctx, r.ts, offset, compaction ? "compact" : "branch",
              compaction ? "Conversation compacted" : "Branch summary", std::move(detail));
    usage_of(ctx, r, "", std::nullopt, logjson::get(rec, "usage"));
  } else if (type == "usage") {
    usage_of(ctx, r, "", logjson::get_str(rec, "model"), logjson::get(rec, "usage"));
  } else if (type == "message") {
    message(ctx, r);
  }
}

}  // namespace lumivore_core::adapters::pi
