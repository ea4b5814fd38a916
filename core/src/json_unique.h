// Reading JSON documents that must name each member once: nlohmann's DOM
// keeps one of two equal keys silently, and the documents read here (cached
// statistics, an AI's search plan) are unreadable when a key repeats.
#pragma once

#include <string_view>

#include "error.h"
#include "json.h"

namespace lumivore_core::json {

// Parses one JSON text (white space only after it), refusing any object,
// at any depth, that holds a key twice.
Result<Json> parse_unique(std::string_view text);

}  // namespace lumivore_core::json
