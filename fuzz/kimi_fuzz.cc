// One Kimi Code session read the way a scan reads it: the input's first
// line is the session's state.json record (read through files only), the
// rest the wire log, read in two growths as the main agent's and as a
// sub-agent's (log_read.h: through files or in memory).
#include <cstdint>
#include <string_view>

#include "adapters/kimi.h"
#include "harness/fuzz_home.h"
#include "harness/log_read.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumivore_fuzz;
  static const auto session = fuzz_home() / "home" / ".kimi-code" / "sessions" / "g1" / "s-1";
  static const lumivore_core::adapters::kimi::Kimi adapter;
  static const ScanOptions options{.agent = lumivore_core::model::Agent::Kimi};
  static const LogForm forms[] = {{adapter, session / "agents" / "main" / "wire.jsonl", options},
                                  {adapter, session / "agents" / "sub-1" / "wire.jsonl", options}};
  const auto [state, wire] = split_side(std::string_view(reinterpret_cast<const char*>(data), size));
  write_beside(session / "state.json", state);
  read_log(forms, wire);
  return 0;
}
