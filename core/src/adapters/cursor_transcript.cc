/*
 * Turns a JSON Lines agent transcript into a model::FileDelta holding messages, counts, a first
 * prompt and a time range. It can resume from a byte offset, using a ParseState that is carried
 * from one parse to the next. parse_transcript sets the session key and kind from the file's path.
 * It takes the project folder from the state database's conversation, or else from the
 * slug-encoded folder name, and then passes each line to a TranscriptReader. The reader splits
 * user texts with parse_user_text; a <timestamp> block sets the time given to every later message
 * until the next one, and lines before any timestamp get the file's mtime.
 */
#include "adapters/cursor_transcript.h"

#include <algorithm>
#include <array>
#include <vector>

#include "adapters/cursor.h"
#include "adapters/helpers.h"
#include "adapters/line_reader.h"
#include "adapters/store_ro.h"
#include "model/text.h"
#include "base/timefmt.h"
#include "base/utf8.h"

namespace lumivore_core::adapters::cursor {
namespace {

namespace fs = std::filesystem;
using model::MsgKind;

// Bounds the recursion of walk: a slug that would need this many path levels or more finds no
// folder.
constexpr int kMaxDepth = 25;

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool starts_with_nocase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (lower(s[i]) != lower(prefix[i])) return false;
  }
  return true;
}

// A small cursor over the date text for the format
// "%A, %b %d, %Y, %I:%M %p": names match without regard to case, a weekday
// may be abbreviated, a space in the format matches any run of white space.
class DateScanner {
 public:
  explicit DateScanner(std::string_view s) : s_(s) {}

  bool done() const { return s_.empty(); }

  // Skips space, tab, newline and carriage return, so each single space in the format may match
  // any run of these.
  void spaces() {
    while (!s_.empty() && (s_.front() == ' ' || s_.front() == '\t' || s_.front() == '\n' || s_.front() == '\r'))
      s_.remove_prefix(1);
  }

  bool literal(char c) {
    if (s_.empty() || s_.front() != c) return false;
    s_.remove_prefix(1);
    return true;
  }

  // Index in `names` of the name the text starts with: its first three
  // letters (all of a shorter name), then, when `full` is allowed,
  // optionally the rest of it.
  template <std::size_t N>
  std::optional<int> name(const std::array<std::string_view, N>& names, bool full) {
    // The first entry whose three-letter head matches wins. With `full`, a partial tail is not
    // consumed: "Mond," consumes only "Mon" and leaves "d,", so the caller's next literal(',')
    // fails.
    for (std::size_t i = 0; i < N; ++i) {
      const std::string_view whole = names[i];
      const std::string_view head = whole.substr(0, 3);
      if (!starts_with_nocase(s_, head)) continue;
      s_.remove_prefix(head.size());
      if (full && starts_with_nocase(s_, whole.substr(head.size()))) s_.remove_prefix(whole.size() - head.size());
      return static_cast<int>(i);
    }
    return std::nullopt;
  }

  // Reads at most max_digits ASCII digits and leaves the rest for the next check to refuse. For
  // example, number(2) on "123," returns 12 and leaves "3,", so the following literal(',') fails.
  std::optional<std::int64_t> number(std::size_t max_digits) {
    std::size_t n = 0;
    std::int64_t v = 0;
    while (n < s_.size() && n < max_digits && s_[n] >= '0' && s_[n] <= '9') v = v * 10 + (s_[n++] - '0');
    if (n == 0) return std::nullopt;
    s_.remove_prefix(n);
    return v;
  }

 private:
  std::string_view s_;
};

constexpr std::array<std::string_view, 7> kWeekdays = {"Monday", "Tuesday", "Wednesday", "Thursday",
                                                        "Friday", "Saturday", "Sunday"};
constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<std::string_view, 2> kMeridiems = {"AM", "PM"};

// Gregorian rule: a century year is a leap year only when it is divisible by 400.
bool leap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

std::int64_t days_in_month(std::int64_t y, int m) {
  static constexpr std::array<std::int64_t, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // m must be 1..12. parse_wall_time always passes a kMonths index plus one.
  return m == 2 && leap(y) ? 29 : kDays[static_cast<std::size_t>(m - 1)];
}

