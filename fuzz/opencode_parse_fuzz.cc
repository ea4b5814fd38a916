// OpenCode's record reader on one session's records in memory, with no
// database (opencode_fuzz stores them in both table layouts). The input is
// laid out as opencode_fuzz's: every line "<type><TAB><JSON>", here one
// session_message row of that type.
#include <cstdint>
#include <string>
#include <string_view>

#include "adapters/opencode_messages.h"
#include "base/logjson.h"
#include "harness/checks.h"
#include "harness/store.h"
#include "model/parse_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumivore_fuzz;
  namespace opencode = lumivore_core::adapters::opencode;
  const lumivore_core::adapters::FileRef ref{"/opencode.db#s1", 7, 0, lumivore_core::model::Agent::OpenCode};
  auto delta = lumivore_core::model::FileDelta::make(ref, 0, "opencode:s1");
  delta.state = lumivore_core::adapters::ParseState{.key = delta.key}.to_json();
  opencode::Collector collector(delta);
  lumivore_core::logjson::LineParser parser;
  std::int64_t seq = 0;
  for (const NamedLine& line : named_lines(std::string_view(reinterpret_cast<const char*>(data), size))) {
    const std::string id = "m" + std::to_string(seq);
    const auto record = parser.parse(line.text);
    if (record) opencode::read_session_message(collector, {id, line.name, seq, seq}, *record);
    ++seq;
  }
  (void)check_delta(delta, {.bytes = {}, .line_offsets = false});
  if (collector.model) check_text(*collector.model);
  return 0;
}
