// One Cursor agent transcript read the way a scan reads it, in two growths,
// as a conversation's own transcript and as a sub-agent's (log_read.h:
// through files or in memory). In memory the project folder is Cursor's
// folder-less window, whose name is not looked up on disk.
#include <cstdint>
#include <string_view>

#include "adapters/cursor.h"
#include "harness/fuzz_home.h"
#include "harness/log_read.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumivore_fuzz;
  static const auto conversation = fuzz_home() / "home" / ".cursor" / "projects" /
                                   (reads_files() ? "tmp-project" : "empty-window") / "agent-transcripts" /
                                   "c0ffee00-1111";
  static const lumivore_core::adapters::cursor::Cursor adapter;
  static const ScanOptions options{.agent = lumivore_core::model::Agent::Cursor};
  static const LogForm forms[] = {{adapter, conversation / "c0ffee00-1111.jsonl", options},
                                  {adapter, conversation / "subagents" / "5ub00000-2222.jsonl", options}};
  read_log(forms, std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
