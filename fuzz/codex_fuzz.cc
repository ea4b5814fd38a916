// Feeds arbitrary bytes, split into lines, to the Codex record reader and
// checks what it builds: every text is valid UTF-8, every offset is a line
// start inside the input, and the state round-trips. The input also goes to
// the prompt clean-up, whose result must be valid UTF-8 too.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "adapters/codex.h"
#include "model/parse_state.h"
#include "base/utf8.h"

namespace {

using lumivore_core::adapters::ParseState;
using lumivore_core::adapters::codex::RecordReader;
using lumivore_core::model::FileDelta;

void check(bool ok) {
  if (!ok) __builtin_trap();
}

void check_text(std::string_view s) { check(lumivore_core::utf8::valid(s)); }

void read_all(std::string_view input) {
  FileDelta delta;
  ParseState state;
  {
    RecordReader reader(delta, state);
    std::size_t at = 0;
    while (at < input.size()) {
      const std::size_t lf = input.find('\n', at);
      const std::size_t end = lf == std::string_view::npos ? input.size() : lf + 1;
      reader.read_line(input.substr(at, end - at), at);
      at = end;
    }
    reader.finish();
  }
  for (const auto& m : delta.messages) {
    check_text(m.text);
    if (m.name) check_text(*m.name);
    if (m.detail) check_text(*m.detail);
    check(m.offset >= 0 && static_cast<std::size_t>(m.offset) < input.size());
    check(m.offset == 0 || input[static_cast<std::size_t>(m.offset) - 1] == '\n');
  }
  for (const auto* s : {&delta.ai_title, &delta.first_prompt, &delta.project_path, &delta.git_branch, &delta.model,
                        &delta.source, &delta.parent_key}) {
    if (*s) check_text(**s);
  }
  for (const auto& u : delta.usage) {
    check_text(u.dedup_key);
    check(u.dedup_key.starts_with("x:"));
    check(u.input >= 0);
  }
  check(delta.key == state.key);
  if (delta.created_at) check(delta.updated_at && *delta.created_at <= *delta.updated_at);
  check(ParseState::from_json(state.to_json()).value() == state);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  read_all(input);
  if (lumivore_core::utf8::valid(input)) {
    if (auto prompt = lumivore_core::adapters::codex::clean_prompt(input)) check_text(*prompt);
  }
  return 0;
}
