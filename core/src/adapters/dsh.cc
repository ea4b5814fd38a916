/*
 * Turns a dsh session log, plain JSON Lines or a run of zstd frames, into a model::FileDelta, and
 * picks which versioned log in each session directory to read. Dsh::parse probes the file, then
 * read_log feeds each line to a RecordReader, either through the supplied LineSource or through
 * read_zstd, which decompresses frame by frame. RecordReader writes messages, usage rows and
 * session metadata into the delta and carries the key, model, prompt flag and seeded-history
 * boundary in ParseState, so a later parse can resume from the returned offset. If a compressed
 * resume offset no longer starts a frame, parse runs again from 0 with fresh state.
 */
#include "adapters/dsh.h"

#include <fcntl.h>
#include <zstd.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "adapters/helpers.h"
#include "adapters/level_walk.h"
#include "adapters/line_reader.h"
#include "adapters/record_helpers.h"
#include "base/env.h"
#include "base/logjson.h"
#include "base/paths.h"
#include "model/text.h"
#include "base/unique_fd.h"
#include "base/utf8.h"

namespace lumivore_core::adapters::dsh {
namespace {

namespace fs = std::filesystem;
using model::MsgKind;

// Marks a seeded session whose copied history has not ended yet: every seq is below this value, so
// all seeded record types are skipped until a session/end-seed record replaces it with that
// record's seq.
constexpr std::int64_t kSeeding = std::numeric_limits<std::int64_t>::max();
// The zstd frame magic; read_zstd uses it, with the skippable range below, to tell an unfinished
// frame at the end of the data from a resume offset that lands inside a frame.
constexpr std::uint32_t kFrameMagic = 0xFD2FB528;
constexpr std::uint32_t kSkippableMagic = 0x184D2A50;  // low four bits free

// A count that get_i64 does not give, such as an absent key, counts as 0.
std::int64_t count(logjson::Value v, std::string_view key) { return logjson::get_i64(v, key).value_or(0); }

// Lets discover pass over versions that cannot be opened for reading.
bool openable(const fs::path& path) { return UniqueFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)).valid(); }

// Fills one delta from a log's records, one call per line.
class RecordReader {
 public:
  // Holds references only, so the delta and state must outlive the reader; the state is the
  // caller's, which saves it into the delta after reading.
  RecordReader(model::FileDelta& delta, ParseState& state) : d_(delta), st_(state) {}

  void read_line(std::string_view line, std::uint64_t offset);

 private:
  // Widens the delta's time range to include t; it is called only for session, tool result, user
  // and assistant records, so turn ends, compactions and titles never move it.
  void span(std::optional<std::int64_t> t) { widen(d_, t); }
  void push(std::optional<std::int64_t> t, MsgKind kind, std::optional<std::string> name, std::string text,
            std::optional<std::string> detail, bool is_error, std::uint64_t offset) {
    push_message(d_, t, kind, std::move(name), std::move(text), std::move(detail), is_error,
                 static_cast<std::int64_t>(offset));
  }
  // Empty or absent names are ignored so they never clear a known model; otherwise the name
  // replaces both the state's model and the delta's.
  void set_model(std::optional<std::string_view> v) {
    if (!v || v->empty()) return;
    st_.model = std::string(*v);
    d_.model = st_.model;
  }
  void session(logjson::Value r);
  void tool_results(logjson::Value data, std::optional<std::int64_t> t, std::uint64_t offset);
  void user(logjson::Value data, std::optional<std::int64_t> t, std::uint64_t offset);
  void assistant(logjson::Value data, std::optional<std::int64_t> t, std::int64_t seq, std::uint64_t offset);

  model::FileDelta& d_;
  ParseState& st_;
  logjson::LineParser parser_;
  // Maps tool call ids to names, filled from tool/call records and from assistant tool-call parts,
  // so tool results can be named; it lives only as long as this reader.
  std::unordered_map<std::string, std::string> tool_names_;
};

