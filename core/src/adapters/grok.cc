/*
 * Turns one Grok session's updates.jsonl event log into a FileDelta of messages, usage rows and
 * session fields. Grok::parse reads summary.json beside the log for title, branch, effort, model,
 * kind and cwd, and looks for a parent when the summary calls the session a sub-agent. It then
 * feeds each log line to an EventReader. EventReader joins consecutive streamed chunks of one kind
 * into a pending message and flushes it when another kind or a non-chunk event arrives; tool calls
 * and results pair up through names remembered in the shared ParseState. When a read ends with a
 * message still pending, the state is marked so the next incremental read starts over from offset
 * 0.
 */
#include "adapters/grok.h"


#include "adapters/helpers.h"
#include "adapters/level_walk.h"
#include "adapters/line_reader.h"
#include "adapters/record_helpers.h"
#include "base/file.h"
#include "base/logjson.h"
#include "base/paths.h"
#include "model/text.h"
#include "base/utf8.h"

namespace lumivore_core::adapters::grok {
namespace {

namespace fs = std::filesystem;
using model::MsgKind;

// Grok's own members of "_meta" are named after its maker's domain.
constexpr std::string_view kToolMeta = "x.ai/tool";

// Absent and empty strings both become nullopt, so an empty summary or log field never overrides a
// fallback.
std::optional<std::string> non_empty(std::optional<std::string_view> s) {
  if (!s || s->empty()) return std::nullopt;
  return std::string(*s);
}

// Value of one hex digit in either case, or -1 for any other char, which lets percent_decode leave
// a malformed escape as it is.
int hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes %XX escapes in a project directory name; a '%' not followed by two hex digits is copied
// as is. For example "%2Ftmp%2Fproj%2F" becomes "/tmp/proj/", whose trailing slash parse then
// strips.
std::string percent_decode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
      out += static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// The parent named by a sub-agent's meta.json below one of `dir`'s
// entries.
std::optional<std::string> search_dir(const fs::path& dir, const std::string& session_id) {
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return std::nullopt;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    // An error while iterating ends the search with no result rather than skipping the entry.
    if (ec) return std::nullopt;
    // Each entry of dir is taken as a possible parent session directory; the first one holding
    // subagents/<session_id>/meta.json decides the result, and the loop stops there.
    const fs::path meta = it->path() / "subagents" / session_id / "meta.json";
    std::error_code fec;
    if (!fs::is_regular_file(meta, fec)) continue;
    logjson::LineParser parser;
    // An unreadable or unparsable meta.json reads as empty text, so v is nullopt and the fallback
    // below applies.
    const std::string text = file::read_text(meta).value_or("");
    const std::optional<logjson::Value> v = parser.parse(text);
    if (v) {
      if (auto parent = logjson::get_str(*v, "parent_session_id")) return std::string(*parent);
    }
    // Without a parent_session_id string, the directory that holds the subagents folder is taken
    // as the parent.
    return utf8::lossy(it->path().filename().native());
  }
  return std::nullopt;
}

// Searches the sub-agent's own project directory first, then every other directory under root,
// stopping at the first hit. A result equal to session_id itself is dropped, so a meta.json naming
// the session as its own parent leaves it a main session.
std::optional<std::string> find_parent(const fs::path& root, const fs::path& project, const std::string& session_id) {
  std::optional<std::string> found = search_dir(project, session_id);
  if (!found) {
    std::error_code ec;
    fs::directory_iterator it(root, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
      std::error_code dec;
      // Non-directories, entries whose type can't be read, and the project already searched are
      // skipped.
      if (!it->is_directory(dec) || dec || it->path() == project) continue;
      if ((found = search_dir(it->path(), session_id))) break;
    }
  }
  if (found && *found == session_id) return std::nullopt;
  return found;
}

// A missing or non-integer count reads as 0.
std::int64_t count(logjson::Value v, std::string_view key) { return logjson::get_i64(v, key).value_or(0); }

// The text of a chunk's content object.
std::string chunk_text(std::optional<logjson::Value> content) {
  if (!content) return {};
  const std::optional<std::string_view> type = logjson::get_str(*content, "type");
  if (type == "text") return std::string(logjson::get_str(*content, "text").value_or(""));
  // Any content type containing "image" shows as a placeholder instead of its data; other types go
  // to the shared content_text helper.
  if (type && type->find("image") != std::string_view::npos) return "[image]";
  return content_text(*content);
}

// Turns log lines into messages on one FileDelta, with a ParseState shared across reads. Streamed
// chunks gather in pending_ until flush pushes them, so the caller must call flush after the last
// line or the final message is lost.
class EventReader {
 public:
  EventReader(model::FileDelta& delta, ParseState& state, std::string session_id, bool is_main)
      : d_(delta), st_(state), session_id_(std::move(session_id)), is_main_(is_main) {}

