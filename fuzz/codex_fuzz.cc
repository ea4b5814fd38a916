// One Codex log read the way a scan reads it, in two growths (log_read.h:
// through files or in memory); or, for one input in two, valid UTF-8 read
// as a prompt by the prompt clean-up, whose result must be valid too.
#include <cstdint>
#include <string_view>

#include "adapters/codex.h"
#include "base/utf8.h"
#include "harness/checks.h"
#include "harness/fuzz_home.h"
#include "harness/log_read.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumivore_fuzz;
  static const auto day = fuzz_home() / "home" / ".codex" / "sessions" / "2026" / "01" / "02";
  static const lumivore_core::adapters::codex::Codex adapter;
  static const LogForm forms[] = {{adapter,
                                   day / "rollout-2026-01-02T03-04-05-01a277fd-9e3a-7c90-a71c-59ca4fc8f722.jsonl",
                                   {.agent = lumivore_core::model::Agent::Codex}}};
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (form_of(input, 2) == 1) {
    if (!lumivore_core::utf8::valid(input)) return 0;
    if (auto prompt = lumivore_core::adapters::codex::clean_prompt(input)) check_text(*prompt);
    return 0;
  }
  read_log(forms, input);
  return 0;
}
