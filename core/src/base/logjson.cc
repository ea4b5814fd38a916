#include "base/logjson.h"

#include "base/utf8.h"

namespace lumivore_core::logjson {

std::optional<Value> LineParser::parse(std::string_view line) {
  Value v;
  simdjson::error_code error = parser_.parse(line.data(), line.size(), true).get(v);
  // One bad byte (a tool output cut inside a character, a file read in
  // another encoding) must not cost the whole record: the line is read
  // again with each invalid sequence replaced by U+FFFD. The parser copies
  // its input, so the repaired text need not outlive the value.
  if (error == simdjson::UTF8_ERROR) {
    const std::string repaired = utf8::lossy(line);
    error = parser_.parse(repaired.data(), repaired.size(), true).get(v);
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
