// One Cursor agent transcript read the way a scan reads it, in two
// growths, as a conversation's own transcript and as a sub-agent's.
#include <cstdint>
#include <string_view>

#include "adapters/cursor.h"
#include "harness/fuzz_home.h"
#include "harness/log_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumivore_fuzz;
  static const auto conversation =
      fuzz_home() / "home" / ".cursor" / "projects" / "tmp-project" / "agent-transcripts" / "c0ffee00-1111";
  static const lumivore_core::adapters::cursor::Cursor adapter;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const ScanOptions options{.agent = lumivore_core::model::Agent::Cursor};
  scan_in_two(adapter, conversation / "c0ffee00-1111.jsonl", input, options);
  scan_in_two(adapter, conversation / "subagents" / "5ub00000-2222.jsonl", input, options);
  return 0;
}
