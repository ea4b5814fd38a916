/*
 * Helpers shared by the log adapters, in three groups: JSON-to-text conversions (content
 * flattening, one-line tool summaries, a size-bounded pretty printer), file discovery (directory
 * listing and a recursive walk for .jsonl logs), and bookkeeping on a FileDelta or ParseState
 * while records are read. The walk opens each directory by descriptor relative to its parent. It
 * reuses one prefix string across recursion and restores its length after each child.
 * remember_tool and take_tool_name share ParseState::tool_names: a name stored for a call id is
 * moved out and erased when that id's result is read. Times pass through log_time, so anything
 * past kLastMs reads as absent.
 */
#include "adapters/helpers.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "model/text.h"
#include "base/timefmt.h"
#include "base/utf8.h"

namespace lumivore_core::adapters {
namespace {

// Puts a line feed only between non-empty output and the next text, so a leading empty text adds
// nothing: ["", "a"] gives "a", while ["a", ""] gives "a\n".
void append_line(std::string& out, std::string_view text) {
  if (!out.empty()) out += '\n';
  out += text;
}

// A non-empty text, or the texts of a non-empty array joined by spaces.
std::optional<std::string> summary_of(logjson::Value v) {
  // An empty text or an array with no text elements gives none, so input_summary moves on to its
  // next key: {"file_path":"","path":"/p/q"} gives "/p/q". Non-text array elements are skipped:
  // ["a",1,"b"] gives "a b".
  if (auto s = logjson::str(v)) {
    if (s->empty()) return std::nullopt;
    return first_line(*s, kSummaryChars);
  }
  logjson::Array array;
  if (v.get_array().get(array) != simdjson::SUCCESS) return std::nullopt;
  std::string joined;
  bool any = false;
  for (logjson::Value element : array) {
    auto s = logjson::str(element);
    if (!s) continue;
    if (any) joined += ' ';
    joined += *s;
    any = true;
  }
  if (!any) return std::nullopt;
  return first_line(joined, kSummaryChars);
}

// Writes JSON as nlohmann's dump(2) does ("key": value,
// two spaces per level, "[]" and "{}" for empty containers) until the output
// passes `limit` bytes.
class PrettyWriter {
 public:
  explicit PrettyWriter(std::size_t limit) : limit_(limit) {}

  // Indents one level per depth. A separator opens each element and close puts the bracket on its
  // own line at the parent's depth: {"a":1} at depth 0 becomes "{\n  \"a\": 1\n}". Once full, it
  // returns without closing brackets; pretty_clip's clip never reaches that far.
  void value(logjson::Value v, std::size_t depth) {
    if (full()) return;
    logjson::Array array;
    logjson::Object object;
    if (v.get_array().get(array) == simdjson::SUCCESS) {
      if (array.size() == 0) {
        out_ += "[]";
        return;
      }
      out_ += '[';
      bool first = true;
      for (logjson::Value element : array) {
        if (full()) return;
        separator(first, depth + 1);
        value(element, depth + 1);
      }
      close(']', depth);
    } else if (v.get_object().get(object) == simdjson::SUCCESS) {
      if (object.size() == 0) {
        out_ += "{}";
        return;
      }
      out_ += '{';
      bool first = true;
      for (auto member : object) {
        if (full()) return;
        separator(first, depth + 1);
        string(member.key);
        out_ += ": ";
        value(member.value, depth + 1);
      }
      close('}', depth);
    } else if (auto s = logjson::str(v)) {
      string(*s);
    } else {
      // Numbers, booleans and null are written as their compact JSON text, whole, so one such
      // value can push the output past the limit.
      out_ += logjson::compact(v);
    }
  }

  std::string& out() { return out_; }

 private:
  // Strictly greater: the writer stops only after the output has passed the limit, never before
  // reaching it.
  bool full() const { return out_.size() > limit_; }

  void separator(bool& first, std::size_t depth) {
    if (!first) out_ += ',';
    first = false;
    out_ += '\n';
    out_.append(2 * depth, ' ');
  }

  void close(char bracket, std::size_t depth) {
    out_ += '\n';
    out_.append(2 * depth, ' ');
    out_ += bracket;
  }

  void string(std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    out_ += '"';
    for (char c : s) {
      if (full()) return;
      switch (c) {
        case '"': out_ += "\\\""; break;
        case '\\': out_ += "\\\\"; break;
        case '\b': out_ += "\\b"; break;
        case '\f': out_ += "\\f"; break;
        case '\n': out_ += "\\n"; break;
        case '\r': out_ += "\\r"; break;
        case '\t': out_ += "\\t"; break;
        default:
          if (static_cast<unsigned char>(c) < 0x20) {
            out_ += "\\u00";
            out_ += kHex[(c >> 4) & 0xF];
            out_ += kHex[c & 0xF];
          } else {
            out_ += c;
          }
      }
    }
    out_ += '"';
  }