// "Monday, Jan 05, 2026, 03:04 PM" as epoch ms of that wall time taken as
// UTC. The weekday must be the date's.
std::optional<std::int64_t> parse_wall_time(std::string_view s) {
  // Each step consumes input, so the checks must run in the format's field order. Any text left
  // after the meridiem refuses the whole stamp.
  DateScanner in(s);
  const std::optional<int> weekday = in.name(kWeekdays, true);
  if (!weekday || !in.literal(',')) return std::nullopt;
  in.spaces();
  const std::optional<int> month0 = in.name(kMonths, false);
  if (!month0) return std::nullopt;
  in.spaces();
  const std::optional<std::int64_t> day = in.number(2);
  if (!day || !in.literal(',')) return std::nullopt;
  in.spaces();
  const std::optional<std::int64_t> year = in.number(6);
  if (!year || !in.literal(',')) return std::nullopt;
  in.spaces();
  const std::optional<std::int64_t> hour12 = in.number(2);
  if (!hour12 || !in.literal(':')) return std::nullopt;
  const std::optional<std::int64_t> minute = in.number(2);
  if (!minute) return std::nullopt;
  in.spaces();
  const std::optional<int> pm = in.name(kMeridiems, false);
  if (!pm || !in.done()) return std::nullopt;

  const int month = *month0 + 1;
  // Ranges are checked only after the whole text is scanned. The day is checked against that
  // month's length in that year, so February 29 passes only in leap years; the hour must be 1..12
  // and the minute at most 59. number reads digits only, so no value is negative.
  if (*day < 1 || *day > days_in_month(*year, month) || *hour12 < 1 || *hour12 > 12 || *minute > 59)
    return std::nullopt;
  const std::int64_t days = timefmt::days_from_civil(*year, static_cast<unsigned>(month), static_cast<unsigned>(*day));
  // 1970-01-01 was a Thursday (index 3 from Monday).
  if (((days % 7 + 7 + 3) % 7) != *weekday) return std::nullopt;
  // Converts to a 24-hour clock: 12 AM gives 0, 12 PM gives 12, and 3 PM gives 3 + 12 = 15.
  const std::int64_t hour = *hour12 % 12 + (*pm == 1 ? 12 : 0);
  // Hours and minutes are folded into minutes and then multiplied by 60'000 ms; seconds are always
  // zero.
  return ((days * 24 + hour) * 60 + *minute) * 60'000;
}

// "UTC", "UTC+8", "UTC-05:30": seconds east of UTC; beyond a day refused.
std::optional<std::int64_t> parse_utc_offset(std::string_view s) {
  // The prefix is case-sensitive, so "utc+8" and "GMT+8" are both refused.
  if (!s.starts_with("UTC")) return std::nullopt;
  s.remove_prefix(3);
  if (s.empty()) return 0;
  std::int64_t sign = 1;
  if (s.front() == '+' || s.front() == '-') {
    sign = s.front() == '-' ? -1 : 1;
    s.remove_prefix(1);
  }
  DateScanner in(s);
  // More digits than this can only be refused.
  const std::optional<std::int64_t> hours = in.number(6);
  if (!hours) return std::nullopt;
  std::int64_t minutes = 0;
  // The ":MM" part is optional. Only the total is bounded below; for example, "UTC+05:30" gives 5
  // * 3600 + 30 * 60 = 19800 seconds.
  if (in.literal(':')) {
    const std::optional<std::int64_t> m = in.number(6);
    if (!m) return std::nullopt;
    minutes = *m;
  }
  if (!in.done()) return std::nullopt;
  const std::int64_t seconds = *hours * 3600 + minutes * 60;
  // 86399 is the last second of a day: "UTC+23:59" gives 86340 and passes, while "UTC+24" gives
  // 86400 and is refused. The sign is applied after the check, so the bound holds both east and
  // west.
  if (seconds > 86399) return std::nullopt;
  return sign * seconds;
}

