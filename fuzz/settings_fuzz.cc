// The settings file as the application reads it from the data directory:
// whatever it holds gives the record parse() gives, and saving that record
// and reading it back gives the same record again.
#include <cstdint>
#include <string_view>

#include "harness/checks.h"
#include "harness/fuzz_home.h"
#include "harness/log_scan.h"
#include "model/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumivore_fuzz;
  using lumivore_core::settings::Settings;
  static const auto file = fuzz_home() / "data" / "settings.json";
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  write_file(file, input);
  const Settings loaded = Settings::load();
  check(loaded == Settings::parse(input));
  for (const auto& id : loaded.agents_off) check_text(id);
  check(loaded.save().has_value());
  check(Settings::load() == loaded);
  return 0;
}
