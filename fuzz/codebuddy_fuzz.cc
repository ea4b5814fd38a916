// One CodeBuddy log read the way a scan reads it, in two growths, as a
// session's own log and as a sub-agent's (log_read.h: through files or in
// memory).
#include <cstdint>
#include <string_view>

#include "adapters/codebuddy.h"
#include "harness/fuzz_home.h"
#include "harness/log_read.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumivore_fuzz;
  static const auto project = fuzz_home() / "home" / ".codebuddy" / "projects" / "-tmp-project";
  static const auto adapter = lumivore_core::adapters::codebuddy::CodeBuddy::codebuddy();
  static const ScanOptions options{.agent = lumivore_core::model::Agent::CodeBuddy};
  static const LogForm forms[] = {{adapter, project / "5e55i0n-1.jsonl", options},
                                  {adapter, project / "5e55i0n-1" / "subagents" / "agent-1.jsonl", options}};
  read_log(forms, std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
