// One Claude Code log read the way a scan reads it, as a main log and as a
// sub-agent's log, in two growths. The input also goes to the parse-state
// reader, whose accepted states must round-trip.
#include <cstdint>
#include <string_view>

#include "adapters/claude.h"
#include "harness/checks.h"
#include "harness/fuzz_home.h"
#include "harness/log_scan.h"
#include "model/parse_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumivore_fuzz;
  using lumivore_core::adapters::ParseState;
  static const auto projects = fuzz_home() / "home" / ".claude" / "projects" / "-tmp-project";
  static const lumivore_core::adapters::claude::Claude adapter;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const ScanOptions options{.agent = lumivore_core::model::Agent::Claude};
  scan_in_two(adapter, projects / "0b7c5a4e-1111-4222-8333-944455556666.jsonl", input, options);
  scan_in_two(adapter, projects / "0b7c5a4e-1111-4222-8333-944455556666" / "subagents" / "agent-a1.jsonl", input,
              options);
  if (auto state = ParseState::from_json(input)) check(ParseState::from_json(state->to_json()).value() == *state);
  return 0;
}