  // Lines that fail to parse are dropped by read_record without a flush, so a bad line between two
  // chunks of one message doesn't split it.
  void read_line(std::string_view line, std::uint64_t offset);
  // Ends the streamed message being read. `open`: the read ends with it, so
  // later lines may extend it and it is not the first prompt yet.
  void flush(bool open = false);
  // A streamed message is still open: later chunks may extend it.
  bool pending() const { return pending_.has_value(); }

 private:
  // A streamed message being built: ts and offset come from its first chunk, text from all of
  // them.
  struct Pending {
    std::optional<std::int64_t> ts;
    std::string text;
    std::int64_t offset = 0;
    MsgKind kind = MsgKind::User;
  };

  // Widens the delta's time span with t; only user and assistant chunks, tool calls and finished
  // tool results call it.
  void span(std::optional<std::int64_t> t) { widen(d_, t); }
  void chunk(MsgKind kind, std::optional<std::int64_t> t, std::string text, std::uint64_t offset);
  void push(std::optional<std::int64_t> t, MsgKind kind, std::optional<std::string> name, std::string text,
            std::optional<std::string> detail, bool is_error, std::uint64_t offset) {
    push_message(d_, t, kind, std::move(name), std::move(text), std::move(detail), is_error,
                 static_cast<std::int64_t>(offset));
  }
  std::optional<std::string> tool_name(logjson::Value u, bool call) const;
  std::string result_text(logjson::Value u) const;
  void turn_end(logjson::Value u, std::optional<std::int64_t> t, std::uint64_t offset);