  std::size_t limit_;
  std::string out_;
};

// Converts the file clock to the system clock before taking milliseconds. A time before the epoch
// gives none, which file_mtime_ms turns into 0.
std::optional<std::int64_t> since_epoch_ms(std::filesystem::file_time_type mtime) {
  using namespace std::chrono;
  const auto ms = duration_cast<milliseconds>(file_clock::to_sys(mtime).time_since_epoch()).count();
  if (ms < 0) return std::nullopt;
  return ms;
}

}  // namespace

bool blank(std::string_view text) { return utf8::trim(text).empty(); }

// Uses the error_code overloads, so a listing error ends the result early and is not thrown.
std::vector<std::filesystem::directory_entry> dir_entries(const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  std::vector<fs::directory_entry> out;
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return out;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    out.push_back(*it);
  }
  return out;
}

void add_message(std::vector<model::MsgRow>& out, std::optional<std::int64_t> ts, std::int64_t offset,
                 model::MsgKind kind, std::string text, std::optional<std::string> name,
                 std::optional<std::string> detail, bool is_error) {
  out.push_back(model::MsgRow{.ts = ts,
                              .kind = kind,
                              .name = std::move(name),
                              .text = std::move(text),
                              .detail = std::move(detail),
                              .is_error = is_error,
                              .offset = offset});
}

// "  two\r\nlines " trims to "two\r\nlines", cuts at the LF to "two\r" and drops the CR to give
// "two". The clip then counts characters of that line only.
std::string first_line(std::string_view text, std::size_t n) {
  std::string_view t = utf8::trim(text);
  const auto lf = t.find('\n');
  if (lf != std::string_view::npos) {
    t = t.substr(0, lf);
    if (!t.empty() && t.back() == '\r') t.remove_suffix(1);
  }
  return model::clip(t, n);
}

// For each block, a "text" member wins, then the block as a text, then an image type. Other
// blocks, such as a tool_result, add nothing. "[image]" is appended without a line feed, so
// ["a",{"type":"image"},"b"] gives "a[image]\nb".
std::string content_text(logjson::Value content) {
  if (logjson::is_null(content)) return {};
  if (auto s = logjson::str(content)) return std::string(*s);
  logjson::Array blocks;
  if (content.get_array().get(blocks) != simdjson::SUCCESS) return logjson::compact(content);
  std::string out;
  for (logjson::Value block : blocks) {
    if (auto text = logjson::get_str(block, "text")) {
      append_line(out, *text);
    } else if (auto s = logjson::str(block)) {
      append_line(out, *s);
    } else if (auto type = logjson::get_str(block, "type"); type && type->find("image") != std::string_view::npos) {
      out += "[image]";
    }
  }
  return out;
}

// The key list sets priority, not the object's member order: {"prompt":"p","command":"c"} gives
// "c". The fallback takes the first text member even when empty, so {"a":"","b":"x"} gives "". An
// object with no text member, such as {"n":1}, gives its compact JSON.
std::string input_summary(logjson::Value input) {
  if (auto s = logjson::str(input)) return first_line(*s, kSummaryChars);
  logjson::Object object;
  if (input.get_object().get(object) != simdjson::SUCCESS) return first_line(logjson::compact(input), kSummaryChars);
  static constexpr std::array<std::string_view, 10> kKeys = {
      "command", "cmd", "file_path", "path", "pattern", "description", "url", "query", "prompt", "skill"};
  for (std::string_view key : kKeys) {
    if (auto v = logjson::get(input, key)) {
      if (auto summary = summary_of(*v)) return std::move(*summary);
    }
  }
  for (auto member : object) {
    if (auto s = logjson::str(member.value)) return first_line(*s, kSummaryChars);
  }
  return first_line(logjson::compact(input), kSummaryChars);
}

std::string pretty_clip(logjson::Value value, std::size_t n) {
  // Past 4n + 4 bytes the text surely has more than n characters, so the
  // clip of the prefix equals the clip of the whole.
  PrettyWriter writer(4 * n + 4);
  writer.value(value, 0);
  return model::clip(writer.out(), n);
}

