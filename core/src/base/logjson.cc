#include "base/logjson.h"

#include <algorithm>
#include <string>

#include "base/utf8.h"

namespace lumivore_core::logjson {

namespace {

// Whether the digits (no sign) of an integer lie beyond what the reader
// takes: above 2^64 - 1, or above 2^63 for a negative one.
bool beyond_range(std::string_view digits, bool negative) {
  const std::string_view limit = negative ? "9223372036854775808" : "18446744073709551615";
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  if (digits.size() != limit.size()) return digits.size() > limit.size();
  return digits > limit;
}

// `text` with every integer outside strings that lies beyond the 64-bit
// ranges written as null; everything else as it is.
std::string null_big_integers(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '"') {
      // A string, escapes included, is copied as it is.
      std::size_t end = i + 1;
      while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
      end = std::min(end + 1, text.size());
      out.append(text.substr(i, end - i));
      i = end;
      continue;
    }
    if (c != '-' && (c < '0' || c > '9')) {
      out.push_back(c);
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && (text[end] == '-' || text[end] == '+' || text[end] == '.' || text[end] == 'e' ||
                                 text[end] == 'E' || (text[end] >= '0' && text[end] <= '9')))
      ++end;
    const std::string_view number = text.substr(i, end - i);
    const bool negative = number.front() == '-';
    const std::string_view digits = number.substr(negative ? 1 : 0);
    const bool integer =
        !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
    out.append(integer && beyond_range(digits, negative) ? std::string_view("null") : number);
    i = end;
  }
  return out;
}

constexpr std::string_view kNulEscape = "\\u0000";

// Where `text` escapes a NUL character: a "\u0000" whose backslash is not
// itself escaped. npos when none.
std::size_t nul_escape(std::string_view text, std::size_t from = 0) {
  for (std::size_t at = text.find(kNulEscape, from); at != std::string_view::npos; at = text.find(kNulEscape, at + 1)) {
    std::size_t backslashes = 0;
    while (backslashes < at && text[at - 1 - backslashes] == '\\') ++backslashes;
    if (backslashes % 2 == 0) return at;
  }
  return std::string_view::npos;
}

// `text` with each escaped NUL written as U+FFFD: a NUL in a stored text
// ends it early for C strings and reaches terminals raw.
std::string replace_nul_escapes(std::string_view text, std::size_t first) {
  std::string out;
  out.reserve(text.size());
  std::size_t done = 0;
  for (std::size_t at = first; at != std::string_view::npos; at = nul_escape(text, done)) {
    out.append(text.substr(done, at - done)).append("\\ufffd");
    done = at + kNulEscape.size();
  }
  out.append(text.substr(done));
  return out;
}

}  // namespace

std::optional<Value> LineParser::parse(std::string_view line) {
  std::string repaired;
  if (const std::size_t nul = nul_escape(line); nul != std::string_view::npos) {
    repaired = replace_nul_escapes(line, nul);
    line = repaired;
  }
  Value v;
  simdjson::error_code error = parser_.parse(line.data(), line.size(), true).get(v);
  // One bad byte (a tool output cut inside a character, a file read in
  // another encoding) must not cost the whole record: the line is read
  // again with each invalid sequence replaced by U+FFFD. The parser copies
  // its input, so the repaired text need not outlive the value.
  if (error == simdjson::UTF8_ERROR) {
    repaired = utf8::lossy(line);
    error = parser_.parse(repaired.data(), repaired.size(), true).get(v);
  }
  // Nor may one integer too large for 64 bits (a factorial in a tool's
  // input, a corrupt counter): it reads as null, so as absent.
  // This simdjson reports it as a number error, like a malformed number.
  if (error == simdjson::NUMBER_ERROR) {
    std::string nulled = null_big_integers(repaired.empty() ? line : std::string_view(repaired));
    // null is shorter than any such integer: an unchanged size means none.
    if (nulled.size() != (repaired.empty() ? line.size() : repaired.size())) {
      repaired = std::move(nulled);
      error = parser_.parse(repaired.data(), repaired.size(), true).get(v);
    }
  }
  if (error != simdjson::SUCCESS) return std::nullopt;
  return v;
}

std::optional<Value> get(Value v, std::string_view key) {
  Object obj;
  if (v.get_object().get(obj) != simdjson::SUCCESS) return std::nullopt;
  Value out;
  // at_key would stop at the first duplicate too; both keep document order.
  if (obj.at_key(key).get(out) != simdjson::SUCCESS) return std::nullopt;
  return out;
}

std::optional<std::string_view> str(Value v) {
  std::string_view s;
  if (v.get_string().get(s) != simdjson::SUCCESS) return std::nullopt;
  return s;
}

std::optional<std::string_view> get_str(Value v, std::string_view key) {
  auto m = get(v, key);
  return m ? str(*m) : std::nullopt;
}

std::optional<std::int64_t> i64(Value v) {
  if (v.type() == simdjson::dom::element_type::INT64) return int64_t(v);
  if (v.type() == simdjson::dom::element_type::UINT64) {
    const std::uint64_t u = uint64_t(v);
    if (u <= static_cast<std::uint64_t>(INT64_MAX)) return static_cast<std::int64_t>(u);
  }
  return std::nullopt;
}

std::optional<std::int64_t> get_i64(Value v, std::string_view key) {
  auto m = get(v, key);
  return m ? i64(*m) : std::nullopt;
}

std::optional<double> f64(Value v) {
  double d;
  if (v.get_double().get(d) != simdjson::SUCCESS) return std::nullopt;
  return d;
}

std::optional<double> get_f64(Value v, std::string_view key) {
  auto m = get(v, key);
  return m ? f64(*m) : std::nullopt;
}

std::optional<bool> get_bool(Value v, std::string_view key) {
  auto m = get(v, key);
  if (!m) return std::nullopt;
  bool b;
  if (m->get_bool().get(b) != simdjson::SUCCESS) return std::nullopt;
  return b;
}

std::optional<Object> get_object(Value v, std::string_view key) {
  auto m = get(v, key);
  if (!m) return std::nullopt;
  Object o;
  if (m->get_object().get(o) != simdjson::SUCCESS) return std::nullopt;
  return o;
}

std::optional<Array> get_array(Value v, std::string_view key) {
  auto m = get(v, key);
  if (!m) return std::nullopt;
  Array a;
  if (m->get_array().get(a) != simdjson::SUCCESS) return std::nullopt;
  return a;
}

bool is_object(Value v) { return v.type() == simdjson::dom::element_type::OBJECT; }
bool is_null(Value v) { return v.type() == simdjson::dom::element_type::NULL_VALUE; }

std::string compact(Value v) { return simdjson::minify(v); }

}  // namespace lumivore_core::logjson
