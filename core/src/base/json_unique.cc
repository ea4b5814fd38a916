/*
 * Parses JSON with a callback that keeps a set of the keys seen in each open object and notes any
 * repeat; the parse fails on invalid text or on a repeated key.
 */
#include "base/json_unique.h"

#include <set>
#include <string>
#include <vector>

namespace lumivore_core::json {

Result<Json> parse_unique(std::string_view text, KeysChecked checked) {
  std::vector<std::set<std::string, std::less<>>> open_objects;
  bool repeated = false;
  const Json::parser_callback_t track = [&](int, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start: open_objects.emplace_back(); break;
      case Json::parse_event_t::object_end:
        if (!open_objects.empty()) open_objects.pop_back();
        break;
      case Json::parse_event_t::key:
        // With TopLevel only keys met while one object is open are checked: in {"a":{"b":1,"b":2}}
        // the inner repeat is at depth 2 and passes.
        if (!open_objects.empty() && (checked == KeysChecked::Everywhere || open_objects.size() == 1) &&
            parsed.is_string() &&
            !open_objects.back().insert(parsed.get<std::string>()).second)
          repeated = true;
        break;
      default: break;
    }
    return true;
  };
  // With allow_exceptions false, bad text comes back as a discarded value instead of throwing.
  Json value = Json::parse(text.begin(), text.end(), track, /*allow_exceptions=*/false);
  if (value.is_discarded()) return fail("invalid JSON");
  if (repeated) return fail("duplicate key");
  return value;
}

}  // namespace lumivore_core::json
