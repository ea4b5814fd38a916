// What every target asserts about what a reader built from any input. A
// failed check traps, so libFuzzer keeps the input.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/model.h"
#include "model/parse_state.h"

namespace lumivore_fuzz {

inline void check(bool ok) {
  if (!ok) __builtin_trap();
}

void check_text(std::string_view s);
// Absent counts as valid.
void check_optional_text(const std::optional<std::string>& s);

// Where the delta came from, for the offset checks.
struct LogView {
  // The log's bytes as the parse saw them; empty for store-kept sessions,
  // whose offsets are change markers.
  std::string_view bytes;
  bool line_offsets = true;  // offsets are line starts in `bytes`
};

// Every text valid UTF-8, times in order, the state readable and stable;
// for a line log, every message offset a line start inside the log and the
// resume offset a line start at or before its end. Gives the state read
// back, for the next parse.
lumivore_core::adapters::ParseState check_delta(const lumivore_core::model::FileDelta& delta, const LogView& log);

}  // namespace lumivore_fuzz