// Parses one line and dispatches on its type. Session and end-seed records are handled before the
// seeded-history filter so the boundary can be set, and the filter and the replace check run
// before any record changes the delta.
void RecordReader::read_line(std::string_view line, std::uint64_t offset) {
  const std::optional<logjson::Value> r = read_record(parser_, line, d_);
  if (!r) return;
  const std::string_view type = logjson::get_str(*r, "type").value_or("");
  // The sequence number comes from seq, else seq0, else 0; it drives the seeded-history check and
  // the usage key of messages without an id.
  std::int64_t seq = 0;
  if (auto s = logjson::get_i64(*r, "seq")) {
    seq = *s;
  } else if (auto s0 = logjson::get_i64(*r, "seq0")) {
    seq = *s0;
  }
  if (type == "session") {
    session(*r);
    return;
  }
  if (type == "session/end-seed") {
    // Only the first end-seed after seeding sets the boundary; once history_start holds a real
    // seq, later end-seed records leave it alone.
    if (st_.history_start == kSeeding) st_.history_start = seq;
    return;
  }
  // A seeded session starts with a copy of another session's history.
  static constexpr std::string_view kSeeded[] = {"turn/end", "tool/result", "user/message", "compaction/end",
                                                 "assistant/message"};
  // Example: with history_start 5, a user/message at seq 4 is dropped and one at seq 6 is read.
  // tool/call and title records are not in the list, so call names and titles from copied history
  // still apply.
  if (st_.history_start && seq < *st_.history_start &&
      std::find(std::begin(kSeeded), std::end(kSeeded), type) != std::end(kSeeded))
    return;
  // A record that replaces an earlier one is not read, so its content is not added a second time.
  if (str_at(*r, {"surfaceOp", "op"}) == "replace") return;

  const std::optional<std::int64_t> t = log_time(logjson::get_i64(*r, "time"));
  const std::optional<logjson::Value> data = logjson::get(*r, "data");
  if (type == "turn/end") {
    // A turn end without a reason kind counts as completed and adds nothing; any other kind, such
    // as aborted, becomes the interrupt meta message "Turn aborted".
    const std::string kind(str_at(data, {"reason", "kind"}).value_or("completed"));
    if (kind != "completed") push(t, MsgKind::Meta, "interrupt", "Turn " + kind, std::nullopt, false, offset);
  } else if (type == "tool/call") {
    auto id = str_at(data, {"callId"});
    auto name = str_at(data, {"name"});
    // Only calls with both an id and a name are remembered.
    if (id && name) tool_names_[std::string(*id)] = std::string(*name);
  } else if (type == "tool/result") {
    span(t);
    if (data) tool_results(*data, t, offset);
  } else if (type == "user/message") {
    if (data) user(*data, t, offset);
  } else if (type == "assistant/message") {
    if (data) assistant(*data, t, seq, offset);
  } else if (type == "session/title") {
    // Blank titles are ignored. A user-sourced title sets custom_title, a fallback title is
    // dropped, and a title with any other source kind or none sets ai_title, overwriting an
    // earlier subagent label.
    const std::string_view title = utf8::trim(str_at(data, {"title"}).value_or(""));
    if (title.empty()) return;
    const std::optional<std::string_view> kind = str_at(data, {"source", "kind"});
    if (kind == "user") {
      d_.custom_title = model::clip(title, kTitleChars);
    } else if (kind != "fallback") {
      d_.ai_title = model::clip(title, kTitleChars);
    }
  } else if (type == "compaction/end") {
    push(t, MsgKind::Meta, "compact", "Conversation compacted", std::nullopt, false, offset);
  } else if (type == "request/context" || type == "model/selection") {
    // These records only fill in a model while none is known, so the first one wins; assistant and
    // subagent records still replace it through set_model.
    if (!st_.model) set_model(str_at(data, {"model"}));
  } else if (type == "subagent/descriptor") {
    // A subagent label stands in as ai_title only while no title is set; a later session/title
    // still overwrites it.
    if (auto label = str_at(data, {"label"}); label && !label->empty() && !d_.ai_title)
      d_.ai_title = model::clip(*label, kTitleChars);
    set_model(str_at(data, {"agentModel"}));
  }
}

