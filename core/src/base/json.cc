/*
 * Wraps nlohmann::ordered_json for writing, parsing and strict member reading. Dumping replaces
 * invalid UTF-8, and parse turns the library's exceptions into Result errors. The get_ readers
 * look a key up through member and return none for a non-object, a missing key or the wrong type.
 */
#include "base/json.h"

#include <cmath>

#include "base/utf8.h"

namespace lumivore_core::json {

// Indent 2 with spaces, no ASCII escaping, and the replace handler for bad UTF-8; an indent of -1
// in compact gives no white space.
std::string pretty(const Json& value) { return value.dump(2, ' ', false, Json::error_handler_t::replace); }

std::string compact(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

Json number(double value) { return std::isfinite(value) ? Json(value) : Json(nullptr); }

Result<Json> parse(std::string_view text) {
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const Json::exception& e) {
    // The message quotes the bytes last read, which may end inside a
    // character.
    return fail(utf8::lossy(e.what()));
  }
}

std::optional<std::int64_t> as_i64(const Json& value) {
  // Signed integers pass directly and unsigned ones only up to INT64_MAX, so 18446744073709551615
  // gives none; a float fails both tests.
  if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
  if (value.is_number_unsigned()) {
    const auto u = value.get<std::uint64_t>();
    if (u <= static_cast<std::uint64_t>(INT64_MAX)) return static_cast<std::int64_t>(u);
  }
  return std::nullopt;
}

namespace {
// Null for a non-object, so the get_ functions return none for an array or a scalar instead of
// throwing.
const Json* member(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}
}  // namespace

std::optional<std::int64_t> get_i64(const Json& object, std::string_view key) {
  const Json* v = member(object, key);
  return v ? as_i64(*v) : std::nullopt;
}

std::optional<double> get_f64(const Json& object, std::string_view key) {
  const Json* v = member(object, key);
  if (!v || !v->is_number()) return std::nullopt;
  return v->get<double>();
}

std::optional<std::string> get_string(const Json& object, std::string_view key) {
  const Json* v = member(object, key);
  if (!v || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

std::optional<bool> get_bool(const Json& object, std::string_view key) {
  const Json* v = member(object, key);
  if (!v || !v->is_boolean()) return std::nullopt;
  return v->get<bool>();
}

}  // namespace lumivore_core::json
