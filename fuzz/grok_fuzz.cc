// One Grok session read the way a scan reads it: the input's first line is
// the session's summary.json (read through files only), the rest its event
// log, read in two growths (log_read.h: through files or in memory). A
// sibling session whose sub-agent list names this one lets a summary that
// calls it a sub-agent find its parent.
#include <cstdint>
#include <string_view>

#include "adapters/grok.h"
#include "harness/fuzz_home.h"
#include "harness/log_read.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumivore_fuzz;
  static const auto project = fuzz_home() / "home" / ".grok" / "sessions" / "%2Ftmp%2Fproject";
  static const bool parent_written =
      (write_beside(project / "parent-1" / "subagents" / "s-1" / "meta.json", R"({"id":"s-1"})"), true);
  (void)parent_written;
  static const lumivore_core::adapters::grok::Grok adapter;
  static const LogForm forms[] = {
      {adapter, project / "s-1" / "updates.jsonl", {.agent = lumivore_core::model::Agent::Grok}}};
  const auto [summary, updates] = split_side(std::string_view(reinterpret_cast<const char*>(data), size));
  write_beside(project / "s-1" / "summary.json", summary);
  read_log(forms, updates);
  return 0;
}
