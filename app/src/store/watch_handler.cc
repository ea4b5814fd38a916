/*
 * Filters watcher events down to those that should wake the scanner, and formats optional debug
 * lines. handle_event logs first when debug is on, then sends one Wake if the event passes the
 * filter.
 */
#include "store/watch_handler.h"

#include <algorithm>
#include <iostream>

#include "base/env.h"

namespace lumivore::shell {

namespace {
// Only quotes and backslashes are escaped, so the path a "b" prints as "a \"b\"".
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + '"';
}
}  // namespace

bool event_wakes(const WatchEvent& event) {
  using Kind = WatchEvent::Kind;
  if (event.kind == Kind::Access || event.kind == Kind::Metadata) return false;
  // An overflow lost events we cannot name.
  if (event.kind == Kind::Overflow) return true;
  // An event wakes if any of its paths is not a -shm file, so an event with no paths never wakes,
  // while -wal files do.
  return std::ranges::any_of(event.paths, [](const std::filesystem::path& path) {
    return !path.string().ends_with("-shm");
  });
}

bool watch_debug_enabled() { return lumivore_core::getenv_present("LUMIVORE_DEBUG_WATCH").has_value(); }

std::string watch_debug_line(const WatchEvent& event) {
  std::string line = "[watch] ";
  line += kind_name(event.kind);
  line += " [";
  for (std::size_t i = 0; i < event.paths.size(); ++i) {
    if (i > 0) line += ", ";
    line += quoted(event.paths[i].string());
  }
  return line + "]";
}

void WatchHandler::handle_event(const WatchEvent& event) const {
  if (debug_) std::cerr << watch_debug_line(event) << '\n';
  // One Wake per waking event; the receiver can count them, as the tests do by draining.
  if (event_wakes(event)) scan_wake_.send(Wake{});
}

}  // namespace lumivore::shell
