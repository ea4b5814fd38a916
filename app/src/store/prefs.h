// ui.json in the data directory: small visual choices kept across runs
// (which sidebar groups are folded). Nothing is cached: every read goes to
// the file and every change rewrites it whole.
#pragma once

#include <string_view>

#include "base/json.h"

namespace lumivore::prefs {

// The file's one JSON document, else an empty object.
lumivore_core::json::Json load();

// The key's boolean, false when missing or of another type.
bool get_bool(const lumivore_core::json::Json& document, std::string_view key);

// Sets one member and rewrites the file in place; other members keep their
// value and place. A failure is printed as "[prefs] {path}: {error}".
void set_bool(std::string_view key, bool value);

}  // namespace lumivore::prefs
