// Feeds arbitrary bytes, split into lines, to the Claude Code record reader,
// as a main log and as a sub-agent log, and checks what it builds: every
// text is valid UTF-8 and every offset is a line start inside the input.
// The input also goes to the parse-state reader, whose accepted states must
// round-trip.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "adapters/claude.h"
#include "model/parse_state.h"
#include "base/utf8.h"

namespace {

using lumivore_core::adapters::ParseState;
using lumivore_core::adapters::claude::RecordReader;
using lumivore_core::model::FileDelta;

void check(bool ok) {
  if (!ok) __builtin_trap();
}

void check_text(std::string_view s) { check(lumivore_core::utf8::valid(s)); }

void read_all(std::string_view input, bool main_log) {
  FileDelta delta;
  delta.key = "claude:fuzz";
  ParseState state;
  {
    RecordReader reader(delta, state, main_log);
    std::size_t at = 0;
    while (at < input.size()) {
      const std::size_t lf = input.find('\n', at);
      const std::size_t end = lf == std::string_view::npos ? input.size() : lf + 1;
      reader.read_line(input.substr(at, end - at), at);
      at = end;
    }
  }
  for (const auto& m : delta.messages) {
    check_text(m.text);
    if (m.name) check_text(*m.name);
    if (m.detail) check_text(*m.detail);
    check(m.offset >= 0 && static_cast<std::size_t>(m.offset) < input.size());
    check(m.offset == 0 || input[static_cast<std::size_t>(m.offset) - 1] == '\n');
  }
  for (const auto* s : {&delta.ai_title, &delta.custom_title, &delta.first_prompt, &delta.project_path,
                        &delta.git_branch, &delta.model, &delta.source}) {
    if (*s) check_text(**s);
  }
  if (delta.created_at) check(delta.updated_at && *delta.created_at <= *delta.updated_at);
  check(ParseState::from_json(state.to_json()).value() == state);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  read_all(input, true);
  read_all(input, false);
  if (auto state = ParseState::from_json(input)) check(ParseState::from_json(state->to_json()).value() == *state);
  return 0;
}