// Sets the key "dsh:<id>"; a record without an id is ignored, leaving the key empty so read_log
// drops the messages and usage. A session is a subagent only when its origin or a delegation depth
// of at least 1 says so and it names a non-empty parent other than itself; otherwise it is main.
void RecordReader::session(logjson::Value r) {
  const std::optional<std::string_view> id = logjson::get_str(r, "id");
  if (!id || id->empty()) return;
  st_.key = "dsh:" + std::string(*id);
  d_.native_id = std::string(*id);
  if (auto cwd = logjson::get_str(r, "cwd"); cwd && !cwd->empty()) d_.project_path = std::string(*cwd);
  span(log_time(logjson::get_i64(r, "createdAt")));
  const std::optional<std::string_view> origin = logjson::get_str(r, "origin");
  const bool sub = origin == "subagent" || logjson::get_i64(r, "delegationDepth").value_or(0) >= 1;
  const std::optional<std::string_view> parent = logjson::get_str(r, "parentSession");
  if (sub && parent && !parent->empty() && *parent != *id) {
    d_.kind = model::SessionKind::Subagent;
    d_.parent_key = "dsh:" + std::string(*parent);
  } else {
    d_.kind = model::SessionKind::Main;
  }
  if (origin) d_.source = std::string(*origin);
  // A seeded session hides its copied history until session/end-seed supplies the boundary.
  if (logjson::get_bool(r, "isSeeded").value_or(false)) st_.history_start = kSeeding;
}

// Each tool-result item in data.message.content becomes one message and other items are skipped. A
// non-null error on the record marks every item failed, an item's own isError marks just that
// item, and a call id this reader has not seen gives a nameless result.
void RecordReader::tool_results(logjson::Value data, std::optional<std::int64_t> t, std::uint64_t offset) {
  const std::optional<logjson::Array> items = [&]() -> std::optional<logjson::Array> {
    auto message = logjson::get(data, "message");
    return message ? logjson::get_array(*message, "content") : std::nullopt;
  }();
  if (!items) return;
  const std::optional<logjson::Value> error = logjson::get(data, "error");
  const bool failed = error && !logjson::is_null(*error);
  for (logjson::Value item : *items) {
    if (logjson::get_str(item, "type") != "tool-result") continue;
    std::optional<std::string> name;
    if (auto id = logjson::get_str(item, "toolCallId")) {
      if (auto it = tool_names_.find(std::string(*id)); it != tool_names_.end()) name = it->second;
    }
    const std::optional<logjson::Value> content = logjson::get(item, "content");
    push(t, MsgKind::ToolResult, std::move(name), model::clip(content ? content_text(*content) : "", kToolChars),
         std::nullopt, failed || logjson::get_bool(item, "isError").value_or(false), offset);
  }
}

// Blank messages add nothing and do not widen the time range. A source kind other than user, such
// as a hook, becomes a meta message named by that kind and is not counted; the first real user
// message across all parses sharing this state becomes first_prompt, since has_prompt lives in
// ParseState.
void RecordReader::user(logjson::Value data, std::optional<std::int64_t> t, std::uint64_t offset) {
  const std::optional<logjson::Value> content = logjson::get(data, "content");
  const std::string text = content ? content_text(*content) : std::string();
  if (utf8::trim(text).empty()) return;
  span(t);
  const std::string kind(str_at(data, {"source", "kind"}).value_or("user"));
  if (kind != "user") {
    push(t, MsgKind::Meta, kind, model::clip(text, kToolChars), std::nullopt, false, offset);
    return;
  }
  ++d_.user_msgs;
  if (!st_.has_prompt) {
    st_.has_prompt = true;
    d_.first_prompt = first_line(text, kTitleChars);
  }
  push(t, MsgKind::User, std::nullopt, model::clip(text, kTextChars), std::nullopt, false, offset);
}

