/*
 * Estimates how many tokens each piece of a session occupies in the model's context, and breaks
 * one API call's context into parts. load reads the session's recorded calls and messages from the
 * index and estimates each message from its text. When the raw log or its archived copy can be
 * read, load rescales those estimates so the messages of one log line add up to that line's
 * measured content; it also adds injected attachments and unlogged thinking as items. ContextData
 * then serves moments(), a short list of calls worth inspecting, and snapshot(), which sums the
 * items between the last compaction and a chosen call.
 */
#include "analysis/context.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <span>
#include <unordered_map>
#include <unordered_set>

#include "adapters/line_reader.h"
#include "archive/fallback.h"
#include "base/last_before.h"
#include "base/logjson.h"
#include "model/pricing.h"
#include "base/timefmt.h"
#include "base/utf8.h"

namespace lumivore_core::context {

namespace {

// Decodes one scalar value of valid UTF-8 at `i`, advancing it.
char32_t next_char(std::string_view s, std::size_t& i) {
  // The lead byte fixes the length. A sequence that would run past the end is taken as one raw
  // byte, so i always advances and stays within s.
  const auto b = static_cast<unsigned char>(s[i]);
  int len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
  if (i + static_cast<std::size_t>(len) > s.size()) len = 1;
  char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
  for (int k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  i += static_cast<std::size_t>(len);
  return c;
}

// Characters here count as one token each: CJK punctuation through unified ideographs, Hangul
// syllables, and full- and half-width forms.
bool counts_whole(char32_t c) {
  return (c >= 0x3000 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xFF00 && c <= 0xFFEF);
}

// Keys whose whole subtree value_tokens ignores, so identifiers, metadata and usage figures never
// add to a measurement.
bool skipped_member(std::string_view key) {
  static constexpr std::string_view kSkipped[] = {
      "id",     "cwd",       "uuid",      "data",       "type",        "role",       "usage",
      "model",  "status",    "version",   "call_id",    "signature",   "timestamp",  "requestId",
      "sessionId", "gitBranch", "parentUuid", "tool_use_id", "encrypted_content"};
  return std::find(std::begin(kSkipped), std::end(kSkipped), key) != std::end(kSkipped);
}

// Members whose text reaches the model even inside a record's bookkeeping.
bool content_member(std::string_view key) {
  // Once value_tokens passes one of these keys, every string below it counts, however deep.
  static constexpr std::string_view kContent[] = {"text",   "input",     "thinking", "content", "output", "arguments",
                                                  "summary", "result",   "stdout",   "stderr",  "command", "message"};
  return std::find(std::begin(kContent), std::end(kContent), key) != std::end(kContent);
}

// Flat charge for each object whose type is "image", whatever its other members hold.
constexpr std::int64_t kImageTokens = 1600;

// Adds to total the estimate of every string reached while counting is on. counting turns on below
// a content member, so in {"message":{"content":[{"text":"hi"}]}} only "hi" counts. An "input"
// object counts as its compact JSON text even when counting is off. An object with type "image"
// costs kImageTokens instead of its members. Numbers, booleans and null add nothing.
void value_tokens(logjson::Value v, bool counting, std::int64_t& total) {
  using simdjson::dom::element_type;
  switch (v.type()) {
    case element_type::STRING:
      if (counting) total += estimate_tokens(*logjson::str(v));
      return;
    case element_type::ARRAY: {
      const logjson::Array array = v.get_array().value_unsafe();
      for (logjson::Value e : array) value_tokens(e, counting, total);
      return;
    }
    case element_type::OBJECT: {
      if (logjson::get_str(v, "type") == "image") {
        total += kImageTokens;
        return;
      }
      const logjson::Object object = v.get_object().value_unsafe();
      for (auto field : object) {
        const std::string_view key = field.key;
        if (skipped_member(key)) continue;
        if (key == "input" && logjson::is_object(field.value)) {
          total += estimate_tokens(logjson::compact(field.value));
          continue;
        }
        value_tokens(field.value, counting || content_member(key), total);
      }
      return;
    }
    default: return;
  }
}

// Gives 0 when the member is absent.
std::int64_t value_tokens(std::optional<logjson::Value> v, bool counting) {
  std::int64_t total = 0;
  if (v) value_tokens(*v, counting, total);
  return total;
}

// The first line that is not blank, trimmed and cut to 90 characters.
std::string label_text(std::string_view text) {
  // Lines holding only whitespace or a lone CR are skipped; empty or all-blank text gives an empty
  // label.
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = utf8::trim(line);
    if (!line.empty()) return std::string(line.substr(0, utf8::prefix_bytes(line, 90)));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return {};
}

// Named tool calls and results read "name · first line", e.g. "Bash · ls -la".
std::string label_of(const model::Message& m) {
  std::string text = label_text(m.text);
  if ((m.kind == model::MsgKind::ToolCall || m.kind == model::MsgKind::ToolResult) && m.name)
    return *m.name + " · " + text;
  return text;
}

// One assistant reply of a Claude Code log, over the lines that share its id.
struct Reply {
  // Timestamp of the first log line seen with this reply's id.
  std::optional<std::int64_t> ts;
  // Largest output_tokens among the reply's lines.
  std::int64_t output = 0;
  // Summed content estimate across the reply's lines; load treats the gap between this and output
  // as unlogged thinking.
  std::int64_t visible = 0;
};

struct Measure {
  // Measured tokens of each log line holding indexed messages, keyed by the same offset as
  // model::Message::offset.
  std::unordered_map<std::int64_t, std::int64_t> lines;  // by source offset
  std::vector<Item> attachments;
  // Reply ids in first-seen order, so the inferred thinking items are added in log order before
  // the final sort.
  std::vector<std::string> reply_order;
  std::unordered_map<std::string, Reply> replies;
};

constexpr std::string_view kAttachment = "\"type\":\"attachment\"";

// Only lines that hold indexed messages, attachments or, for Claude logs, usage figures are
// parsed; the substring tests let other lines pass unparsed. One line can feed several of the
// tallies below.
void measure_line(std::string_view line, std::int64_t offset, bool claude,
                  const std::unordered_set<std::int64_t>& offsets, logjson::LineParser& parser, Measure& m) {
  const bool message_line = offsets.contains(offset);
  const bool attachment = line.find(kAttachment) != std::string_view::npos;
  const bool usage = claude && line.find("\"output_tokens\"") != std::string_view::npos;
  if (!message_line && !attachment && !usage) return;
  const auto v = parser.parse(line);
  if (!v) return;
  std::optional<std::int64_t> ts;
  if (const auto stamp = logjson::get_str(*v, "timestamp")) ts = timefmt::rfc3339_ms(*stamp);

  if (message_line) {
    // The body is taken from "message", else "payload", else the whole record. It is measured with
    // counting off, so only content members, input objects and images count.
    std::optional<logjson::Value> body = logjson::get(*v, "message");
    if (!body) body = logjson::get(*v, "payload");
    if (!body) body = *v;
    m.lines[offset] = value_tokens(body, false);
  }
  if (attachment) {
    const std::optional<logjson::Value> att = logjson::get(*v, "attachment");
    const std::int64_t tokens = value_tokens(att, true);
    // Attachments with nothing countable are left out. The rest become Injected items with seq -1,
    // labelled by their own type.
    if (tokens >= 1) {
      std::string type = "attachment";
      if (att) {
        if (const auto t = logjson::get_str(*att, "type")) type = std::string(*t);
      }
      m.attachments.push_back(Item{ts, "注入 · " + type, -1, tokens, model::MsgKind::Meta, Part::Injected});
    }
  }
  // Claude assistant lines are grouped by message id, and lines without an id share the empty key.
  // output keeps the largest value seen, while visible adds each line's content.
  if (claude && logjson::get_str(*v, "type") == "assistant") {
    const std::optional<logjson::Value> msg = logjson::get(*v, "message");
    std::string key;
    std::int64_t output = 0;
    std::int64_t visible = 0;
    if (msg) {
      if (const auto id = logjson::get_str(*msg, "id")) key = std::string(*id);
      if (const auto u = logjson::get(*msg, "usage")) output = logjson::get_i64(*u, "output_tokens").value_or(0);
      visible = value_tokens(logjson::get(*msg, "content"), true);
    }
    auto [it, added] = m.replies.try_emplace(key);
    if (added) {
      m.reply_order.push_back(key);
      it->second.ts = ts;
    }
    it->second.output = std::max(it->second.output, output);
    it->second.visible += visible;
  }
}

// Paths containing '#' or ending in .zstd are not read, so their messages keep the unscaled
// estimates.
bool readable_log(std::string_view path) {
  return path.find('#') == std::string_view::npos && !path.ends_with(".zstd");
}

// estimate × measured ÷ sum, to the nearest integer, halves away from zero.
std::int64_t share(std::int64_t estimate, std::int64_t measured, std::int64_t sum) {
  // 128-bit arithmetic keeps estimate × measured from overflowing; sum must not be zero. Example:
  // estimate 3, measured 10, sum 4 gives num 30 and twice 64, and 64 / 8 = 8, so 7.5 rounds to 8.
  const __int128 num = static_cast<__int128>(estimate) * measured;
  const __int128 twice = 2 * num + (num >= 0 ? sum : -sum);
  return static_cast<std::int64_t>(twice / (2 * static_cast<__int128>(sum)));
}

}  // namespace

// The final return covers a kind value outside the listed enumerators.
Part part_of(model::MsgKind kind) {
  switch (kind) {
    case model::MsgKind::User: return Part::User;
    case model::MsgKind::Assistant: return Part::Reply;
    case model::MsgKind::Thinking: return Part::Thinking;
    case model::MsgKind::ToolCall: return Part::ToolCall;
    case model::MsgKind::ToolResult: return Part::ToolResult;
    case model::MsgKind::Meta: return Part::Injected;
  }
  return Part::Injected;
}

// Each character in the counts_whole ranges is one token; all other characters together are
// divided by 3.6 and rounded. Example: "你好abc" gives 2 + round(3 / 3.6) = 3, and empty text gives
// 0.
std::int64_t estimate_tokens(std::string_view text) {
  std::int64_t whole = 0;
  std::int64_t other = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (counts_whole(next_char(text, i))) {
      ++whole;
    } else {
      ++other;
    }
  }
  return whole + static_cast<std::int64_t>(std::llround(static_cast<double>(other) / 3.6));
}

// An error from either index query ends the load and is returned.
Result<ContextData> load(index::Reader& db, const model::SessionInfo& session) {
  ContextData data;
  LV_TRY(data.calls, db.session_calls(session.key));
  LV_TRY(const std::vector<model::Message> messages, db.messages(session.key));
  const bool claude = session.agent == model::Agent::Claude;

  // The window comes from the latest call whose model has a known context window; if no call has
  // one, data.window keeps its default.
  for (auto it = data.calls.rbegin(); it != data.calls.rend(); ++it) {
    if (const auto window = pricing::context_window(it->model)) {
      data.window = static_cast<std::int64_t>(*window);
      break;
    }
  }
  // Compactions are the times of the timestamped messages named compact, kept in message order.
  for (const model::Message& m : messages) {
    if (m.name == "compact" && m.ts) data.compactions.push_back(*m.ts);
  }

  Measure measure;
  if (readable_log(session.file_path)) {
    std::unordered_set<std::int64_t> offsets;
    // Offsets of the indexed messages tell measure_line which log lines to measure.
    for (const model::Message& m : messages) offsets.insert(m.offset);
    logjson::LineParser parser;
    // A log that cannot be read leaves the estimates unscaled; a gone one is
    // measured from its archived copy.
    const archive::LogOrArchive lines(archive::location());
    (void)lines.lines(session.file_path, 0, [&](std::string_view line, std::uint64_t offset) {
      measure_line(line, static_cast<std::int64_t>(offset), claude, offsets, parser, measure);
    });
  }
  // True only if at least one message line was read and parsed.
  data.measured = !measure.lines.empty();

  std::vector<std::int64_t> estimates;
  estimates.reserve(messages.size());
  std::unordered_map<std::int64_t, std::int64_t> line_sums;
  // Every message counts at least 1, so each line's sum is positive and share never divides by
  // zero. Messages from one log line add up in line_sums.
  for (const model::Message& m : messages) {
    estimates.push_back(std::max<std::int64_t>(1, estimate_tokens(m.text)));
    line_sums[m.offset] += estimates.back();
  }
  const bool codex = session.agent == model::Agent::Codex;
  // A message on a measured line gets a share of the line's measurement in proportion to its
  // estimate: estimates 30 and 10 on a line measured at 100 give 75 and 25. Unmeasured messages
  // keep their estimate. Codex thinking messages are skipped; their size comes from the calls'
  // reasoning counts below.
  for (std::size_t i = 0; i < messages.size(); ++i) {
    const model::Message& m = messages[i];
    if (codex && m.kind == model::MsgKind::Thinking) continue;
    std::int64_t tokens = estimates[i];
    if (const auto it = measure.lines.find(m.offset); it != measure.lines.end())
      tokens = share(estimates[i], it->second, line_sums[m.offset]);
    data.items.push_back(Item{m.ts, label_of(m), m.seq, tokens, m.kind, part_of(m.kind)});
  }

  for (Item& a : measure.attachments) data.items.push_back(std::move(a));
  // For Claude, thinking missing from the log is inferred per reply as output minus visible, and
  // only when that gap exceeds 200. Other agents get one thinking item per call that reports
  // reasoning tokens.
  if (claude) {
    for (const std::string& key : measure.reply_order) {
      const Reply& r = measure.replies.at(key);
      if (r.output - r.visible > 200)
        data.items.push_back(Item{r.ts, "思考（日志未记录原文，按输出 token 推算）", -1, r.output - r.visible,
                                  model::MsgKind::Thinking, Part::Thinking});
    }
  } else {
    for (const index::UsageCall& c : data.calls) {
      if (c.reasoning > 0)
        data.items.push_back(Item{c.ts, "推理（加密，按用量记录的 reasoning token）", -1, c.reasoning,
                                  model::MsgKind::Thinking, Part::Thinking});
    }
  }
  // Items without a timestamp sort as time 0, and items with equal times keep the order in which
  // they were added above.
  std::stable_sort(data.items.begin(), data.items.end(),
                   [](const Item& a, const Item& b) { return a.ts.value_or(0) < b.ts.value_or(0); });
  // Only non-Claude snapshots drop thinking that precedes the latest prompt.
  data.keeps_thinking = claude;
  return data;
}

namespace {

// A call's context: fresh input plus cache writes and cache reads; output is not included.
std::int64_t context_size(const index::UsageCall& c) { return c.input + c.cache_writes + c.cache_reads; }

}  // namespace

// The list always starts with the latest call. Next comes the largest-context call if it differs,
// with the later call winning ties. Then, for each of the last five compactions, comes the call
// base::last_before picks for it. A call already listed is not repeated, and a compaction with no
// such call is skipped. With 7 compactions, from is 2 and the labels run 第 3 … 第 7 次压缩前.
std::vector<Moment> ContextData::moments() const {
  std::vector<Moment> out;
  if (calls.empty()) return out;
  const std::size_t last = calls.size() - 1;
  out.push_back({last, "最新"});
  std::size_t peak = 0;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (context_size(calls[i]) >= context_size(calls[peak])) peak = i;
  }
  if (peak != last) out.push_back({peak, "峰值"});
  const std::size_t from = compactions.size() > 5 ? compactions.size() - 5 : 0;
  const std::vector<std::optional<std::size_t>> befores =
      base::last_before(calls.size(), std::span(compactions).subspan(from), [this](std::size_t i) { return calls[i].ts; });
  for (std::size_t n = from; n < compactions.size(); ++n) {
    const std::optional<std::size_t> before = befores[n - from];
    if (!before) continue;
    const bool listed =
        std::any_of(out.begin(), out.end(), [&](const Moment& m) { return m.index == *before; });
    if (!listed) out.push_back({*before, "第 " + std::to_string(n + 1) + " 次压缩前"});
  }
  return out;
}