// Splits at the last " (", so the zone is the tail in parentheses. Every trailing ')' is stripped,
// so "(UTC))" still reads as "UTC"; a stamp with no " (" is refused.
std::optional<std::int64_t> parse_timestamp(std::string_view block) {
  block = utf8::trim(block);
  const auto paren = block.rfind(" (");
  if (paren == std::string_view::npos) return std::nullopt;
  std::string_view zone = block.substr(paren + 2);
  while (zone.ends_with(')')) zone.remove_suffix(1);
  const std::optional<std::int64_t> wall = parse_wall_time(utf8::trim(block.substr(0, paren)));
  const std::optional<std::int64_t> offset = parse_utc_offset(zone);
  if (!wall || !offset) return std::nullopt;
  // A wall time at UTC+8 is eight hours ahead of UTC, so 28'800 s * 1000 is subtracted; a negative
  // offset adds time instead.
  return *wall - *offset * 1000;
}

std::string open_tag(std::string_view tag) { return "<" + std::string(tag) + ">"; }
std::string close_tag(std::string_view tag) { return "</" + std::string(tag) + ">"; }

// Erases from the first "<tag>" through the end of the first "</tag>". Both searches start at the
// beginning of the text, so a close that comes before the open, or a missing tag, leaves the text
// unchanged. Only one block is cut per call.
void cut_block(std::string& text, std::string_view tag) {
  const std::string open = open_tag(tag);
  const std::string close = close_tag(tag);
  const auto at = text.find(open);
  const auto end = text.find(close);
  if (at == std::string::npos || end == std::string::npos || end < at) return;
  text.erase(at, end + close.size() - at);
}

void erase_all(std::string& text, std::string_view what) {
  // Each new search starts at the same index, because the erase has shifted the following text
  // into place.
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at)) text.erase(at, what.size());
}

// Backtracking descent: `rest` is the part of the slug still to be matched below `folder`. A
// candidate is a subdirectory whose slug equals `rest`, or is a prefix of `rest` followed by '-'.
// For example, with rest "my-app-src" under a folder holding both "my-app" and "my", both are
// tried: "my-app" first with "src" left, then "my" with "app-src" left.
std::optional<fs::path> walk(const fs::path& folder, std::string_view rest, int depth) {
  // An empty rest means `folder` itself is the answer, even at the top, so an empty slug returns
  // the starting folder.
  if (rest.empty()) return folder;
  if (depth >= kMaxDepth) return std::nullopt;
  std::error_code ec;
  // The error_code overload does not throw, so an unreadable or missing path simply yields no
  // match.
  if (!fs::is_directory(folder, ec)) return std::nullopt;
  struct Candidate {
    std::size_t len;
    fs::path path;
  };
  std::vector<Candidate> candidates;
  for (const fs::directory_entry& e : dir_entries(folder)) {
    const std::string s = slug(utf8::lossy(e.path().filename().native()));
    // Names made only of non-alphanumeric characters have empty slugs, which would prefix-match
    // anything, so they are skipped.
    if (s.empty()) continue;
    if (rest != s && !(rest.starts_with(s) && rest.size() > s.size() && rest[s.size()] == '-')) continue;
    std::error_code dir_ec;
    if (!fs::is_directory(e.path(), dir_ec)) continue;
    candidates.push_back({s.size(), e.path()});
  }
  // Longest slug first, so a combined name like "my-app" is tried before "my". Ties are broken by
  // path, which gives a stable order.
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    return a.len != b.len ? a.len > b.len : a.path < b.path;
  });
  for (const Candidate& c : candidates) {
    std::string_view next = rest.substr(c.len);
    while (next.starts_with('-')) next.remove_prefix(1);
    // The first branch that matches completely wins. A failed branch falls through to the next,
    // shorter candidate.
    if (auto found = walk(c.path, next, depth + 1)) return found;
  }
  return std::nullopt;
}

// What the state database knows of a transcript's conversation.
struct Conversation {
  std::optional<std::string> workspace;
  std::vector<std::string> repos;
};

// Copies the composer record's fields into `delta` via conversation_fields and returns its
// workspace and repo paths. A failed open, or no record for `id`, returns an empty Conversation
// and leaves `delta` unchanged.
Conversation read_conversation(const fs::path& state_db, std::string_view id, model::FileDelta& delta) {
  Conversation out;
  auto conn = store_ro::open(state_db);
  if (!conn) return out;
  logjson::LineParser parser;
  const std::optional<logjson::Value> composer = fetch_composer(*conn, id, parser);
  if (!composer) return out;
  conversation_fields(*composer, delta);
  logjson::Value v;
  if (composer->at_pointer("/workspaceIdentifier/uri/fsPath").get(v) == simdjson::SUCCESS) {
    if (auto s = logjson::str(v)) out.workspace = std::string(*s);
  }
  if (auto repos = logjson::get_array(*composer, "trackedGitRepos")) {
    for (logjson::Value repo : *repos) {
      // Keeps only string repoPath values; other entries are skipped.
      if (auto p = logjson::get_str(repo, "repoPath")) out.repos.emplace_back(*p);
    }
  }
  return out;
}

