// One log of the pi family read the way a scan reads it, in two growths:
// as an omp main session (whose resumed reads look at the title record
// again, in its file) and as a pi sub-agent's log beside its parent's
// (log_read.h: through files or in memory).
#include <cstdint>
#include <string_view>

#include "adapters/pi.h"
#include "harness/fuzz_home.h"
#include "harness/log_read.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumivore_fuzz;
  using lumivore_core::model::Agent;
  static const auto root = fuzz_home() / "pi-sessions";
  static const auto project = root / "--tmp-project--";
  static const lumivore_core::adapters::pi::Pi omp({root}, Agent::Omp);
  static const lumivore_core::adapters::pi::Pi pi({root}, Agent::Pi);
  // Both programs need the parent's file: it makes the log a sub-agent's.
  static const bool parent_written = (write_file(project / "2026-01-01T00-00-00-000Z_parent.jsonl", ""), true);
  (void)parent_written;
  static const LogForm forms[] = {
      {omp, project / "2026-01-01T00-00-00-000Z_01a27821.jsonl", {.agent = Agent::Omp}},
      {pi, project / "2026-01-01T00-00-00-000Z_parent" / "task-1.jsonl", {.agent = Agent::Pi}}};
  read_log(forms, std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
