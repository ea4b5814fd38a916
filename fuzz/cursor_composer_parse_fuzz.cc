// One Cursor composer conversation read from its documents in memory, with
// no state database (cursor_composer_fuzz stores them in one). The input is
// laid out as cursor_composer_fuzz's: the first line is the "composerData"
// document, every further line "<bubble id><TAB><bubble JSON>".
#include <cstdint>
#include <string>
#include <string_view>

#include "adapters/cursor.h"
#include "base/logjson.h"
#include "harness/checks.h"
#include "harness/log_scan.h"
#include "harness/store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumivore_fuzz;
  namespace cursor = lumivore_core::adapters::cursor;
  const auto [document, lines] = split_side(std::string_view(reinterpret_cast<const char*>(data), size));
  lumivore_core::logjson::LineParser parser;
  const auto composer = parser.parse(document);
  if (!composer) return 0;
  cursor::Bubbles bubbles;
  // The store keeps the last row of a key.
  for (const NamedLine& bubble : named_lines(lines)) bubbles.insert_or_assign(std::string(bubble.name), bubble.text);
  const lumivore_core::adapters::FileRef ref{"/state.vscdb#c0ffee00-1111", 7, 0, lumivore_core::model::Agent::Cursor};
  const auto delta = cursor::read_composer(ref, "c0ffee00-1111", *composer, bubbles, {});
  (void)check_delta(delta, {.bytes = {}, .line_offsets = false});
  return 0;
}
