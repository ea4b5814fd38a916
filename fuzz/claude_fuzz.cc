// One Claude Code log read the way a scan reads it, in two growths, as a
// main log and as a sub-agent's log (log_read.h: through files or in
// memory). The input also goes to the parse-state reader, whose accepted
// states must round-trip.
#include <cstdint>
#include <string_view>

#include "adapters/claude.h"
#include "harness/checks.h"
#include "harness/fuzz_home.h"
#include "harness/log_read.h"
#include "model/parse_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumivore_fuzz;
  using lumivore_core::adapters::ParseState;
  static const auto projects = fuzz_home() / "home" / ".claude" / "projects" / "-tmp-project";
  static const lumivore_core::adapters::claude::Claude adapter;
  static const ScanOptions options{.agent = lumivore_core::model::Agent::Claude};
  static const LogForm forms[] = {
      {adapter, projects / "0b7c5a4e-1111-4222-8333-944455556666.jsonl", options},
      {adapter, projects / "0b7c5a4e-1111-4222-8333-944455556666" / "subagents" / "agent-a1.jsonl", options}};
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  read_log(forms, input);
  if (auto state = ParseState::from_json(input)) check(ParseState::from_json(state->to_json()).value() == *state);
  return 0;
}