// An out-of-range index gives nullopt. The window runs from the latest compaction at or before the
// call's time, or from the very start if there is none, up to that time. Items without a timestamp
// never enter it.
std::optional<ContextSnapshot> ContextData::snapshot(std::size_t index) const {
  if (index >= calls.size()) return std::nullopt;
  const index::UsageCall& call = calls[index];
  const std::int64_t t = call.ts;
  std::int64_t start = std::numeric_limits<std::int64_t>::min();
  for (std::int64_t c : compactions) {
    if (c <= t) start = std::max(start, c);
  }
  std::vector<const Item*> window;
  for (const Item& item : items) {
    if (item.ts && *item.ts >= start && *item.ts <= t) window.push_back(&item);
  }
  // When thinking is not kept, thinking items older than the latest user message in the window are
  // left out of the sums.
  if (!keeps_thinking) {
    std::int64_t last_user = std::numeric_limits<std::int64_t>::min();
    for (const Item* item : window) {
      if (item->kind == model::MsgKind::User) last_user = std::max(last_user, *item->ts);
    }
    std::erase_if(window, [&](const Item* item) { return item->part == Part::Thinking && *item->ts < last_user; });
  }

  ContextSnapshot snap;
  snap.index = index;
  snap.ts = t;
  snap.total = context_size(call);
  // Every part starts at zero, so parts with no items in the window still appear.
  for (std::size_t p = 0; p < kParts; ++p) snap.parts[p] = {static_cast<Part>(p), 0};
  for (const Item* item : window) {
    snap.parts[static_cast<std::size_t>(item->part)].second += item->tokens;
    snap.counted += item->tokens;
  }
  // The slot of the Part valued 0 is overwritten with whatever the call used beyond the counted
  // items, floored at 0: total 50000 and counted 42000 give 8000.
  snap.parts[0].second = std::max<std::int64_t>(0, snap.total - snap.counted);
  // The 15 largest, ties in time order: the window keeps the items' order,
  // so their addresses break ties as a stable sort would.
  std::vector<const Item*> ranked = std::move(window);
  const std::size_t kept = std::min<std::size_t>(ranked.size(), 15);
  std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(kept), ranked.end(),
                    [](const Item* a, const Item* b) { return a->tokens != b->tokens ? a->tokens > b->tokens : std::less<>{}(a, b); });
  ranked.resize(kept);
  snap.top.reserve(ranked.size());
  // Copies the ranked items, so the snapshot holds no pointers into items.
  for (const Item* item : ranked) snap.top.push_back(*item);
  return snap;
}

}  // namespace lumivore_core::context
