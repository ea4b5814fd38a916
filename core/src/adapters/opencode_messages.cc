/*
 * Turns OpenCode message records into the delta's messages and usage rows. In the new layout each
 * session_message row holds one JSON record and read_session_message dispatches it by the row's
 * type; in the old layout each message row has its parts in a separate table, which
 * read_old_layout joins per message. Both paths share add_part and the push helpers, which drop
 * blank text and clip what they keep. A Collector carries the delta together with whether a first
 * prompt is set and the last model seen. The column helpers check SQLite storage types strictly
 * and fail with a message naming the column and both types.
 */
#include "adapters/opencode_messages.h"

#include <sqlite3.h>

#include <vector>

#include "adapters/helpers.h"
#include "adapters/record_helpers.h"
#include "model/text.h"
#include "base/utf8.h"

namespace lumivore_core::adapters::opencode {
namespace {

using model::MsgKind;


// Text made only of whitespace counts as blank.
bool blank(std::string_view text) { return utf8::trim(text).empty(); }

// A missing or non-string member reads as "".
std::string_view str_or_empty(logjson::Value v, std::string_view key) { return logjson::get_str(v, key).value_or(""); }

// A time member in ms; none past the latest time a log may name.
std::optional<std::int64_t> time_at(logjson::Value v, std::string_view a, std::string_view b) {
  auto m = at(v, {a, b});
  return m ? log_time(logjson::i64(*m)) : std::nullopt;
}

void push_meta(model::FileDelta& d, std::optional<std::int64_t> ts, std::string name, std::string_view text,
               std::int64_t offset) {
  // Blank text adds nothing; the rest is clipped to the tool length.
  if (blank(text)) return;
  push_message(d, ts, MsgKind::Meta, std::move(name), model::clip(text, kToolChars), std::nullopt, false, offset);
}

void push_assistant(model::FileDelta& d, std::optional<std::int64_t> ts, std::string_view text, std::int64_t offset) {
  if (blank(text)) return;
  // Only non-blank text counts as an assistant message.
  ++d.assistant_msgs;
  push_message(d, ts, MsgKind::Assistant, std::nullopt, model::clip(text, kTextChars), std::nullopt, false, offset);
}

void append_line(std::string& out, std::string_view text) {
  if (!out.empty()) out += '\n';
  out += text;
}

// The record's own creation time, else the row's.
std::optional<std::int64_t> record_time(logjson::Value data, std::optional<std::int64_t> row_time) {
  // data.time.created wins over the row's time_created; both pass through log_time.
  if (auto t = time_at(data, "time", "created")) return t;
  return log_time(row_time);
}

void tool_part(model::FileDelta& d, std::optional<std::int64_t> ts, logjson::Value part, std::int64_t offset) {
  // The name is the "tool" member, else "name", else the literal "tool".
  std::string name(logjson::get_str(part, "tool").value_or(logjson::get_str(part, "name").value_or("tool")));
  const std::optional<logjson::Value> state = logjson::get(part, "state");
  const std::optional<logjson::Value> input = state ? logjson::get(*state, "input") : std::nullopt;

  // Start falls back from state.time.start to part.time.created to the message time; end falls
  // back from state.time.end to part.time.completed to start.
  std::optional<std::int64_t> start = state ? time_at(*state, "time", "start") : std::nullopt;
  if (!start) start = time_at(part, "time", "created");
  if (!start) start = ts;
  std::optional<std::int64_t> end = state ? time_at(*state, "time", "end") : std::nullopt;
  if (!end) end = time_at(part, "time", "completed");
  if (!end) end = start;

  std::optional<std::string> detail;
  // The pretty input goes into the detail only when the input exists and is not null; with no
  // input the summary is "null".
  if (input && !logjson::is_null(*input)) detail = pretty_clip(*input, kToolChars);
  push_message(d, start, MsgKind::ToolCall, name, input ? input_summary(*input) : "null", std::move(detail), false,
               offset);

  // Without a state only the call is recorded, and only the statuses "error" and "completed" add a
  // result, so any other status leaves a lone call.
  if (!state) return;
  const std::string_view status = str_or_empty(*state, "status");
  if (status == "error") {
    const std::optional<logjson::Value> error = logjson::get(*state, "error");
    // The error's own text is used first and the tool output when that is empty; the result is
    // flagged as an error.
    std::string text = error ? error_text(*error) : std::string();
    if (text.empty()) text = output_text(*state);
    push_message(d, end, MsgKind::ToolResult, std::move(name), model::clip(text, kToolChars), std::nullopt, true,
                 offset);
  } else if (status == "completed") {
    push_message(d, end, MsgKind::ToolResult, std::move(name), model::clip(output_text(*state), kToolChars),
                 std::nullopt, false, offset);
  }
}

Error column_type_error(const sqlite::Statement& st, int col, std::string_view wanted) {
  // Indexed by SQLite's type codes 1 to 5; slot 0 is unused and any other code is shown as "?".
  static constexpr std::string_view kTypes[] = {"", "Integer", "Real", "Text", "Blob", "Null"};
  const int type = sqlite3_column_type(st.raw(), col);
  const char* name = sqlite3_column_name(st.raw(), col);
  return Error("Invalid column type " + std::string(type >= 1 && type <= 5 ? kTypes[type] : "?") + " at index: " +
               std::to_string(col) + ", name: " + (name ? name : "") + " (expected " + std::string(wanted) + ")");
}

}  // namespace

void push_user(Collector& c, std::optional<std::int64_t> ts, std::string_view text, std::int64_t offset) {
  if (blank(text)) return;
  ++c.delta.user_msgs;
  // Only the first non-blank user message sets first_prompt, as its first line clipped to the
  // title length.
  if (!c.has_prompt) {
    c.has_prompt = true;
    c.delta.first_prompt = first_line(text, kTitleChars);
  }
  push_message(c.delta, ts, MsgKind::User, std::nullopt, model::clip(text, kTextChars), std::nullopt, false, offset);
}

void push_synthetic(model::FileDelta& delta, std::optional<std::int64_t> ts, std::string_view text,
                    std::int64_t offset) {
  push_meta(delta, ts, "synthetic", text, offset);
}

void push_error(model::FileDelta& delta, std::optional<std::int64_t> ts, logjson::Value error, std::int64_t offset) {
  const std::string text = error_text(error);
  if (blank(text)) return;
  // Errors become Meta messages named "error" with the error flag set.
  push_message(delta, ts, MsgKind::Meta, "error", model::clip(text, kToolChars), std::nullopt, true, offset);
}

void push_compaction(model::FileDelta& delta, std::optional<std::int64_t> ts, std::string_view summary,
                     std::int64_t offset) {
  // The compaction marker is pushed even with a blank summary; the summary becomes its detail only
  // when not blank.
  std::optional<std::string> detail;
  if (!blank(summary)) detail = model::clip(summary, kToolChars);
  push_message(delta, ts, MsgKind::Meta, "compact", "Conversation compacted", std::move(detail), false, offset);
}

void add_part(model::FileDelta& delta, std::optional<std::int64_t> ts, logjson::Value part, bool summary,
              std::int64_t offset) {
  // Dispatches on the part's type; types not listed add nothing. A text part becomes a compaction
  // when the message is a summary, a synthetic meta when marked synthetic, and assistant text
  // otherwise.
  const std::string_view type = str_or_empty(part, "type");
  if (type == "text") {
    const std::string_view text = str_or_empty(part, "text");
    if (blank(text)) return;
    if (summary) {
      push_compaction(delta, ts, text, offset);
    } else if (logjson::get_bool(part, "synthetic").value_or(false)) {
      push_synthetic(delta, ts, text, offset);
    } else {
      push_assistant(delta, ts, text, offset);
    }
  } else if (type == "reasoning") {
    const std::string_view text = str_or_empty(part, "text");
    if (!blank(text))
      push_message(delta, ts, MsgKind::Thinking, std::nullopt, model::clip(text, kThinkingChars), std::nullopt, false,
                   offset);
  } else if (type == "tool") {
    tool_part(delta, ts, part, offset);
  } else if (type == "file") {
    push_meta(delta, ts, "file", file_label(part), offset);
  } else if (type == "subtask") {
    // The description wins; the prompt is used when the description is absent.
    std::string_view text = logjson::get_str(part, "description").value_or(str_or_empty(part, "prompt"));
    push_meta(delta, ts, "subtask", text, offset);
  } else if (type == "compaction") {
    // A compaction part carries no summary text, so it adds only the marker.
    push_compaction(delta, ts, "", offset);
  }
}

std::string_view short_model(std::string_view id) {
  // Keeps what follows the last slash: "a/b/c" gives "c", and an id without a slash is kept whole.
  const auto slash = id.rfind('/');
  return slash == std::string_view::npos ? id : id.substr(slash + 1);
}

// A missing or non-string id gives "", which leaves the collector's model as it was; the name is
// returned so usage rows use this message's model.
std::string note_model(Collector& c, std::optional<logjson::Value> id) {
  const std::string_view text = id ? logjson::str(*id).value_or("") : std::string_view();
  std::string name(short_model(text));
  if (!name.empty()) c.model = name;
  return name;
}

void add_usage(model::FileDelta& delta, std::string_view id, std::optional<std::int64_t> ts, std::string_view model,
               std::optional<logjson::Value> tokens) {
  // Tokens must be an object; a count that is missing or not an integer reads as 0.
  if (!tokens || !logjson::is_object(*tokens)) return;
  auto count = [&](std::string_view pointer) -> std::int64_t {
    logjson::Value v;
    if (tokens->at_pointer(pointer).get(v) != simdjson::SUCCESS) return 0;
    return logjson::i64(v).value_or(0);
  };
  const std::int64_t input = count("/input");
  const std::int64_t output = count("/output");
  const std::int64_t reasoning = count("/reasoning");
  const std::int64_t cache_read = count("/cache/read");
  const std::int64_t cache_write = count("/cache/write");
  std::int64_t sum = 0;
  // Saturating sums keep huge counts from overflowing, and a record whose counts are all zero adds
  // no usage row.
  for (std::int64_t n : {input, output, reasoning, cache_read, cache_write}) sum = saturating_add(sum, n);
  if (sum == 0) return;
  // The key is "o:" plus the message id, so a re-parse gives the same key. Output includes
  // reasoning: output 5 with reasoning 3 is stored as 8, with reasoning 3 beside it. Cache writes
  // fill only the 5-minute bucket.
  delta.usage.push_back(model::UsageRow{.dedup_key = "o:" + std::string(id),
                                        .ts = ts.value_or(0),
                                        .model = std::string(model),
                                        .effort = {},
                                        .input = input,
                                        .output = saturating_add(output, reasoning),
                                        .cache_write_5m = cache_write,
                                        .cache_write_1h = 0,
                                        .cache_read = cache_read,
                                        .reasoning = reasoning});
}

// Tries, in order: null as "", a plain string, "message", "data.message", "name", then the compact
// JSON of the whole value.
std::string error_text(logjson::Value v) {
  if (logjson::is_null(v)) return {};
  if (auto s = logjson::str(v)) return std::string(*s);
  if (auto s = logjson::get_str(v, "message")) return std::string(*s);
  if (auto data = logjson::get(v, "data")) {
    if (auto s = logjson::get_str(*data, "message")) return std::string(*s);
  }
  if (auto s = logjson::get_str(v, "name")) return std::string(*s);
  return logjson::compact(v);
}

std::string file_label(logjson::Value part) {
  // The first non-empty name among these keys that is not a "data:" URI wins, then the MIME type,
  // then the word "file".
  for (std::string_view key : {"filename", "name", "path", "uri", "url"}) {
    if (auto s = logjson::get_str(part, key); s && !s->empty() && !s->starts_with("data:"))
      return "[file: " + std::string(*s) + "]";
  }
  if (auto mime = logjson::get_str(part, "mime")) return "[file: " + std::string(*mime) + "]";
  return "[file: file]";
}

std::string output_text(logjson::Value state) {
  // The output string wins; otherwise a content array joins its text items and file or image
  // labels one per line; otherwise a string result is taken as is and any other non-null result as
  // compact JSON; with none of these the text is empty.
  if (auto s = logjson::get_str(state, "output")) return std::string(*s);
  if (auto content = logjson::get_array(state, "content")) {
    std::string out;
    for (logjson::Value element : *content) {
      const std::string_view type = str_or_empty(element, "type");
      if (type == "text") {
        append_line(out, str_or_empty(element, "text"));
      } else if (type == "image" || type == "file") {
        append_line(out, file_label(element));
      }
    }
    return out;
  }
  const std::optional<logjson::Value> result = logjson::get(state, "result");
  if (!result || logjson::is_null(*result)) return {};
  if (auto s = logjson::str(*result)) return std::string(*s);
  return logjson::compact(*result);
}

// A completed time, a string finish, or status "completed": any one of them marks the record
// complete.
bool is_complete(logjson::Value data) {
  return time_at(data, "time", "completed").has_value() || logjson::get_str(data, "finish").has_value() ||
         logjson::get_str(data, "status") == "completed";
}

// Only TEXT storage is accepted; an integer or blob in the column fails instead of being
// converted.
Result<std::string> text_column(const sqlite::Statement& st, int col) {
  if (sqlite3_column_type(st.raw(), col) != SQLITE_TEXT) return fail(column_type_error(st, col, "Text"));
  return st.text(col);
}

Result<std::optional<std::string>> opt_text_column(const sqlite::Statement& st, int col) {
  if (st.is_null(col)) return std::optional<std::string>();
  LV_TRY(std::string s, text_column(st, col));
  return std::optional<std::string>(std::move(s));
}

// Only INTEGER storage or NULL is accepted; a REAL value fails.
Result<std::optional<std::int64_t>> opt_i64_column(const sqlite::Statement& st, int col) {
  const int type = sqlite3_column_type(st.raw(), col);
  if (type == SQLITE_NULL) return std::optional<std::int64_t>();
  if (type != SQLITE_INTEGER) return fail(column_type_error(st, col, "Integer"));
  return std::optional<std::int64_t>(st.i64(col));
}

// Non-text data gives nullopt, so the callers skip the row instead of failing.
std::optional<std::string_view> json_column(const sqlite::Statement& st, int col) {
  if (sqlite3_column_type(st.raw(), col) != SQLITE_TEXT) return std::nullopt;
  return st.view(col);
}

// Rows come in seq order. A row whose data is not text or does not parse is skipped, while a bad
// type in id, type, seq or time fails the read. Each parsed value is used within its own
// iteration, before the parser is reused.
Result<void> read_new_layout(sqlite::Connection& conn, std::string_view session_id, Collector& c) {
  LV_TRY(sqlite::Statement st,
         conn.prepare("SELECT id, type, seq, time_created, data FROM session_message WHERE session_id = ?1 ORDER BY seq"));
  st.bind(1, session_id);
  logjson::LineParser parser;
  while (true) {
    LV_TRY(bool row, st.step());
    if (!row) break;
    LV_TRY(std::string id, text_column(st, 0));
    LV_TRY(std::string type, text_column(st, 1));
    LV_TRY(std::optional<std::int64_t> seq, opt_i64_column(st, 2));
    LV_TRY(std::optional<std::int64_t> row_time, opt_i64_column(st, 3));
    const std::optional<std::string_view> text = json_column(st, 4);
    if (!text) continue;
    const std::optional<logjson::Value> data = parser.parse(*text);
    if (!data) continue;
    read_session_message(c, {id, type, seq, row_time}, *data);
  }
  return {};
}

void read_session_message(Collector& c, const SessionMessage& row, logjson::Value data) {
  model::FileDelta& d = c.delta;
  const std::string_view id = row.id;
  const std::string_view type = row.type;
  // The seq serves as the message offset; a missing or negative seq gives 0.
  const std::int64_t offset = row.seq && *row.seq >= 0 ? *row.seq : 0;
  const std::optional<std::int64_t> ts = record_time(data, row.time_created);

  // Each handled type passes its time to widen first; any other type is skipped whole.
  if (type == "user") {
    widen(d, ts);
    std::string body(str_or_empty(data, "text"));
    // Attached files are appended to the text as labels, one per line.
    if (auto files = logjson::get_array(data, "files")) {
      for (logjson::Value file : *files) append_line(body, file_label(file));
    }
    push_user(c, ts, body, offset);
  } else if (type == "shell") {
    widen(d, ts);
    const std::string_view command = str_or_empty(data, "command");
    // The summary is the command's first line and the detail the whole command clipped; a result
    // follows only when output is a string.
    push_message(d, ts, MsgKind::ToolCall, "shell", first_line(command, kSummaryChars),
                 model::clip(command, kToolChars), false, offset);
    if (auto output = logjson::get_str(data, "output"))
      push_message(d, ts, MsgKind::ToolResult, "shell", model::clip(*output, kToolChars), std::nullopt, false,
                   offset);
  } else if (type == "system" || type == "synthetic") {
    widen(d, ts);
    push_meta(d, ts, std::string(type), str_or_empty(data, "text"), offset);
  } else if (type == "assistant") {
    widen(d, ts);
    // The model is noted before the parts so the usage row below names this message's model.
    const std::string model = note_model(c, at(data, {"model", "id"}));
    if (auto content = logjson::get_array(data, "content")) {
      for (logjson::Value part : *content) add_part(d, ts, part, false, offset);
    }
    // Only an object or a string counts as an error here.
    if (auto error = logjson::get(data, "error"); error && (logjson::is_object(*error) || logjson::str(*error)))
      push_error(d, ts, *error, offset);
    if (is_complete(data)) {
      // Usage is dated at completion when that time is present, else at the record time.
      const std::optional<std::int64_t> when = time_at(data, "time", "completed");
      add_usage(d, id, when ? when : ts, model, logjson::get(data, "tokens"));
    }
  } else if (type == "compaction") {
    widen(d, ts);
    push_compaction(d, ts, str_or_empty(data, "summary"), offset);
    // Compaction usage is dated at the record time and names the short model without changing the
    // collector's model.
    if (is_complete(data)) {
      const std::optional<logjson::Value> model_id = at(data, {"model", "id"});
      const std::string_view model = model_id ? short_model(logjson::str(*model_id).value_or("")) : "";
      add_usage(d, id, ts, model, logjson::get(data, "tokens"));
    }
  }
}

Result<void> read_old_layout(sqlite::Connection& conn, std::string_view session_id, Collector& c) {
  struct Row {
    std::string id;
    std::optional<std::int64_t> time;
    std::optional<std::string> data;
  };
  // All message rows are copied out first, so their strings outlive the message statement.
  std::vector<Row> rows;
  {
    LV_TRY(sqlite::Statement st,
           conn.prepare("SELECT id, time_created, data FROM message WHERE session_id = ?1 ORDER BY time_created, id"));
    st.bind(1, session_id);
    while (true) {
      LV_TRY(bool more, st.step());
      if (!more) break;
      LV_TRY(std::string id, text_column(st, 0));
      LV_TRY(std::optional<std::int64_t> time, opt_i64_column(st, 1));
      std::optional<std::string> data;
      if (auto text = json_column(st, 2)) data = std::string(*text);
      rows.push_back(Row{std::move(id), time, std::move(data)});
    }
  }
  // One part statement is prepared once and reset and rebound for each message.
  LV_TRY(sqlite::Statement parts, conn.prepare("SELECT data FROM part WHERE message_id = ?1 ORDER BY id"));
  logjson::LineParser message_parser;
  logjson::LineParser part_parser;
  model::FileDelta& d = c.delta;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // The old layout has no seq, so the offset is the message's position in time order.
    const auto offset = static_cast<std::int64_t>(i);
    if (!rows[i].data) continue;
    const std::optional<logjson::Value> data = message_parser.parse(*rows[i].data);
    if (!data) continue;
    const std::optional<std::int64_t> ts = record_time(*data, rows[i].time);
    widen(d, ts);
    const std::string_view role = str_or_empty(*data, "role");
    // Roles other than assistant and user are skipped, after their time has been passed to widen.
    if (role != "assistant" && role != "user") continue;

    parts.reset();
    parts.bind(1, rows[i].id);
    const bool assistant = role == "assistant";
    std::string model;
    bool summary = false;
    if (assistant) {
      model = note_model(c, logjson::get(*data, "modelID"));
      // A summary message turns its text parts into compaction markers.
      summary = logjson::get_bool(*data, "summary").value_or(false);
    }
    std::string user_text;
    while (true) {
      LV_TRY(bool more, parts.step());
      if (!more) break;
      const std::optional<std::string_view> text = json_column(parts, 0);
      if (!text) continue;
      const std::optional<logjson::Value> part = part_parser.parse(*text);
      if (!part) continue;
      if (assistant) {
        add_part(d, ts, *part, summary, offset);
        continue;
      }
      const std::string_view type = str_or_empty(*part, "type");
      if (type == "text") {
        const std::string_view t = str_or_empty(*part, "text");
        // Synthetic or ignored text parts become metas; other non-blank text and file labels are
        // joined into one user message, and any other part type goes through add_part.
        if (logjson::get_bool(*part, "synthetic").value_or(false) || logjson::get_bool(*part, "ignored").value_or(false)) {
          push_synthetic(d, ts, t, offset);
        } else if (!blank(t)) {
          append_line(user_text, t);
        }
      } else if (type == "file") {
        const std::string label = file_label(*part);
        if (!blank(label)) append_line(user_text, label);
      } else {
        add_part(d, ts, *part, false, offset);
      }
    }
    if (assistant) {
      // Any error that is not null is recorded.
      if (auto error = logjson::get(*data, "error"); error && !logjson::is_null(*error)) push_error(d, ts, *error, offset);
      if (is_complete(*data)) {
        const std::optional<std::int64_t> when = time_at(*data, "time", "completed");
        add_usage(d, rows[i].id, when ? when : ts, model, logjson::get(*data, "tokens"));
      }
    } else {
      // The user message is pushed after its parts, so the metas from its synthetic parts come
      // before it.
      push_user(c, ts, user_text, offset);
    }
  }
  return {};
}

}  // namespace lumivore_core::adapters::opencode
