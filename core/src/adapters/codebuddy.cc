/*
 * Turns CodeBuddy and WorkBuddy session logs into index deltas. The two factories pick a root,
 * discover lists the logs inside its project folders, and parse derives the session key from the
 * file path. parse then feeds each line from the start offset to a RecordReader. The reader parses
 * one JSON record per line and routes it by type to handlers that append message and usage rows to
 * the shared FileDelta. The model and the first-prompt flag live in ParseState, which parse
 * serializes into the delta so that a later read can resume with them.
 */
#include "adapters/codebuddy.h"

#include <algorithm>

#include "adapters/helpers.h"
#include "adapters/line_reader.h"
#include "base/env.h"
#include "base/logjson.h"
#include "base/paths.h"
#include "model/text.h"
#include "base/utf8.h"

namespace lumivore_core::adapters::codebuddy {
namespace {

namespace fs = std::filesystem;
using model::MsgKind;

// True only when the provider data exists and holds `key` as JSON true; an absent object or a
// non-bool value reads as false.
bool is_true(std::optional<logjson::Value> v, std::string_view key) {
  return v && logjson::get_bool(*v, key).value_or(false);
}

std::string text_of(std::optional<logjson::Value> v) { return v ? content_text(*v) : std::string(); }

// Gives 0 for an absent object, an absent field or a value get_i64 does not read as an integer, so
// 1.5 or "7" count as 0.
std::int64_t tokens(std::optional<logjson::Value> v, std::string_view key) {
  return v ? logjson::get_i64(*v, key).value_or(0) : 0;
}

// The sum of `key` over the objects of the list `v[list]`, at least 0.
std::int64_t sum_items(logjson::Value v, std::string_view list, std::string_view key) {
  std::int64_t sum = 0;
  if (auto items = logjson::get_array(v, list)) {
    // Negative items lower the sum before the final clamp, so reasoning counts of 4 and -9 add to
    // -5 and the result is 0.
    for (logjson::Value item : *items) sum = saturating_add(sum, tokens(item, key));
  }
  return std::max<std::int64_t>(sum, 0);
}

// The newline goes only between pieces, so the joined text never starts with one.
void join(std::string& out, std::string_view text) {
  if (!out.empty()) out += '\n';
  out += text;
}

// Borrows the caller's FileDelta and ParseState by reference, and the text behind agent_id_ as a
// view; all three must outlive the reader.
class RecordReader {
 public:
  RecordReader(model::FileDelta& delta, ParseState& state, std::string_view agent_id)
      : delta_(delta), state_(state), agent_id_(agent_id) {}

  void read_line(std::string_view line, std::uint64_t offset);

 private:
  // The fields every handler needs: the whole JSON value, its providerData only when that is an
  // object, the time in milliseconds when one could be read, and the line's byte offset.
  struct Record {
    logjson::Value v;
    std::optional<logjson::Value> provider;
    std::optional<std::int64_t> ts;
    std::uint64_t offset;
  };

  void add(const Record& r, MsgKind kind, std::string text, std::optional<std::string> name = {},
           std::optional<std::string> detail = {}, bool is_error = false) {
    push_message(delta_, r.ts, r.offset, kind, std::move(text), std::move(name), std::move(detail), is_error);
  }

  void user(const Record& r);
  void function_call(const Record& r);
  void function_result(const Record& r);
  void usage(const Record& r);