// With levels = 2, a path .../<conv>/subagents/<id>.jsonl gives <conv>. With levels = 3, a path
// .../<folder>/agent-transcripts/<conv>/<id>.jsonl gives <folder>.
std::string ancestor_name(const fs::path& path, int levels) {
  fs::path p = path;
  for (int i = 0; i < levels; ++i) p = p.parent_path();
  return utf8::lossy(p.filename().native());
}

// Folds a transcript's lines into one FileDelta in file order and remembers the current turn's
// time across lines. read_line is its only entry point. delta_ and state_ are references the
// caller must keep alive while the reader is used.
class TranscriptReader {
 public:
  TranscriptReader(model::FileDelta& delta, ParseState& state, bool subagent, std::int64_t fallback_ts)
      : delta_(delta), state_(state), subagent_(subagent), fallback_ts_(fallback_ts) {}

  void read_line(std::string_view line, std::uint64_t offset);

 private:
  void user(logjson::Array blocks);
  void assistant(logjson::Array blocks);
  void turn_ended(logjson::Value record);
  void restart();
  // Stretches the delta's range to include t; the first call sets both ends to t.
  void widen(std::int64_t t) {
    delta_.created_at = std::min(delta_.created_at.value_or(t), t);
    delta_.updated_at = std::max(delta_.updated_at.value_or(t), t);
  }
  void add(std::int64_t ts, MsgKind kind, std::string text, std::optional<std::string> name = std::nullopt,
           std::optional<std::string> detail = std::nullopt, bool is_error = false) {
    // Each message is stamped with the byte offset of the line it came from.
    add_message(delta_.messages, ts, offset_, kind, std::move(text), std::move(name), std::move(detail), is_error);
  }
  // Uses the latest parsed <timestamp>, or the file's mtime if none has been seen.
  std::int64_t turn_time() const { return turn_ts_.value_or(fallback_ts_); }

  model::FileDelta& delta_;
  ParseState& state_;
  const bool subagent_;
  const std::int64_t fallback_ts_;
  // Only user texts set this. restart does not clear it, so messages after a side chat keep the
  // earlier turn's time.
  std::optional<std::int64_t> turn_ts_;
  std::int64_t offset_ = 0;
  logjson::LineParser parser_;
};

void TranscriptReader::read_line(std::string_view line, std::uint64_t offset) {
  const std::optional<logjson::Value> root = read_record(parser_, line, delta_);
  if (!root) return;
  // offset_ changes only for lines that read as a record, so a skipped line tags nothing.
  offset_ = static_cast<std::int64_t>(offset);
  const std::optional<std::string_view> role = logjson::get_str(*root, "role");
  // The role is checked first, and the type only for records without a user or assistant role. A
  // role record without a content array is dropped.
  if (role == "user" || role == "assistant") {
    const std::optional<logjson::Value> message = logjson::get(*root, "message");
    const std::optional<logjson::Array> blocks = message ? logjson::get_array(*message, "content") : std::nullopt;
    if (!blocks) return;
    if (role == "user") {
      user(*blocks);
    } else {
      assistant(*blocks);
    }
  } else if (logjson::get_str(*root, "type") == "turn_ended") {
    turn_ended(*root);
  }
}

// A side chat in a sub-agent's transcript starts the conversation over.
void TranscriptReader::restart() {
  // Discards everything gathered so far and sets full_replace, so the stored session is replaced
  // rather than appended to. Clearing has_prompt makes the next query the first prompt.
  delta_.messages.clear();
  delta_.user_msgs = 0;
  delta_.assistant_msgs = 0;
  delta_.first_prompt.reset();
  delta_.created_at.reset();
  delta_.updated_at.reset();
  state_.has_prompt = false;
  delta_.full_replace = true;
}

