/*
 * Splits a session's messages into turns, one per user message, and measures each turn from the
 * messages between its prompt and the next. turns() finds the prompt positions and hands each body
 * to measure_messages for the reply, tool, compaction and interruption signals. For a timed
 * prompt, it then derives a time window and hands it to measure_calls to sum the model and
 * sub-agent calls inside it. changed_files() tries patch headers first, then JSON keys, then raw
 * markers for inputs that do not parse. load() gathers everything from the index before calling
 * turns().
 */
#include "analysis/turns.h"

#include <algorithm>
#include <array>
#include <limits>

#include "base/json.h"
#include "model/text.h"
#include "base/utf8.h"

namespace lumivore_core::turns {
namespace {

using model::MsgKind;

// The reply preview is clipped to this many characters by model::clip.
constexpr std::size_t kPreviewChars = 200;

// Compared with the lower-cased tool name, so every entry must be lower case.
constexpr std::array<std::string_view, 12> kFileTools = {
    "edit",        "write",       "patch",       "replace",     "multiedit",    "edit_file",
    "write_file",  "apply_patch", "str_replace", "create_file", "notebookedit", "str_replace_based_edit_tool",
};

// Headers of the patch format that apply_patch-style tools take.
constexpr std::array<std::string_view, 3> kPatchHeaders = {
    "*** Update File: ",
    "*** Delete File: ",
    "*** Add File: ",
};

// Tried in this order, so the first key that holds a string wins whatever the object's own key
// order.
constexpr std::array<std::string_view, 5> kPathKeys = {"file_path", "filePath", "path", "notebook_path",
                                                       "target_file"};

// Looked for in inputs that are not valid JSON (a tool input cut short).
constexpr std::array<std::string_view, 5> kPathMarkers = {
    R"("file_path": ")", R"("filePath": ")", R"("path": ")", R"("file_path":")", R"("path":")",
};

// Matched only at the start of a Meta message's text, after leading white space.
constexpr std::array<std::string_view, 3> kInterruptMarks = {"[Request interrupted", "<turn_aborted>",
                                                             "Step interrupted"};

// A call without a name is never a file tool. ascii_lower folds only ASCII letters.
bool is_file_tool(const std::optional<std::string>& name) {
  if (!name) return false;
  const std::string lower = utf8::ascii_lower(*name);
  return std::ranges::find(kFileTools, lower) != kFileTools.end();
}

// Reads the input line by line. Each trimmed line that starts with a header adds the rest of the
// line, trimmed, as a path, in order and with duplicates kept. For example, "  *** Update File:
// x.rs  " gives "x.rs".
std::vector<std::string> patch_paths(std::string_view input) {
  std::vector<std::string> paths;
  while (!input.empty()) {
    const std::size_t nl = input.find('\n');
    const std::string_view line = utf8::trim(input.substr(0, nl));
    // The last line has no newline, so nl is npos and the rest of the input is consumed, which
    // ends the loop.
    input.remove_prefix(nl == std::string_view::npos ? input.size() : nl + 1);
    for (std::string_view header : kPatchHeaders) {
      if (line.starts_with(header)) {
        paths.emplace_back(utf8::trim(line.substr(header.size())));
        break;
      }
    }
  }
  return paths;
}

// A key holding a non-string is passed over and the next key is tried. An empty string is still
// returned as a path.
std::optional<std::string> json_path(const json::Json& input) {
  if (!input.is_object()) return std::nullopt;
  for (std::string_view key : kPathKeys) {
    const auto it = input.find(key);
    if (it != input.end() && it->is_string()) return it->get<std::string>();
  }
  return std::nullopt;
}

// For input cut short. Takes the text after the first occurrence of a marker up to the next quote
// or the end of the input. An empty value moves on to the next marker, so {"path": "", "path":"q
// gives q through the last marker.
std::optional<std::string> marker_path(std::string_view input) {
  for (std::string_view marker : kPathMarkers) {
    const std::size_t at = input.find(marker);
    if (at == std::string_view::npos) continue;
    std::string_view rest = input.substr(at + marker.size());
    rest = rest.substr(0, rest.find('"'));
    if (!rest.empty()) return std::string(rest);
  }
  return std::nullopt;
}

// Counts occurrences that do not overlap, so adjacent ones such as "[image][image]" count twice.
std::size_t count_images(std::string_view prompt) {
  constexpr std::string_view kImage = "[image]";
  std::size_t n = 0;
  for (std::size_t at = prompt.find(kImage); at != std::string_view::npos; at = prompt.find(kImage, at)) {
    ++n;
    at += kImage.size();
  }
  return n;
}

bool marks_interruption(std::string_view text) {
  const std::string_view rest = utf8::trim_start(text);
  return std::ranges::any_of(kInterruptMarks, [&](std::string_view mark) { return rest.starts_with(mark); });
}

// Adds each path of the call once, keeping the order in which paths were first seen.
void add_files(Signals& s, const model::Message& call) {
  for (std::string& path : changed_files(call)) {
    if (std::ranges::find(s.files_changed, path) == s.files_changed.end()) s.files_changed.push_back(std::move(path));
  }
}

// The measurements that come from the turn's own messages.
void measure_messages(std::span<const model::Message> body, Signals& s) {
  for (const model::Message& m : body) {
    switch (m.kind) {
      case MsgKind::Assistant:
        // Overwritten by every reply, so the last assistant message wins, even an empty one.
        s.reply_preview = model::clip(utf8::trim(m.text), kPreviewChars);
        break;
      case MsgKind::ToolCall:
        ++s.tool_calls;
        add_files(s, m);
        break;
      case MsgKind::ToolResult:
        if (m.is_error) ++s.tool_errors;
        break;
      case MsgKind::Meta:
        // A compaction's own text is never checked for interruption marks.
        if (m.name && *m.name == "compact") {
          ++s.compactions;
        } else if (marks_interruption(m.text)) {
          s.interrupted = true;
        }
        break;
      case MsgKind::User:
      case MsgKind::Thinking:
        break;
    }
  }
}

// The context a call saw: fresh input plus cache writes and cache reads.
std::int64_t context_of(const index::UsageCall& c) { return c.input + c.cache_writes + c.cache_reads; }

// The model calls in [from, to).
void measure_calls(std::span<const index::UsageCall> calls, std::span<const index::UsageCall> subagent_calls,
                   std::int64_t from, std::int64_t to, Signals& s) {
  // Scans every call instead of stopping at to. context_after ends as the last in-window call in
  // list order.
  for (const index::UsageCall& c : calls) {
    if (c.ts < from || c.ts >= to) continue;
    ++s.model_calls;
    s.context_after = context_of(c);
    s.tokens += s.context_after + c.output;
    s.cost += c.cost;
  }
  for (const index::UsageCall& c : subagent_calls) {
    // Sub-agent calls add tokens only. They count as no model call and add no cost or context.
    if (c.ts >= from && c.ts < to) s.subagent_tokens += context_of(c) + c.output;
  }
}

std::optional<std::int64_t> last_time(std::span<const model::Message> messages) {
  for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
    if (it->ts) return it->ts;
  }
  return std::nullopt;
}