namespace {

// Reads one directory, given as a descriptor it takes over, and its
// subdirectories, links not followed. Each entry is looked up relative to
// its directory and only a log gets a path object: discovery runs on every
// scan, over thousands of logs, and a lookup of the full path per entry cost
// most of a scan that found nothing changed.
void collect_jsonl(int dir_fd, std::string& prefix, model::Agent agent, std::vector<FileRef>& out) {
  // If fdopendir fails, the descriptor still belongs to this function and is closed here. On
  // success, closedir in the deleter closes it.
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(dir_fd), &::closedir);
  if (!dir) {
    ::close(dir_fd);
    return;
  }
  // prefix holds this directory's path text ending in '/'. Each child name is appended and then
  // cut back to this length, so one buffer serves the whole walk.
  const std::size_t base = prefix.size();
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    unsigned char type = entry->d_type;
    struct stat st {};
    // A regular file is stat'ed as well, since its size and mtime are needed. An unknown type is
    // resolved the same way. Anything that is neither a directory nor a regular file is mapped to
    // DT_LNK and skipped below.
    if (type == DT_UNKNOWN || type == DT_REG) {
      if (::fstatat(::dirfd(dir.get()), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_LNK;
    }
    if (type == DT_DIR) {
      // O_NOFOLLOW keeps a link that replaced the directory since readdir from being entered. The
      // child descriptor is handed to the recursive call, which closes it.
      const int child = ::openat(::dirfd(dir.get()), entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (child < 0) continue;
      prefix.append(name).push_back('/');
      collect_jsonl(child, prefix, agent, out);
      prefix.resize(base);
      continue;
    }
    // A name that is only the extension has none, as for a path's extension().
    if (type != DT_REG || name.size() <= 6 || !name.ends_with(".jsonl")) continue;
    // st is filled here, because every entry reaching this line as DT_REG went through fstatat.
    // 1'700'000'000 s and 123'000'000 ns give 1'700'000'000'123 ms. A file set to -5 s gives -5000
    // and is dropped.
    const std::int64_t ms = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1'000'000;
    if (ms < 0) continue;
    prefix.append(name);
    // The path is built from the prefix text, so it is the root's own text plus one '/' per level.
    out.push_back(FileRef{std::filesystem::path(prefix), static_cast<std::uint64_t>(st.st_size), ms, agent});
    prefix.resize(base);
  }
}

}  // namespace

// The root is opened without O_NOFOLLOW, so a root that is itself a link is walked; links below it
// are not.
std::vector<FileRef> jsonl_files(const std::filesystem::path& root, model::Agent agent) {
  std::vector<FileRef> out;
  if (root.empty()) return out;
  const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return out;
  std::string prefix = root.native();
  // Adds a '/' only when it is missing, so "root" and "root/" both yield paths of the form
  // "root/p/a.jsonl".
  if (prefix.back() != '/') prefix.push_back('/');
  collect_jsonl(fd, prefix, agent, out);
  return out;
}

std::int64_t file_mtime_ms(std::filesystem::file_time_type mtime) { return since_epoch_ms(mtime).value_or(0); }

// Replaces invalid UTF-8 first and splits at the last '#', so the id never holds one:
// "/db/state.vscdb#a#b" gives ("/db/state.vscdb#a", "b"), and "x#" gives an empty id.
std::optional<std::pair<std::string, std::string>> split_store_path(std::string_view path) {
  std::string text = utf8::lossy(path);
  const auto hash = text.rfind('#');
  if (hash == std::string::npos) return std::nullopt;
  std::string id = text.substr(hash + 1);
  text.resize(hash);
  return std::pair{std::move(text), std::move(id)};
}

std::optional<std::int64_t> rfc3339_ms(logjson::Value value) {
  auto s = logjson::str(value);
  return s ? log_time(timefmt::rfc3339_ms(*s)) : std::nullopt;
}

void push_message(model::FileDelta& delta, std::optional<std::int64_t> ts, std::uint64_t offset, model::MsgKind kind,
                  std::string text, std::optional<std::string> name, std::optional<std::string> detail,
                  bool is_error) {
  add_message(delta.messages, ts, static_cast<std::int64_t>(offset), kind, std::move(text), std::move(name),
              std::move(detail), is_error);
}

// Each row adds at most one damaged line, however many of its counts were bad. A row with input -1
// and output 2e12 gets both zeroed and adds one.
void drop_absurd_counts(model::FileDelta& delta) {
  for (model::UsageRow& row : delta.usage) {
    bool damaged = false;
    for (std::int64_t* count : {&row.input, &row.output, &row.cache_write_5m, &row.cache_write_1h, &row.cache_read,
                                &row.reasoning}) {
      if (*count >= 0 && *count <= kMaxTokens) continue;
      *count = 0;
      damaged = true;
    }
    if (damaged) ++delta.damaged_lines;
  }
}

// A line of white space alone returns none without being counted.
std::optional<logjson::Value> read_record(logjson::LineParser& parser, std::string_view line,
                                          model::FileDelta& delta) {
  std::optional<logjson::Value> value = parser.parse(line);
  if (!value && !blank(line)) ++delta.damaged_lines;
  return value;
}

void remember_tool(ParseState& state, std::string_view id, const std::string& name) {
  if (auto it = state.tool_names.find(id); it != state.tool_names.end()) {
    it->second = name;
  } else {
    state.tool_names.emplace(std::string(id), name);
  }
}

// The name is moved out before the entry is erased, so a second result with the same id gets none.
std::optional<std::string> take_tool_name(ParseState& state, std::string_view id) {
  auto it = state.tool_names.find(id);
  if (it == state.tool_names.end()) return std::nullopt;
  std::string name = std::move(it->second);
  state.tool_names.erase(it);
  return name;
}

// value_or(*ts) makes the first time set both ends. With a span of 100..200, a ts of 50 gives
// 50..200.
void widen(model::FileDelta& delta, std::optional<std::int64_t> ts) {
  if (!ts) return;
  delta.created_at = std::min(delta.created_at.value_or(*ts), *ts);
  delta.updated_at = std::max(delta.updated_at.value_or(*ts), *ts);
}

}  // namespace lumivore_core::adapters