void TranscriptReader::user(logjson::Array blocks) {
  for (logjson::Value block : blocks) {
    const std::optional<std::string_view> text = logjson::get_str(block, "text");
    if (!text) continue;
    UserText u = parse_user_text(*text);
    // The restart happens before this block's own timestamp, context and query are recorded, so
    // the side chat's opening text survives it.
    if (u.guardrail && subagent_) restart();
    if (u.ts) {
      turn_ts_ = u.ts;
      widen(*u.ts);
    }
    // Read after a possible update, so a timestamp in this block dates this block's own messages.
    const std::int64_t ts = turn_time();
    if (!u.context.empty()) add(ts, MsgKind::Meta, model::clip(u.context, kTextChars));
    if (u.query) {
      ++delta_.user_msgs;
      // has_prompt travels in the ParseState between resumed parses, so a later parse never
      // replaces the first prompt unless restart cleared it.
      if (!state_.has_prompt) {
        delta_.first_prompt = first_line(*u.query, kTitleChars);
        state_.has_prompt = true;
      }
      add(ts, MsgKind::User, model::clip(*u.query, kTextChars));
    }
  }
}

void TranscriptReader::assistant(logjson::Array blocks) {
  // Every block of one assistant line shares the current turn's time.
  const std::int64_t ts = turn_time();
  for (logjson::Value block : blocks) {
    const std::optional<std::string_view> type = logjson::get_str(block, "type");
    if (type == "text") {
      // Blank text is neither counted nor stored.
      if (auto t = logjson::get_str(block, "text"); t && !blank(*t)) {
        ++delta_.assistant_msgs;
        add(ts, MsgKind::Assistant, model::clip(*t, kTextChars));
      }
    } else if (type == "thinking" || type == "reasoning") {
      // Uses the "thinking" field first and falls back to "text", which is where "reasoning"
      // blocks carry their content.
      std::optional<std::string_view> t = logjson::get_str(block, "thinking");
      if (!t) t = logjson::get_str(block, "text");
      if (t && !blank(*t)) add(ts, MsgKind::Thinking, model::clip(*t, kThinkingChars));
    } else if (type == "tool_use") {
      const std::optional<logjson::Value> input = logjson::get(block, "input");
      std::string name(logjson::get_str(block, "name").value_or("tool"));
      // A missing input gives "null" as both summary and detail, and a missing name becomes
      // "tool". Block types other than the four handled here are ignored.
      add(ts, MsgKind::ToolCall, input ? input_summary(*input) : "null", std::move(name),
          input ? pretty_clip(*input, kToolChars) : "null");
    }
  }
}

void TranscriptReader::turn_ended(logjson::Value record) {
  const std::int64_t ts = turn_time();
  const std::optional<std::string_view> status = logjson::get_str(record, "status");
  // Only "aborted" and "error" add a message; any other status, or none, adds nothing.
  if (status == "aborted") {
    add(ts, MsgKind::Meta, "Interrupted", "interrupted");
  } else if (status == "error") {
    std::string_view error = logjson::get_str(record, "error").value_or("");
    // An empty or absent error gets a generic text; the message is still flagged as an error.
    if (error.empty()) error = "Turn failed";
    add(ts, MsgKind::Meta, model::clip(error, kToolChars), "error", std::nullopt, true);
  }
}

}  // namespace

// Takes the first <timestamp> and <user_query> blocks. The image marker is appended to the query
// if "<image_files>" or "[Image]" appears anywhere in the text. The context is the text with the
// first block of each of the three tags and every "[Image]" removed, then trimmed; other tags,
// including the side-chat marker, stay. For example, "<user_query> </user_query>[Image]" trims to
// an empty query plus the marker, giving "\n[Image]".
UserText parse_user_text(std::string_view text) {
  UserText out;
  // An unparseable stamp leaves ts empty, but its block is still cut from the context.
  if (auto block = tag_content(text, "timestamp")) out.ts = parse_timestamp(*block);
  out.guardrail = text.find("<side_chat_guardrail>") != std::string_view::npos;
  if (auto q = tag_content(text, "user_query")) {
    std::string query(utf8::trim(*q));
    if (text.find("<image_files>") != std::string_view::npos || text.find("[Image]") != std::string_view::npos)
      query += "\n[Image]";
    if (!blank(query)) out.query = std::move(query);
  }
  std::string context(text);
  for (std::string_view tag : {"timestamp", "user_query", "image_files"}) cut_block(context, tag);
  erase_all(context, "[Image]");
  out.context = std::string(utf8::trim(context));
  return out;
}