  model::FileDelta& delta_;
  ParseState& state_;
  std::string_view agent_id_;
  logjson::LineParser parser_;
  logjson::LineParser args_parser_;
};

void RecordReader::read_line(std::string_view line, std::uint64_t offset) {
  const std::optional<logjson::Value> v = read_record(parser_, line, delta_);
  if (!v) return;
  const std::string_view type = logjson::get_str(*v, "type").value_or("");
  // These types return before the cwd check, so a summary's cwd never becomes the project path.
  if (type == "summary" || type == "file-history-snapshot" || type == "session-meta") return;
  // The first non-empty cwd wins; later records with another cwd leave it unchanged.
  if (!delta_.project_path) {
    if (auto cwd = logjson::get_str(*v, "cwd"); cwd && !cwd->empty()) delta_.project_path = std::string(*cwd);
  }
  // A title record returns before its timestamp is read, so it never widens the session's time
  // range.
  if (type == "ai-title") {
    if (auto t = logjson::get_str(*v, "aiTitle"); t && !blank(*t))
      delta_.ai_title = model::clip(utf8::trim(*t), kTitleChars);
    return;
  }

  std::optional<std::int64_t> ts;
  // An integer timestamp goes through log_time, with an RFC 3339 string as the fallback; a record
  // with neither gets no time and therefore no usage row.
  if (auto t = logjson::get(*v, "timestamp")) ts = log_time(logjson::i64(*t)).or_else([&] { return rfc3339_ms(*t); });
  const std::optional<logjson::Value> provider = logjson::get(*v, "providerData");
  // providerData that is not an object counts as missing, so the handlers can read r.provider as
  // an object without checking its kind.
  const Record r{*v, provider && logjson::is_object(*provider) ? provider : std::nullopt, ts, offset};

  widen(delta_, ts);
  if (r.provider) {
    // The last non-empty model is kept in the state, so later records and later reads of the same
    // file still carry it in their usage rows.
    if (auto m = logjson::get_str(*r.provider, "model"); m && !m->empty()) {
      state_.model = std::string(*m);
      delta_.model = state_.model;
    }
  }

  if (type == "message") {
    // Only the role "user" takes the prompt path; any other role is read as assistant text, one
    // counted message per non-blank part.
    if (logjson::get_str(*v, "role") == "user") {
      user(r);
    } else if (auto parts = logjson::get_array(*v, "content")) {
      for (logjson::Value part : *parts) {
        const std::string_view text = logjson::get_str(part, "text").value_or("");
        if (blank(text)) continue;
        ++delta_.assistant_msgs;
        add(r, MsgKind::Assistant, model::clip(text, kTextChars));
      }
    }
  } else if (type == "function_call") {
    function_call(r);
  } else if (type == "function_call_result") {
    function_result(r);
  } else if (type == "reasoning") {
    // rawContent is preferred; a blank one falls back to the content field.
    std::string text = text_of(logjson::get(*v, "rawContent"));
    if (blank(text)) text = text_of(logjson::get(*v, "content"));
    if (!blank(text)) add(r, MsgKind::Thinking, model::clip(text, kThinkingChars));
  }

  // An error in providerData becomes a meta row flagged as an error, whatever the record's type.
  if (r.provider) {
    if (auto error = logjson::get(*r.provider, "error")) {
      if (auto message = logjson::get_str(*error, "message"); message && !blank(*message))
        add(r, MsgKind::Meta, model::clip(*message, kToolChars), "error", std::nullopt, true);
    }
  }
  usage(r);
}

void RecordReader::user(const Record& r) {
  const std::optional<logjson::Value>& p = r.provider;
  // Skipped, meta and internal compaction records never count as prompts; a true result from
  // is_true also proves p holds a value for the dereference below.
  if (is_true(p, "skipRun") || is_true(p, "isMeta") || is_true(p, "isCompactInternal")) {
    const std::string text = text_of(logjson::get(r.v, "content"));
    if (blank(text)) return;
    // Either compaction marker turns the row into a fixed "Conversation compacted" note that keeps
    // the text as its detail.
    if (is_true(p, "isCompacted") || logjson::get_str(*p, "compactType")) {
      add(r, MsgKind::Meta, "Conversation compacted", "compact", model::clip(text, kToolChars));
    } else {
      add(r, MsgKind::Meta, model::clip(text, kToolChars), "context");
    }
    return;
  }
  // CodeBuddy wraps the user's words in tags among injected context; only
  // the words count as the prompt.
  std::string context;
  std::string said;
  if (auto parts = logjson::get_array(r.v, "content")) {
    for (logjson::Value part : *parts) {
      const std::optional<std::string_view> text = logjson::get_str(part, "text");
      if (!text) {
        // A part without text adds an "[image]" marker when its type names an image; other
        // textless parts are ignored.
        if (logjson::get_str(part, "type").value_or("").find("image") != std::string_view::npos) join(said, "[image]");
        continue;
      }
      const std::string_view t = *text;
      if (t.find("<automation_system_reminder>") != std::string_view::npos) delta_.source = "automation";
      if (const std::size_t open = t.find("<user_query>"); open != std::string_view::npos) {
        join(context, t);
        // The query is the text after the opening tag, up to the closing tag or to the end when
        // unclosed; "<user_query>  and this </user_query> tail" yields "and this", while the whole
        // part still goes to the context.
        std::string_view query = t.substr(open + std::string_view("<user_query>").size());
        query = utf8::trim(query.substr(0, query.find("</user_query>")));
        if (!query.empty()) join(said, query);
      } else if (utf8::trim_start(t).starts_with("<")) {
        join(context, t);
      } else if (!blank(t)) {
        join(said, t);
      }
    }
  }
  if (!context.empty()) add(r, MsgKind::Meta, model::clip(context, kToolChars), "context");
  // A record holding only context or blank words adds no user message and leaves the prompt count
  // alone.
  if (blank(said)) return;
  ++delta_.user_msgs;
  // The flag lives in the state, so first_prompt is set once per session even across reads that
  // resume partway through the file.
  if (!state_.has_prompt) {
    state_.has_prompt = true;
    delta_.first_prompt = first_line(said, kTitleChars);
  }
  add(r, MsgKind::User, model::clip(said, kTextChars));
}

void RecordReader::function_call(const Record& r) {
  std::string name(logjson::get_str(r.v, "name").value_or("tool"));
  const std::optional<logjson::Value> raw = logjson::get(r.v, "arguments");
  if (!raw) {
    add(r, MsgKind::ToolCall, "null", std::move(name), "null");
    return;
  }
  // Arguments come as JSON text; a text that is not JSON stays a string.
  logjson::Value args = *raw;
  // A string that parses as JSON is replaced by the parsed value; a non-JSON string stays a JSON
  // string, and an object given directly is used as it came.
  if (auto text = logjson::str(*raw)) {
    if (auto parsed = args_parser_.parse(*text)) args = *parsed;
  }
  add(r, MsgKind::ToolCall, input_summary(args), std::move(name), pretty_clip(args, kToolChars));
}

void RecordReader::function_result(const Record& r) {
  std::string text;
  if (auto output = logjson::get(r.v, "output")) {
    // An object output shows its string "text" field, else its compact JSON, as with {"code":1}.
    if (logjson::is_object(*output)) {
      auto t = logjson::get_str(*output, "text");
      text = t ? std::string(*t) : logjson::compact(*output);
    } else {
      text = content_text(*output);
    }
  }
  std::optional<std::string> name;
  if (auto n = logjson::get_str(r.v, "name")) name = std::string(*n);
  const std::optional<std::string_view> status = logjson::get_str(r.v, "status");
  // The result is an error only when a status is present and differs from "completed"; no status
  // means success.
  add(r, MsgKind::ToolResult, model::clip(text, kToolChars), std::move(name), std::nullopt,
      status && *status != "completed");
}

void RecordReader::usage(const Record& r) {
  if (!r.provider || !r.ts) return;
  const std::optional<logjson::Value> u = logjson::get(*r.provider, "usage");
  const std::optional<std::string_view> message_id = logjson::get_str(*r.provider, "messageId");
  if (!u || !logjson::is_object(*u) || !message_id) return;
  const std::int64_t input = std::max<std::int64_t>(tokens(u, "inputTokens"), 0);
  const std::int64_t cached = std::min(sum_items(*u, "inputTokensDetails", "cached_tokens"), input);
  const std::optional<logjson::Value> raw = logjson::get(*r.provider, "rawUsage");
  // Cached input is capped at the input, and writes take the larger raw field capped to the
  // uncached rest; with input 100, cached 30+20 and raw fields 80 and 10, the write becomes 50 and
  // the row's input 0.
  const std::int64_t write = std::clamp<std::int64_t>(
      std::max(tokens(raw, "cache_creation_input_tokens"), tokens(raw, "prompt_cache_write_tokens")), 0,
      input - cached);
  const std::int64_t output = std::max<std::int64_t>(tokens(u, "outputTokens"), 0);
  // Rows with no input and no output are dropped, even when cached tokens are reported.
  if (saturating_add(output, input) <= 0) return;
  delta_.usage.push_back(model::UsageRow{
      .dedup_key = std::string(agent_id_) + ":" + std::string(*message_id),
      .ts = *r.ts,
      .model = state_.model.value_or(""),
      .effort = "",
      .input = input - cached - write,
      .output = output,
      .cache_write_5m = write,
      .cache_write_1h = 0,
      .cache_read = cached,
      .reasoning = sum_items(*u, "outputTokensDetails", "reasoning_tokens"),
  });
}

}  // namespace

// An empty CODEBUDDY_CONFIG_DIR counts as unset and falls back to ~/.codebuddy.
CodeBuddy CodeBuddy::codebuddy() {
  std::string base = getenv_str("CODEBUDDY_CONFIG_DIR").value_or("");
  const fs::path dir = base.empty() ? paths::home() / ".codebuddy" : fs::path(std::move(base));
  return CodeBuddy(dir / "projects", model::Agent::CodeBuddy);
}

CodeBuddy CodeBuddy::workbuddy() {
  return CodeBuddy(paths::home() / ".workbuddy" / "projects", model::Agent::WorkBuddy);
}

std::vector<FileRef> CodeBuddy::discover() const {
  std::vector<FileRef> files = jsonl_files(root_, agent_);
  // Logs lying directly in the root are not inside a project folder and are left out.
  std::erase_if(files, [&](const FileRef& f) { return f.path.parent_path() == root_; });
  return files;
}

Result<model::FileDelta> CodeBuddy::parse(const FileRef& file, std::uint64_t start, ParseState state,
                                          const LineSource& lines) const {
  const std::string_view id = agent_.id();
  const std::string stem = utf8::lossy(file.path.stem().native());
  std::vector<std::string> parts;
  for (const fs::path& part : file.path) parts.push_back(utf8::lossy(part.native()));
  // The search runs from the end, so the last "subagents" component decides; a path that starts
  // with "subagents" is no sub-agent because no session folder comes before it.
  const auto last = std::find(parts.rbegin(), parts.rend(), "subagents");
  const bool subagent = last != parts.rend() && last.base() - 1 != parts.begin();

  std::optional<std::string> parent_key;
  if (subagent) {
    // last + 1 on the reverse iterator is the component before "subagents";
    // p/s1/subagents/x/deep.jsonl yields parent "codebuddy:s1" and key "codebuddy:s1/deep".
    parent_key = std::string(id) + ":" + *(last + 1);
    state.key = *parent_key + "/" + stem;
  } else {
    state.key = std::string(id) + ":" + stem;
  }
  model::FileDelta delta = model::FileDelta::make(file, start, state.key);
  delta.native_id = stem;
  delta.kind = subagent ? model::SessionKind::Subagent : model::SessionKind::Main;
  if (subagent) {
    delta.parent_key = std::move(parent_key);
    delta.source = "subagent";
  }

  RecordReader reader(delta, state, id);
  auto read = lines.lines(file.path, start,
                          [&](std::string_view line, std::uint64_t offset) { reader.read_line(line, offset); });
  if (!read) return fail(std::move(read).error());
  delta.offset = read->end;
  delta.skipped_lines = read->skipped;
  // The state is saved after all lines, so the next read starts with the model and prompt flag
  // this read left.
  delta.state = state.to_json();
  return delta;
}

}  // namespace lumivore_core::adapters::codebuddy