// Takes the model from message.source.model, records one usage row when a usage object and a time
// are both present, then turns each content part into messages.
void RecordReader::assistant(logjson::Value data, std::optional<std::int64_t> t, std::int64_t seq,
                             std::uint64_t offset) {
  const std::optional<logjson::Value> m = logjson::get(data, "message");
  const std::optional<std::string_view> source_model = str_at(m, {"source", "model"});
  set_model(source_model);
  span(t);
  if (auto usage = logjson::get(data, "usage"); usage && logjson::is_object(*usage) && t) {
    const std::optional<std::string_view> id = str_at(m, {"id"});
    std::string model;
    if (source_model && !source_model->empty()) {
      model = std::string(*source_model);
    } else {
      model = st_.model.value_or("");
    }
    // The row's model is this message's own, else the last known one. The dedup key is the message
    // id, else the session key and seq, e.g. "dsh:S1:5" for seq 5 in session S1. The single
    // cache-write count goes into the 5-minute bucket.
    d_.usage.push_back(model::UsageRow{
        .dedup_key = id && !id->empty() ? "dsh:m:" + std::string(*id) : st_.key + ":" + std::to_string(seq),
        .ts = *t,
        .model = std::move(model),
        .effort = {},
        .input = count(*usage, "inputTokens"),
        .output = count(*usage, "outputTokens"),
        .cache_write_5m = count(*usage, "cacheWriteTokens"),
        .cache_write_1h = 0,
        .cache_read = count(*usage, "cacheReadTokens"),
        .reasoning = count(*usage, "reasoningTokens")});
  }
  const std::optional<logjson::Array> parts = m ? logjson::get_array(*m, "content") : std::nullopt;
  if (!parts) return;
  // Non-blank reasoning and text parts become thinking and assistant messages, and only text parts
  // count toward assistant_msgs; any part type containing "image" becomes an "[image]"
  // placeholder.
  for (logjson::Value part : *parts) {
    const std::string_view type = logjson::get_str(part, "type").value_or("");
    if (type == "reasoning") {
      const std::string_view text = logjson::get_str(part, "text").value_or("");
      if (!utf8::trim(text).empty())
        push(t, MsgKind::Thinking, std::nullopt, model::clip(text, kThinkingChars), std::nullopt, false, offset);
    } else if (type == "tool-call") {
      // A call without a name is shown as "tool", and its id is registered so the later result
      // gets the same name.
      std::string name(logjson::get_str(part, "name").value_or("tool"));
      if (auto id = logjson::get_str(part, "id")) tool_names_[std::string(*id)] = name;
      // String arguments are kept as is, any other JSON value is compacted to text, and missing
      // arguments become "null".
      std::string args;
      if (auto s = logjson::get_str(part, "arguments")) {
        args = std::string(*s);
      } else if (auto a = logjson::get(part, "arguments")) {
        args = logjson::compact(*a);
      } else {
        args = "null";
      }
      // Arguments usually come as JSON text; a text that is not JSON is
      // summarised as the text itself.
      logjson::LineParser args_parser;
      std::string summary;
      if (auto v = args_parser.parse(args)) {
        summary = input_summary(*v);
      } else {
        summary = first_line(args, kSummaryChars);
      }
      // The summary is the message text; the clipped raw arguments are its detail.
      push(t, MsgKind::ToolCall, std::move(name), std::move(summary), model::clip(args, kToolChars), false, offset);
    } else if (type == "text") {
      const std::string_view text = logjson::get_str(part, "text").value_or("");
      if (utf8::trim(text).empty()) continue;
      ++d_.assistant_msgs;
      push(t, MsgKind::Assistant, std::nullopt, model::clip(text, kTextChars), std::nullopt, false, offset);
    } else if (type.find("image") != std::string_view::npos) {
      push(t, MsgKind::Assistant, std::nullopt, "[image]", std::nullopt, false, offset);
    }
  }
}