std::optional<std::int64_t> first_time(std::span<const model::Message> messages) {
  for (const model::Message& m : messages) {
    if (m.ts) return m.ts;
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::string> changed_files(const model::Message& tool_call) {
  if (!is_file_tool(tool_call.name)) return {};
  // The detail, when present, is used as the tool input instead of the text.
  const std::string_view input = tool_call.detail ? std::string_view(*tool_call.detail) : tool_call.text;
  std::vector<std::string> paths = patch_paths(input);
  // Patch headers take precedence; when any are found, no JSON is parsed.
  if (!paths.empty()) return paths;
  const Result<json::Json> parsed = json::parse(input);
  // Only a parse failure sends the input to the marker search. Valid JSON without a path key gives
  // no path.
  std::optional<std::string> path = parsed ? json_path(*parsed) : marker_path(input);
  if (path) paths.push_back(std::move(*path));
  return paths;
}

std::vector<Turn> turns(std::span<const model::Message> messages, std::span<const index::UsageCall> calls,
                        std::span<const index::UsageCall> subagent_calls) {
  // Positions of the user messages. Messages before the first one are never measured.
  std::vector<std::size_t> prompts;
  for (std::size_t i = 0; i < messages.size(); ++i) {
    if (messages[i].kind == MsgKind::User) prompts.push_back(i);
  }
  std::vector<Turn> out;
  out.reserve(prompts.size());
  for (std::size_t t = 0; t < prompts.size(); ++t) {
    const model::Message& prompt = messages[prompts[t]];
    const bool last = t + 1 == prompts.size();
    const std::size_t end = last ? messages.size() : prompts[t + 1];
    // The body leaves out the prompt itself and stops before the next prompt or at the end of the
    // messages.
    const std::span<const model::Message> body = messages.subspan(prompts[t] + 1, end - prompts[t] - 1);

    Turn turn;
    turn.n = t + 1;
    turn.seq = prompt.seq;
    turn.ts = prompt.ts;
    turn.prompt = prompt.text;
    turn.prompt_chars = utf8::count(prompt.text);
    turn.images = count_images(prompt.text);
    measure_messages(body, turn.signals);

    // An untimed prompt gets no duration and no calls.
    if (prompt.ts) {
      const std::int64_t start = *prompt.ts;
      const std::optional<std::int64_t> next = last ? std::nullopt : messages[end].ts;
      // The end is the next prompt's time when it has one, else the body's last timed message. A
      // negative span, such as a next prompt stamped earlier, clamps to 0.
      const std::optional<std::int64_t> until = next ? next : last_time(body);
      if (until) turn.signals.duration_ms = std::max<std::int64_t>(0, *until - start);
      // Without a time on the next prompt the window still ends where the
      // later messages' times begin: left open, it would take every later
      // turn's calls, which those turns count again.
      std::optional<std::int64_t> window_end = next;
      // Scans everything after the untimed next prompt, so the first later time closes this
      // window. If no later message has a time, the window stays open.
      if (!last && !next) window_end = first_time(messages.subspan(end + 1));
      // An open end is the int64 maximum. The bound is exclusive, so a call at max()-1 still
      // counts.
      measure_calls(calls, subagent_calls, start, window_end.value_or(std::numeric_limits<std::int64_t>::max()),
                    turn.signals);
    }
    out.push_back(std::move(turn));
  }
  return out;
}

Result<std::vector<Turn>> load(index::Reader& db, std::string_view session_key) {
  // Each LV_TRY returns the first failing query's error unchanged, and nothing partial is
  // returned.
  LV_TRY(const std::vector<model::Message> messages, db.messages(session_key));
  LV_TRY(const std::vector<index::UsageCall> calls, db.session_calls(session_key));
  LV_TRY(const std::vector<model::SessionInfo> children, db.children(session_key));
  std::vector<index::UsageCall> subagent_calls;
  // Only direct children are read. Their calls are appended child after child, and the sub-agent
  // sum does not depend on that order.
  for (const model::SessionInfo& child : children) {
    LV_TRY(std::vector<index::UsageCall> child_calls, db.session_calls(child.key));
    subagent_calls.insert(subagent_calls.end(), std::make_move_iterator(child_calls.begin()),
                          std::make_move_iterator(child_calls.end()));
  }
  return turns(messages, calls, subagent_calls);
}

}  // namespace lumivore_core::turns
