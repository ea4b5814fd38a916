// Reading JSON documents that must name each member once: nlohmann's DOM
// keeps one of two equal keys silently, and the documents read here (cached
// statistics, an AI's search plan) are unreadable when a key repeats.
#pragma once

#include <string_view>

#include "base/error.h"
#include "base/json.h"

namespace lumivore_core::json {

enum class KeysChecked { Everywhere, TopLevel };

// Parses one JSON text (white space only after it), refusing an object that
// holds a key twice: any object, or only the outermost one (when what lies
// below it is skipped unread anyway).
Result<Json> parse_unique(std::string_view text, KeysChecked checked = KeysChecked::Everywhere);

}  // namespace lumivore_core::json