// Lets unique_ptr free the decompression context.
struct ZstdDctxFree {
  void operator()(ZSTD_DCtx* c) const { ZSTD_freeDCtx(c); }
};

std::uint32_t le32(const char* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;  // little-endian hosts only, as every supported platform is
}

// Done: the frame ended. Corrupt: zstd reported an error or the input ran out first. TooLong: the
// output passed kMaxLineBytes.
enum class FrameRead { Done, Corrupt, TooLong };

// Decompresses one whole frame onto `out`. A few kilobytes of frame can
// stand for gigabytes, so once `out` passes the line limit the frame is
// given up: no line that long is read from a plain log either.
FrameRead decompress_frame(ZSTD_DCtx* dctx, std::string_view frame, std::string& out) {
  // Resetting the session lets one context decode frame after frame; output is appended after what
  // out already holds, so a partial line carried from earlier frames counts toward the limit.
  ZSTD_DCtx_reset(dctx, ZSTD_reset_session_only);
  ZSTD_inBuffer in{frame.data(), frame.size(), 0};
  std::size_t chunk = ZSTD_DStreamOutSize();
  while (true) {
    const std::size_t at = out.size();
    // The check runs before each output chunk, so out may exceed the limit by up to one chunk when
    // TooLong is returned.
    if (at > kMaxLineBytes) return FrameRead::TooLong;
    out.resize(at + chunk);
    ZSTD_outBuffer o{out.data() + at, chunk, 0};
    const std::size_t rc = ZSTD_decompressStream(dctx, &o, &in);
    // out is shrunk to what was actually written, so even on error it holds only decoded bytes.
    out.resize(at + o.pos);
    if (ZSTD_isError(rc)) return FrameRead::Corrupt;
    // rc 0 means the frame is fully decoded and flushed.
    if (rc == 0) return FrameRead::Done;
    // All input consumed while the output still had room means the decoder needs bytes the frame
    // does not contain.
    if (in.pos == in.size && o.pos < chunk) return FrameRead::Corrupt;
  }
}

enum class ReadEnd { Done, CantResume };