// The close tag is searched for only after the open tag, so "</t><t>x" has no content, and the
// content ends at the first close that follows.
std::optional<std::string_view> tag_content(std::string_view text, std::string_view tag) {
  const std::string open = open_tag(tag);
  const auto at = text.find(open);
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t begin = at + open.size();
  const auto end = text.find(close_tag(tag), begin);
  if (end == std::string_view::npos) return std::nullopt;
  return text.substr(begin, end - begin);
}

// Keeps ASCII letters and digits and writes one '-' for each run of other bytes between kept ones.
// Each byte of a multi-byte UTF-8 character counts as "other", so "héllo" gives "h-llo".
std::string slug(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  bool gap = false;
  for (char c : name) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!keep) {
      gap = true;
      continue;
    }
    // No dash is written while `out` is empty, and a trailing gap is never written, so "--a--"
    // gives "a".
    if (gap && !out.empty()) out += '-';
    gap = false;
    out += c;
  }
  return out;
}

std::optional<fs::path> decode_slug(std::string_view folder) { return walk("/", folder, 0); }

namespace detail {
std::optional<fs::path> decode_slug_from(const fs::path& top, std::string_view folder) { return walk(top, folder, 0); }
}  // namespace detail

// Transcripts are identified by file name: the stem is both the native id and the key suffix. A
// transcript directly inside a "subagents" folder is a sub-agent, and its parent key comes from
// the conversation folder two levels up. The project path is chosen in order: the store's
// non-empty workspace, then a tracked repo whose slug equals the project folder, then, only on a
// parse from offset 0, the decoded folder name unless it is "empty-window". After reading, the
// file's mtime widens the time range if any bytes were read, and the state is saved with the
// delta's key for the next resume.
Result<model::FileDelta> parse_transcript(const FileRef& file, std::uint64_t start, ParseState state,
                                          const fs::path& state_db, const LineSource& lines) {
  const std::string id = utf8::lossy(file.path.stem().native());
  const bool subagent = file.path.parent_path().filename() == "subagents";
  model::FileDelta delta = model::FileDelta::make(file, start, "cursor:" + id);
  delta.native_id = id;
  if (subagent) {
    delta.parent_key = "cursor:" + ancestor_name(file.path, 2);
    delta.kind = model::SessionKind::Subagent;
  } else {
    delta.kind = model::SessionKind::Main;
  }

  const Conversation conversation = read_conversation(state_db, id, delta);
  // The project folder sits three levels above a main transcript and four above a sub-agent's.
  const std::string folder = ancestor_name(file.path, subagent ? 4 : 3);
  if (conversation.workspace && !conversation.workspace->empty()) {
    delta.project_path = *conversation.workspace;
  } else if (auto repo = std::find_if(conversation.repos.begin(), conversation.repos.end(),
                                      [&](const std::string& r) { return slug(r) == folder; });
             repo != conversation.repos.end()) {
    delta.project_path = *repo;
  } else if (start == 0 && !folder.empty() && folder != "empty-window") {
    // Decoding walks the real filesystem, so it runs only on a parse from the start.
    if (auto decoded = decode_slug(folder)) delta.project_path = utf8::lossy(decoded->native());
  }

  // The file's mtime dates messages that come before any timestamp.
  TranscriptReader reader(delta, state, subagent, file.mtime);
  auto read = lines.lines(file.path, start,
                          [&](std::string_view line, std::uint64_t offset) { reader.read_line(line, offset); });
  if (!read) return fail(std::move(read).error());
  delta.offset = read->end;
  delta.skipped_lines = read->skipped;
  // When the read advanced, the mtime widens the range: a stamp of kT with an mtime of 50 gives
  // created 50 and updated kT.
  if (read->end > start) {
    delta.created_at = std::min(delta.created_at.value_or(file.mtime), file.mtime);
    delta.updated_at = std::max(delta.updated_at.value_or(file.mtime), file.mtime);
  }
  state.key = delta.key;
  delta.state = state.to_json();
  return delta;
}

}  // namespace lumivore_core::adapters::cursor