  // Both references are borrowed, so the delta and state must outlive the reader.
  model::FileDelta& d_;
  ParseState& st_;
  const std::string session_id_;
  // Only main sessions record usage; see turn_end.
  const bool is_main_;
  logjson::LineParser parser_;
  std::optional<Pending> pending_;
};

void EventReader::read_line(std::string_view line, std::uint64_t offset) {
  const std::optional<logjson::Value> root = read_record(parser_, line, d_);
  if (!root) return;
  std::optional<std::int64_t> t;
  // The ms time in params._meta wins; when it is missing or log_time rejects it, the line's
  // timestamp in seconds is used, e.g. an out-of-range ms time with timestamp 7 gives 7000.
  if (auto ms = at(*root, {"params", "_meta", "agentTimestampMs"})) t = log_time(logjson::i64(*ms));
  if (!t) {
    t = log_time_of_seconds(logjson::get_i64(*root, "timestamp"));
  }
  const std::optional<logjson::Value> u = at(*root, {"params", "update"});
  const std::optional<std::string_view> kind = str_at(u, {"sessionUpdate"});
  // A line with no sessionUpdate still ends any streamed message.
  if (!kind) {
    flush();
    return;
  }
  if (*kind == "user_message_chunk") {
    span(t);
    // The model named by a user chunk is kept in the state, so later reads and usage rows without
    // a per-model breakdown use it.
    if (auto model = non_empty(str_at(u, {"_meta", "modelId"}))) {
      st_.model = *model;
      d_.model = std::move(model);
    }
    std::string text = chunk_text(logjson::get(*u, "content"));
    const bool hidden = [&] {
      auto h = at(u, {"_meta"});
      return h && logjson::get_bool(*h, "hideFromScrollback").value_or(false);
    }();
    // Hidden chunks and ones opening with a system reminder after leading whitespace become Meta,
    // while the text keeps its whitespace. Since chunk joins only same-kind chunks, such a chunk
    // also ends a pending user message.
    const bool meta = hidden || utf8::trim_start(text).starts_with("<system-reminder>");
    chunk(meta ? MsgKind::Meta : MsgKind::User, t, std::move(text), offset);
  } else if (*kind == "agent_message_chunk") {
    span(t);
    chunk(MsgKind::Assistant, t, chunk_text(logjson::get(*u, "content")), offset);
  } else if (*kind == "agent_thought_chunk") {
    // Thinking chunks don't widen the session's time span.
    chunk(MsgKind::Thinking, t, chunk_text(logjson::get(*u, "content")), offset);
  } else if (*kind == "tool_call") {
    // A tool call ends any streamed message first, so rows stay in log order.
    flush();
    span(t);
    std::string name = tool_name(*u, true).value_or("tool");
    // The name is remembered by toolCallId so the matching result, whose update may carry no name,
    // can take it back.
    if (auto id = logjson::get_str(*u, "toolCallId")) remember_tool(st_, *id, name);
    const std::optional<logjson::Value> input = logjson::get(*u, "rawInput");
    std::optional<std::string> detail;
    if (input && !logjson::is_null(*input)) detail = pretty_clip(*input, kToolChars);
    // No rawInput gives the text "null"; a JSON null rawInput gets a summary but no detail.
    push(t, MsgKind::ToolCall, std::move(name), input ? input_summary(*input) : "null", std::move(detail), false,
         offset);
  } else if (*kind == "tool_call_update") {
    const std::optional<std::string_view> status = logjson::get_str(*u, "status");
    // Non-final updates such as in_progress return before flush, so they neither add a row nor
    // split a streamed message: chunks "a", "b", an in_progress update, then "c" yield one "abc".
    if (status != "completed" && status != "failed") return;
    flush();
    span(t);
    std::optional<std::string> name;
    // take_tool_name consumes the name remembered for this id; only when none was stored does the
    // update's own meta name apply, never its title.
    if (auto id = logjson::get_str(*u, "toolCallId")) name = take_tool_name(st_, *id);
    if (!name) name = tool_name(*u, false);
    push(t, MsgKind::ToolResult, std::move(name), model::clip(result_text(*u), kToolChars), std::nullopt,
         status == "failed", offset);
  } else if (*kind == "turn_completed") {
    flush();
    turn_end(*u, t, offset);
  } else if (*kind == "auto_compact_completed") {
    flush();
    push(t, MsgKind::Meta, "compact", "Conversation compacted", std::nullopt, false, offset);
  } else {
    flush();
  }
}

// Same-kind chunks append and keep the first chunk's time and offset; a different kind flushes and
// starts a new message.
void EventReader::chunk(MsgKind kind, std::optional<std::int64_t> t, std::string text, std::uint64_t offset) {
  if (pending_ && pending_->kind == kind) {
    pending_->text += text;
    return;
  }
  flush();
  pending_ = Pending{t, std::move(text), static_cast<std::int64_t>(offset), kind};
}

// open is true only for the flush after the last line: the message is still pushed, but it may go
// on in lines not yet written, so it isn't taken as the first prompt.
void EventReader::flush(bool open) {
  if (!pending_) return;
  Pending p = std::move(*pending_);
  pending_.reset();
  // Whitespace-only messages add no row and aren't counted.
  if (utf8::trim(p.text).empty()) return;
  // Meta messages keep the tool-size limit; user, assistant and thinking text get their own
  // limits.
  std::size_t limit = kToolChars;
  if (p.kind == MsgKind::User) {
    limit = kTextChars;
    ++d_.user_msgs;
    // Only the first closed user message sets the prompt; has_prompt lives in the state so later
    // reads don't replace it.
    if (!st_.has_prompt && !open) {
      st_.has_prompt = true;
      d_.first_prompt = first_line(p.text, kTitleChars);
    }
  } else if (p.kind == MsgKind::Assistant) {
    limit = kTextChars;
    ++d_.assistant_msgs;
  } else if (p.kind == MsgKind::Thinking) {
    limit = kThinkingChars;
  }
  push_message(d_, p.ts, p.kind, std::nullopt, model::clip(p.text, limit), std::nullopt, false, p.offset);
}

// The tool's name under the kToolMeta member of _meta, else, for a call only, its title; empty
// names count as absent.
std::optional<std::string> EventReader::tool_name(logjson::Value u, bool call) const {
  std::optional<std::string_view> name = str_at(u, {"_meta", kToolMeta, "name"});
  if (!name && call) name = logjson::get_str(u, "title");
  return non_empty(name);
}

// Builds result text from the content array first, then from rawOutput, taking the first source
// that yields something.
std::string EventReader::result_text(logjson::Value u) const {
  std::string text;
  if (auto items = logjson::get_array(u, "content")) {
    for (logjson::Value item : *items) {
      const std::optional<std::string_view> type = logjson::get_str(item, "type");
      std::string piece;
      // A diff item becomes "Edited <path>"; content items go through chunk_text; other types and
      // empty pieces are skipped. Pieces are joined by newlines, e.g. "Edited a.rs\nok".
      if (type == "diff") {
        piece = "Edited " + std::string(logjson::get_str(item, "path").value_or(""));
      } else if (type == "content") {
        piece = chunk_text(logjson::get(item, "content"));
      }
      if (piece.empty()) continue;
      if (!text.empty()) text += '\n';
      text += piece;
    }
  }
  if (!utf8::trim(text).empty()) return text;
  const std::optional<logjson::Value> raw = logjson::get(u, "rawOutput");
  if (raw) {
    // These keys are tried in order; the first non-empty string wins.
    for (std::string_view key : {"output", "stdout", "content", "text", "message", "error"}) {
      if (auto s = logjson::get_str(*raw, key); s && !s->empty()) return std::string(*s);
    }
  }
  // Missing or null rawOutput gives empty text.
  if (!raw || logjson::is_null(*raw)) return {};
  logjson::Object object;
  if (raw->get_object().get(object) == simdjson::SUCCESS) {
    // Otherwise the first member other than "type" that is a non-empty string, or holds one under
    // "content", is used: {"type":"x","code":{"content":"denied"}} gives "denied". Failing that,
    // rawOutput is shown as compact JSON.
    for (auto member : object) {
      if (member.key == "type") continue;
      if (auto s = logjson::str(member.value); s && !s->empty()) return std::string(*s);
      if (auto s = logjson::get_str(member.value, "content"); s && !s->empty()) return std::string(*s);
    }
  }
  return logjson::compact(*raw);
}

void EventReader::turn_end(logjson::Value u, std::optional<std::int64_t> t, std::uint64_t offset) {
  if (logjson::get_str(u, "stop_reason") == "cancelled")
    push(t, MsgKind::Meta, "interrupt", "Turn cancelled", std::nullopt, false, offset);
  // Usage is recorded only for main sessions and lines with a time, as each row needs a ts; a
  // sub-agent's turns add none.
  if (!is_main_ || !t) return;
  const std::optional<logjson::Value> usage = logjson::get(u, "usage");
  if (!usage || !logjson::is_object(*usage)) return;
  // Without prompt_id the line's byte offset names the call, so rereading the same log gives the
  // same dedup keys.
  std::string call = non_empty(logjson::get_str(u, "prompt_id")).value_or(std::to_string(offset));
  auto add = [&](std::string_view model, logjson::Value counts) {
    // Input has cached reads taken off through uncached; 100 input with 150 cached reads gives 0
    // in the tests.
    const std::int64_t cached = count(counts, "cachedReadTokens");
    d_.usage.push_back(model::UsageRow{.dedup_key = "grok:" + session_id_ + ":" + call + ":" + std::string(model),
                                       .ts = *t,
                                       .model = std::string(model),
                                       .effort = st_.effort.value_or(""),
                                       .input = uncached(count(counts, "inputTokens"), cached),
                                       .output = count(counts, "outputTokens"),
                                       .cache_write_5m = count(counts, "cacheCreationTokens"),
                                       .cache_write_1h = 0,
                                       .cache_read = cached,
                                       .reasoning = count(counts, "reasoningTokens")});
  };
  // A non-empty modelUsage object gives one row per model; otherwise usage itself is read as one
  // model's counts, under the model last named by the log, or "" when none was.
  if (auto per_model = logjson::get_object(*usage, "modelUsage"); per_model && per_model->size() > 0) {
    for (auto member : *per_model) add(member.key, member.value);
  } else {
    add(st_.model.value_or(""), *usage);
  }
}

}  // namespace

