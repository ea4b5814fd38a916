// The redaction pass over any text: valid UTF-8 stays valid, and a text in
// which nothing is found comes back as it was.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/redact.h"
#include "base/utf8.h"
#include "harness/checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string masked = lumivore_core::redact::redact(std::string(input));
  if (lumivore_core::utf8::valid(input)) lumivore_fuzz::check_text(masked);
  if (masked.find("\u2039redacted:") == std::string::npos) lumivore_fuzz::check(masked == input);
  return 0;
}
