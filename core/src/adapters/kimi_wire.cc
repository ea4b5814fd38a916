/*
 * Decodes one Kimi Code wire-log line at a time into a FileDelta and its message and usage lists.
 * decode_wire_record parses the line, reads its type and time, and dispatches: model, effort and
 * cwd records update the context, usage and step-end records add usage rows, and message,
 * loop-event, interruption and compaction records add messages. Model, effort, the prompt flag and
 * pending tool names live in references the caller ties to parse state, so they persist into the
 * next incremental parse. Records that add messages or step usage widen the session's
 * created/updated span; usage records do not.
 */
#include "adapters/kimi_wire.h"

#include <algorithm>

#include "adapters/helpers.h"
#include "model/text.h"
#include "base/utf8.h"

namespace lumivore_core::adapters::kimi {
namespace {

using model::MsgKind;


// Missing and empty strings are treated alike.
std::optional<std::string_view> non_empty(std::optional<std::string_view> s) {
  if (!s || s->empty()) return std::nullopt;
  return s;
}

// One decoded line with its time, unset when missing or not an integer, and its byte offset in the
// log.
struct Record {
  logjson::Value v;
  std::optional<std::int64_t> ts;
  std::int64_t offset = 0;
};

// Stretches the span to cover the record; value_or seeds the first time, so times 112 then 100
// give created 100 and updated 112. A record without a time changes nothing.
void widen(RecordCtx& ctx, const Record& r) {
  if (!r.ts) return;
  ctx.delta.created_at = std::min(ctx.delta.created_at.value_or(*r.ts), *r.ts);
  ctx.delta.updated_at = std::max(ctx.delta.updated_at.value_or(*r.ts), *r.ts);
}

// Messages carry the record's time and offset.
void add(RecordCtx& ctx, const Record& r, MsgKind kind, std::string text, std::optional<std::string> name = std::nullopt,
         std::optional<std::string> detail = std::nullopt, bool is_error = false) {
  add_message(ctx.messages, r.ts, r.offset, kind, std::move(text), std::move(name), std::move(detail), is_error);
}

// The effort is the one known when the row is made, so rows before profile.bind keep it empty.
void add_usage(RecordCtx& ctx, std::string key, std::int64_t ts, std::string model,
               std::optional<logjson::Value> usage) {
  model::UsageRow row = usage_row(std::move(key), ts, std::move(model), usage);
  row.effort = ctx.effort.value_or("");
  ctx.usage.push_back(std::move(row));
}

// "k:<session>/<agent>:<tail>"; the 4 reserved covers "k:", "/" and ":". Session s1, agent main
// and tail "request:40" give "k:s1/main:request:40".
std::string scoped_key(const RecordCtx& ctx, std::string_view tail) {
  std::string key;
  key.reserve(4 + ctx.session_id.size() + ctx.agent_id.size() + tail.size());
  key.append("k:").append(ctx.session_id).append("/").append(ctx.agent_id).append(":").append(tail);
  return key;
}

// Turn-scoped, scopeless and timeless records give no row; the scope and time form the key. The
// wire's current model is preferred over the record's own, which is used only before any
// llm.request.
void usage_record(RecordCtx& ctx, const Record& r) {
  const std::optional<std::string_view> scope = logjson::get_str(r.v, "usageScope");
  if (!scope || *scope == "turn" || !r.ts) return;
  std::string model = ctx.model ? *ctx.model : std::string(logjson::get_str(r.v, "model").value_or(""));
  add_usage(ctx, scoped_key(ctx, std::string(*scope) + ":" + std::to_string(*r.ts)), *r.ts, std::move(model),
            logjson::get(r.v, "usage"));
}

// Only user-role messages are read; blank text is dropped before the span is widened. A missing
// origin kind counts as "user".
void user_message(RecordCtx& ctx, const Record& r) {
  const std::optional<logjson::Value> message = logjson::get(r.v, "message");
  if (!message || logjson::get_str(*message, "role") != "user") return;
  const std::optional<logjson::Value> content = logjson::get(*message, "content");
  const std::string text = content ? content_text(*content) : std::string();
  if (blank(text)) return;
  widen(ctx, r);
  std::string_view kind = "user";
  if (auto origin = logjson::get(*message, "origin")) {
    if (auto k = logjson::get_str(*origin, "kind")) kind = *k;
  }
  // User and system_trigger messages count as user messages; any other origin, such as a hook,
  // becomes a meta message named by its kind.
  if (kind == "user" || kind == "system_trigger") {
    ++ctx.delta.user_msgs;
    if (!ctx.has_prompt) {
      // The first prompt is taken once, as the first line of the text, and the flag keeps later
      // prompts, even in later parses, from replacing it.
      ctx.delta.first_prompt = first_line(text, kTitleChars);
      ctx.has_prompt = true;
    }
    add(ctx, r, MsgKind::User, model::clip(text, kTextChars));
  } else {
    add(ctx, r, MsgKind::Meta, model::clip(text, kToolChars), std::string(kind));
  }
}

// A step needs a usage object and a time to count. The key prefers messageId, which is not scoped
// by session or agent, then the agent-scoped uuid, then the byte offset.
void step_end(RecordCtx& ctx, const Record& r, logjson::Value event) {
  const std::optional<logjson::Value> usage = logjson::get(event, "usage");
  if (!usage || !logjson::is_object(*usage) || !r.ts) return;
  widen(ctx, r);
  std::string key;
  if (auto id = non_empty(logjson::get_str(event, "messageId"))) {
    key = "k:" + std::string(*id);
  } else if (auto uuid = non_empty(logjson::get_str(event, "uuid"))) {
    key = scoped_key(ctx, *uuid);
  } else {
    // Neither id: the record's own line, rather than one key that would
    // fold every such step of the agent into one row.
    key = "k:" + ctx.delta.key + "@" + std::to_string(r.offset);
  }
  add_usage(ctx, std::move(key), *r.ts, ctx.model.value_or(""), usage);
}

// The name is remembered under the call id in the parse state so the result, even one read by a
// later parse, can name its tool. A missing name is "tool" and missing args give "null" for
// summary and detail.
void tool_call(RecordCtx& ctx, const Record& r, logjson::Value event) {
  widen(ctx, r);
  std::string name(logjson::get_str(event, "name").value_or("tool"));
  if (auto id = logjson::get_str(event, "toolCallId")) remember_tool(ctx.state, *id, name);
  const std::optional<logjson::Value> input = logjson::get(event, "args");
  add(ctx, r, MsgKind::ToolCall, input ? input_summary(*input) : "null", std::move(name),
      input ? pretty_clip(*input, kToolChars) : "null");
}

// An object result gives its output and isError; any other result is itself the output. The name
// comes from the call remembered in the parse state, and stays unset for an unknown id.
void tool_result(RecordCtx& ctx, const Record& r, logjson::Value event) {
  widen(ctx, r);
  const std::optional<logjson::Value> result = logjson::get(event, "result");
  std::optional<logjson::Value> output = result;
  bool is_error = false;
  if (result && logjson::is_object(*result)) {
    output = logjson::get(*result, "output");
    is_error = logjson::get_bool(*result, "isError").value_or(false);
  }
  std::optional<std::string> name;
  if (auto id = logjson::get_str(event, "toolCallId")) name = take_tool_name(ctx.state, *id);
  add(ctx, r, MsgKind::ToolResult, model::clip(output ? content_text(*output) : std::string(), kToolChars),
      std::move(name), std::nullopt, is_error);
}

// Think parts become thinking and text parts assistant messages, blank ones dropped; only text
// parts count as assistant messages.
void content_part(RecordCtx& ctx, const Record& r, logjson::Value event) {
  const std::optional<logjson::Value> part = logjson::get(event, "part");
  if (!part) return;
  const std::optional<std::string_view> type = logjson::get_str(*part, "type");
  if (type == "think") {
    if (auto t = logjson::get_str(*part, "think"); t && !blank(*t)) {
      widen(ctx, r);
      add(ctx, r, MsgKind::Thinking, model::clip(*t, kThinkingChars));
    }
  } else if (type == "text") {
    if (auto t = logjson::get_str(*part, "text"); t && !blank(*t)) {
      widen(ctx, r);
      ++ctx.delta.assistant_msgs;
      add(ctx, r, MsgKind::Assistant, model::clip(*t, kTextChars));
    }
  }
}

// Event types other than these four are ignored.
void loop_event(RecordCtx& ctx, const Record& r) {
  const std::optional<logjson::Value> event = logjson::get(r.v, "event");
  if (!event) return;
  const std::optional<std::string_view> type = logjson::get_str(*event, "type");
  if (type == "step.end") {
    step_end(ctx, r, *event);
  } else if (type == "tool.call") {
    tool_call(ctx, r, *event);
  } else if (type == "tool.result") {
    tool_result(ctx, r, *event);
  } else if (type == "content.part") {
    content_part(ctx, r, *event);
  }
}

}  // namespace

// Each count is the integer member or 0; cache_write_1h and reasoning keep their default.
model::UsageRow usage_row(std::string key, std::int64_t ts, std::string model, std::optional<logjson::Value> usage) {
  auto count = [&](std::string_view name) -> std::int64_t {
    return usage ? logjson::get_i64(*usage, name).value_or(0) : 0;
  };
  model::UsageRow row;
  row.dedup_key = std::move(key);
  row.ts = ts;
  row.model = std::move(model);
  row.input = count("inputOther");
  row.output = count("output");
  row.cache_write_5m = count("inputCacheCreation");
  row.cache_read = count("inputCacheRead");
  return row;
}

// Lines that fail to parse, are not objects or have no type change nothing here.
void decode_wire_record(RecordCtx& ctx, std::string_view line, std::uint64_t offset) {
  const std::optional<logjson::Value> root = read_record(ctx.parser, line, ctx.delta);
  if (!root || !logjson::is_object(*root)) return;
  const std::optional<std::string_view> type = logjson::get_str(*root, "type");
  if (!type) return;
  const Record r{*root, log_time(logjson::get_i64(*root, "time")), static_cast<std::int64_t>(offset)};

  // A present but empty model is not replaced by the alias, and an empty result leaves the current
  // model in place.
  if (*type == "llm.request") {
    std::optional<std::string_view> model = logjson::get_str(r.v, "model");
    if (!model) model = logjson::get_str(r.v, "modelAlias");
    if (model && !model->empty()) {
      ctx.model = std::string(*model);
      ctx.delta.model = ctx.model;
    }
  } else if (*type == "profile.bind") {
    if (auto effort = non_empty(logjson::get_str(r.v, "thinkingEffort"))) ctx.effort = std::string(*effort);
  } else if (*type == "config.update") {
    // The first non-empty cwd is kept, and only when no project path is set yet.
    if (auto cwd = non_empty(logjson::get_str(r.v, "cwd")); cwd && !ctx.delta.project_path)
      ctx.delta.project_path = std::string(*cwd);
  } else if (*type == "usage.record") {
    usage_record(ctx, r);
  } else if (*type == "turn.step.interrupted") {
    // An interruption with a message becomes an error-flagged meta message named "error"; an empty
    // one is dropped.
    if (auto message = non_empty(logjson::get_str(r.v, "message"))) {
      widen(ctx, r);
      add(ctx, r, MsgKind::Meta, model::clip(*message, kToolChars), "error", std::nullopt, true);
    }
  } else if (*type == "context.append_message") {
    user_message(ctx, r);
  } else if (*type == "context.apply_compaction") {
    // A compaction is recorded even without summary or time, with the summary, when present, as
    // its detail.
    widen(ctx, r);
    std::optional<std::string> detail;
    if (auto summary = non_empty(logjson::get_str(r.v, "summary"))) detail = model::clip(*summary, kToolChars);
    add(ctx, r, MsgKind::Meta, "Conversation compacted", "compact", std::move(detail));
  } else if (*type == "context.append_loop_event") {
    loop_event(ctx, r);
  }
}

}  // namespace lumivore_core::adapters::kimi
