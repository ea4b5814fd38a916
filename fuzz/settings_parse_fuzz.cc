// The settings reader on the file's bytes in memory: whatever they hold
// gives a record whose own file text reads back to the same record
// (settings_fuzz goes through the file in the data directory).
#include <cstdint>
#include <string_view>

#include "harness/checks.h"
#include "model/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumivore_fuzz;
  using lumivore_core::settings::Settings;
  const Settings parsed = Settings::parse(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const auto& id : parsed.agents_off) check_text(id);
  const std::string text = parsed.text();
  check_text(text);
  check(Settings::parse(text) == parsed);
  return 0;
}