// Sessions live under the home directory's .grok/sessions.
Grok::Grok() : root_(paths::home() / ".grok" / "sessions") {}

std::vector<FileRef> Grok::discover() const {
  std::vector<FileRef> out;
  // Only updates.jsonl files exactly three levels below the root,
  // <project>/<session>/updates.jsonl, are sessions.
  for (fs::path& path : files_at_level(root_, 3)) {
    if (path.filename() != "updates.jsonl") continue;
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path, ec);
    // A file whose size can't be read is skipped; an unreadable mtime becomes 0.
    if (ec) continue;
    const fs::file_time_type mtime = fs::last_write_time(path, ec);
    out.push_back(FileRef{std::move(path), size, ec ? 0 : file_mtime_ms(mtime), model::Agent::Grok});
  }
  return out;
}

// Summary fields are read again on every call, so a summary rewritten since the last read replaces
// them; events are read from start onwards on top of state.
Result<model::FileDelta> Grok::parse(const FileRef& file, std::uint64_t start, ParseState state,
                                     const LineSource& lines) const {
  // The message the last read ended in may go on in the new lines: its
  // row is already written, so the log is read again whole.
  if (start != 0 && state.reread) return parse(file, 0, ParseState(), lines);
  // The session id is the log's directory name; the key "grok:" + id also prefixes usage dedup
  // keys and parent keys.
  const fs::path session_dir = file.path.parent_path();
  const std::string session_id = utf8::lossy(session_dir.filename().native());
  const std::string key = "grok:" + session_id;
  model::FileDelta d = model::FileDelta::make(file, start, key);
  d.native_id = session_id;

  const std::string summary_text = file::read_text(session_dir / "summary.json").value_or("");
  logjson::LineParser summary_parser;
  const std::optional<logjson::Value> summary = summary_parser.parse(summary_text);
  // A missing or unparsable summary.json makes every field absent.
  auto field = [&](std::string_view k) { return summary ? logjson::get_str(*summary, k) : std::nullopt; };

  if (auto effort = non_empty(field("reasoning_effort"))) state.effort = std::move(effort);
  const std::optional<std::string_view> session_kind = field("session_kind");
  const fs::path project = session_dir.parent_path();
  std::optional<std::string> parent;
  // The parent search runs only for sessions the summary calls sub-agents.
  if (session_kind == "subagent") parent = find_parent(root_, project, session_id);

  std::string cwd;
  // cwd prefers the summary's info.cwd, else the decoded project directory name.
  if (auto c = non_empty(str_at(summary, {"info", "cwd"}))) {
    cwd = std::move(*c);
  } else if (!project.filename().empty()) {
    cwd = utf8::lossy(percent_decode(project.filename().native()));
  }
  while (!cwd.empty() && cwd.back() == '/') cwd.pop_back();
  // Trailing slashes were stripped, so a cwd of "/" is empty here and sets no project path.
  if (!cwd.empty()) d.project_path = std::move(cwd);

  // The first non-blank of the two is trimmed and clipped; a blank generated_title falls through
  // to session_summary.
  for (std::string_view k : {"generated_title", "session_summary"}) {
    if (auto title = field(k); title && !utf8::trim(*title).empty()) {
      d.ai_title = model::clip(utf8::trim(*title), kTitleChars);
      break;
    }
  }
  // A detached "HEAD" is not taken as a branch name.
  if (auto branch = non_empty(field("head_branch")); branch && *branch != "HEAD") d.git_branch = std::move(branch);
  // A model the log named in an earlier read outranks the summary's, as it
  // does in a read of the whole log.
  d.model = state.model ? state.model : non_empty(field("current_model_id"));
  // A sub-agent's source is its agent_name, with "subagent" only when the field is missing; an
  // empty agent_name stays empty.
  if (session_kind && !session_kind->empty()) {
    if (*session_kind == "subagent") {
      d.source = std::string(field("agent_name").value_or("subagent"));
    } else {
      d.source = std::string(*session_kind);
    }
  }
  // created_at is taken only on a read from the start; later reads leave the times to the events.
  if (start == 0) {
    if (auto created = summary ? logjson::get(*summary, "created_at") : std::nullopt) {
      if (auto ms = rfc3339_ms(*created)) {
        d.created_at = ms;
        d.updated_at = ms;
      }
    }
  }
  // A sub-agent whose parent isn't found is treated as main, and so records usage.
  if (parent) {
    d.parent_key = "grok:" + *parent;
    d.kind = model::SessionKind::Subagent;
  } else {
    d.kind = model::SessionKind::Main;
  }

  EventReader reader(d, state, session_id, !parent);
  auto read = lines.lines(file.path, start,
                          [&](std::string_view line, std::uint64_t offset) { reader.read_line(line, offset); });
  if (!read) return fail(std::move(read).error());
  // reread is taken before the final flush, which empties pending_.
  state.reread = reader.pending();
  // Pushes the trailing message while still withholding it from first_prompt.
  reader.flush(true);
  // The next read resumes where the line source stopped; in the tests a last line without a
  // newline is not passed on, and the offset ends before it.
  d.offset = read->end;
  d.skipped_lines = read->skipped;
  state.key = key;
  // The key and the updated state are stored in the delta for the next read.
  d.state = state.to_json();
  return d;
}

}  // namespace lumivore_core::adapters::grok
