// One Kimi Code session read the way a scan reads it: the input's first
// line is the session's state.json record, the rest the wire log, read in
// two growths as the main agent's and as a sub-agent's.
#include <cstdint>
#include <string_view>

#include "adapters/kimi.h"
#include "harness/fuzz_home.h"
#include "harness/log_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumivore_fuzz;
  static const auto session = fuzz_home() / "home" / ".kimi-code" / "sessions" / "g1" / "s-1";
  static const lumivore_core::adapters::kimi::Kimi adapter;
  const auto [state, wire] = split_side(std::string_view(reinterpret_cast<const char*>(data), size));
  write_file(session / "state.json", state);
  const ScanOptions options{.agent = lumivore_core::model::Agent::Kimi};
  scan_in_two(adapter, session / "agents" / "main" / "wire.jsonl", wire, options);
  scan_in_two(adapter, session / "agents" / "sub-1" / "wire.jsonl", wire, options);
  return 0;
}