// Reads a compressed log from `start`, handing complete lines to `handler`
// frame by frame. A line split across frames is held back until the frame
// that ends it, so the offset returned is always a frame boundary after a
// whole line.
Result<ReadEnd> read_zstd(const fs::path& path, std::uint64_t start, RecordReader& reader, std::uint64_t& end) {
  // end stays at start unless a frame boundary after a whole line is passed.
  end = start;
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return fail(os_error_text(errno));
  if (::lseek(fd.get(), static_cast<off_t>(start), SEEK_SET) < 0) return fail(os_error_text(errno));
  // The rest of the file from start is read into memory at once; an interrupted read is retried.
  std::string data;
  char buf[1 << 16];
  while (true) {
    const ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(os_error_text(errno));
    }
    if (n == 0) break;
    data.append(buf, static_cast<std::size_t>(n));
  }
  std::unique_ptr<ZSTD_DCtx, ZstdDctxFree> dctx(ZSTD_createDCtx());
  if (!dctx) return fail("out of memory for zstd");
  // carry holds decoded text not yet ending in a newline across frames; line_offset is the
  // compressed offset of the frame where carry's first line began.
  std::string carry;
  std::uint64_t line_offset = start;
  std::size_t pos = 0;
  bool first = true;
  while (pos < data.size()) {
    const std::size_t rest = data.size() - pos;
    const std::size_t size = ZSTD_findFrameCompressedSize(data.data() + pos, rest);
    // An error, or a size running past the data, means the bytes at pos are an incomplete frame or
    // no frame.
    if (ZSTD_isError(size) || size > rest) {
      if (rest < 4) break;
      const std::uint32_t magic = le32(data.data() + pos);
      const bool frame = magic == kFrameMagic || (magic & 0xFFFFFFF0u) == kSkippableMagic;
      // Only when the first frame of a resumed read does not even begin with a frame magic is the
      // stored offset taken to lie inside a frame; an unfinished or bad frame anywhere else just
      // ends the read, with end at the last whole-line boundary, so the next parse tries it again.
      if (!frame && first && start > 0) return ReadEnd::CantResume;
      break;
    }
    const std::string_view bytes(data.data() + pos, size);
    const bool skippable = (le32(bytes.data()) & 0xFFFFFFF0u) == kSkippableMagic;
    // Example: a line begun in the frame at 40 and ended in the frame at 70 is reported at 40,
    // because line_offset only moves while carry is empty; all lines of one frame share its
    // offset.
    if (carry.empty()) line_offset = start + pos;
    if (!skippable) {
      const FrameRead read = decompress_frame(dctx.get(), bytes, carry);
      if (read == FrameRead::Corrupt) break;
      // The complete lines before the overlong one are read, the rest of
      // the frame is passed over; what is left of that line in later
      // frames is no JSON record and is passed over too.
      if (read == FrameRead::TooLong) carry.resize(carry.rfind('\n') + 1);
    }
    // Lines are handed over only once carry ends in a newline, and only then does end pass this
    // frame. After TooLong with no newline in carry, rfind gives npos, npos + 1 wraps to 0 and
    // carry is emptied.
    if (carry.empty() || carry.back() == '\n') {
      std::string_view lines(carry);
      while (!lines.empty()) {
        const std::size_t lf = lines.find('\n');
        // Each line is passed with its trailing newline.
        reader.read_line(lines.substr(0, lf + 1), line_offset);
        lines.remove_prefix(lf + 1);
      }
      carry.clear();
      end = start + pos + size;
    }
    pos += size;
    first = false;
  }
  return ReadEnd::Done;
}

// What one pass produces; cant_resume asks parse to start over from 0.
struct Read {
  model::FileDelta delta;
  bool cant_resume = false;
};

// Reads one log from start into a new delta. A compressed log that exists goes through read_zstd;
// a plain log, or any log that has vanished, goes to the LineSource.
Result<Read> read_log(const FileRef& f, std::uint64_t start, ParseState& st, bool compressed, bool missing,
                      const LineSource& lines) {
  Read out{model::FileDelta::make(f, start, st.key)};
  model::FileDelta& d = out.delta;
  // A resumed parse does not see the session record again, so the native id is recovered from the
  // stored key "dsh:<id>".
  if (auto at = st.key.find("dsh:"); at != std::string::npos) d.native_id = st.key.substr(at + 4);
  RecordReader reader(d, st);
  std::uint64_t end = start;
  if (compressed && !missing) {
    LV_TRY(ReadEnd how, read_zstd(f.path, start, reader, end));
    // The partial delta goes back untouched; parse discards it.
    if (how == ReadEnd::CantResume) {
      out.cant_resume = true;
      return out;
    }
  } else {
    // A vanished log is replayed from the archive when the scanner passed it.
    LV_TRY(LinesRead read, lines.lines(f.path, start, [&](std::string_view line, std::uint64_t offset) {
             reader.read_line(line, offset);
           }));
    end = read.end;
    d.skipped_lines = read.skipped;
  }
  // Without a session record there is no key to file messages and usage under, so they are
  // dropped, while the offset still advances past the lines read.
  if (st.key.empty()) {
    d.messages.clear();
    d.usage.clear();
  }
  // The key may have been set during reading by a session record.
  d.key = st.key;
  d.offset = end;
  d.state = st.to_json();
  return out;
}

}  // namespace

