// One CodeBuddy log read the way a scan reads it, in two growths, as a
// session's own log and as a sub-agent's.
#include <cstdint>
#include <string_view>

#include "adapters/codebuddy.h"
#include "harness/fuzz_home.h"
#include "harness/log_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumivore_fuzz;
  static const auto project = fuzz_home() / "home" / ".codebuddy" / "projects" / "-tmp-project";
  static const auto adapter = lumivore_core::adapters::codebuddy::CodeBuddy::codebuddy();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const ScanOptions options{.agent = lumivore_core::model::Agent::CodeBuddy};
  scan_in_two(adapter, project / "5e55i0n-1.jsonl", input, options);
  scan_in_two(adapter, project / "5e55i0n-1" / "subagents" / "agent-1.jsonl", input, options);
  return 0;
}
