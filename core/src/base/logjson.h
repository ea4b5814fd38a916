// Reading agents' log records with simdjson's DOM. Objects keep their members
// in document order. Accessors are strict about types: a member of the wrong
// JSON type reads as absent, never as an error.
//
// A `Value` borrows from the `LineParser` that produced it and is valid until
// that parser parses the next line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <simdjson.h>

namespace lumivore_core::logjson {

using Value = simdjson::dom::element;
using Object = simdjson::dom::object;
using Array = simdjson::dom::array;

// One parser per thread; reuses its buffers across lines.
class LineParser {
 public:
  // None when the line is not one valid JSON value. Invalid UTF-8 is
  // repaired first (each invalid sequence becomes U+FFFD), an escaped NUL
  // character reads as U+FFFD and an integer beyond 64 bits as null.
  std::optional<Value> parse(std::string_view line);

 private:
  simdjson::dom::parser parser_;
};

std::optional<Value> get(Value v, std::string_view key);
std::optional<std::string_view> str(Value v);
std::optional<std::string_view> get_str(Value v, std::string_view key);
// Strict: an integral number within int64 (a uint64 above it is absent).
std::optional<std::int64_t> i64(Value v);
std::optional<std::int64_t> get_i64(Value v, std::string_view key);
std::optional<double> f64(Value v);
std::optional<double> get_f64(Value v, std::string_view key);
std::optional<bool> get_bool(Value v, std::string_view key);
std::optional<Object> get_object(Value v, std::string_view key);
std::optional<Array> get_array(Value v, std::string_view key);
bool is_object(Value v);
bool is_null(Value v);

// The value written as compact JSON, members in document order.
std::string compact(Value v);

}  // namespace lumivore_core::logjson