// Example: "session.v+7.jsonl.zstd" loses ".zstd", leaves the middle ".v+7", then "7", and gives
// 7. The length floor 13 is that of "session.jsonl". Only digits after one optional plus are
// accepted, so signs and empty numbers fail, and from_chars rejects values past uint32, as in
// "session.v4294967296.jsonl".
std::optional<std::uint32_t> log_version(std::string_view name) {
  if (name.ends_with(".zstd")) name.remove_suffix(5);
  if (name.size() < 13 || !name.starts_with("session") || !name.ends_with(".jsonl")) return std::nullopt;
  if (name == "session.jsonl") return 0;
  std::string_view middle = name.substr(7, name.size() - 7 - 6);
  if (!middle.starts_with(".v")) return std::nullopt;
  middle.remove_prefix(2);
  if (middle.starts_with('+')) middle.remove_prefix(1);
  if (middle.empty() || !std::all_of(middle.begin(), middle.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  std::uint32_t v = 0;
  const auto [p, ec] = std::from_chars(middle.data(), middle.data() + middle.size(), v);
  if (ec != std::errc() || p != middle.data() + middle.size()) return std::nullopt;
  return v;
}

// The sessions folder is DSH_HOME/sessions when getenv_str gives DSH_HOME, else .dsh/sessions in
// the home folder.
Dsh::Dsh() {
  const std::optional<std::string> home = getenv_str("DSH_HOME");
  root_ = (home ? fs::path(*home) : paths::home() / ".dsh") / "sessions";
}

// Groups versioned logs by directory and yields one per directory: the highest version that opens,
// else the highest version anyway, so parse reports why it cannot be read. Files without a version
// name or whose size cannot be read are skipped.
std::vector<FileRef> Dsh::discover() const {
  struct Log {
    std::uint32_t version;
    FileRef ref;
  };
  std::map<fs::path, std::vector<Log>> groups;
  for (fs::path& path : files_at_level(root_, 3)) {
    const std::optional<std::uint32_t> version = log_version(utf8::lossy(path.filename().native()));
    if (!version) continue;
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec) continue;
    // A log whose time cannot be read is still a log: it sorts as oldest.
    const fs::file_time_type mtime = fs::last_write_time(path, ec);
    const std::int64_t mtime_ms = ec ? 0 : file_mtime_ms(mtime);
    fs::path dir = path.parent_path();
    groups[std::move(dir)].push_back(Log{*version, FileRef{std::move(path), size, mtime_ms, model::Agent::Dsh}});
  }
  std::vector<FileRef> out;
  for (auto& [dir, logs] : groups) {
    // Stable, so a plain and a compressed log of the same version keep their listing order.
    std::stable_sort(logs.begin(), logs.end(), [](const Log& a, const Log& b) { return a.version > b.version; });
    auto pick = std::find_if(logs.begin(), logs.end(), [](const Log& l) { return openable(l.ref.path); });
    out.push_back(std::move(pick == logs.end() ? logs.front().ref : pick->ref));
  }
  return out;
}

// Opens the file only to tell a missing log, which may still be replayed, from one that cannot be
// read.
Result<model::FileDelta> Dsh::parse(const FileRef& file, std::uint64_t start, ParseState state,
                                    const LineSource& lines) const {
  const bool compressed = file.path.extension() == ".zstd";
  bool missing = false;
  {
    UniqueFd probe(::open(file.path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!probe) {
      // Permission denied stays an error so the log is tried again once it
      // can be read, rather than counted as read with nothing in it.
      if (errno != ENOENT) return fail(os_error_text(errno));
      missing = true;
    }
  }
  LV_TRY(Read first, read_log(file, start, state, compressed, missing, lines));
  if (!first.cant_resume) return std::move(first.delta);
  // The log was rewritten: the stored offset no longer starts a frame.
  ParseState fresh;
  LV_TRY(Read again, read_log(file, 0, fresh, compressed, missing, lines));
  return std::move(again.delta);
}

}  // namespace lumivore_core::adapters::dsh
