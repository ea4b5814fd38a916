// JSON documents whose member order matters (settings, caches, output
// documents), on nlohmann::ordered_json. Agents' logs are read with simdjson
// instead (logjson.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/error.h"

namespace lumivore_core::json {

using Json = nlohmann::ordered_json;

// Two-space indentation with ": " separators. Invalid UTF-8 in strings is
// replaced by U+FFFD rather than thrown.
std::string pretty(const Json& value);
// No white space at all.
std::string compact(const Json& value);

// The number, or null for NaN and the infinities, which JSON cannot write.
Json number(double value);

// Parses one JSON text; trailing non-space text is an error.
Result<Json> parse(std::string_view text);

// Strict integer reading: only an integral number that fits in int64; a
// fraction, an out-of-range value or another type counts as absent.
std::optional<std::int64_t> as_i64(const Json& value);
std::optional<std::int64_t> get_i64(const Json& object, std::string_view key);
std::optional<double> get_f64(const Json& object, std::string_view key);
std::optional<std::string> get_string(const Json& object, std::string_view key);
std::optional<bool> get_bool(const Json& object, std::string_view key);

}  // namespace lumivore_core::json
