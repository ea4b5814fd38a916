// The overview cache as the desktop application reads it back: any text
// either fails or gives a document whose own text reads back to the same
// text.
#include <cstdint>
#include <string>
#include <string_view>

#include "analysis/overview/overview.h"
#include "harness/checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using lumivore_fuzz::check;
  namespace overview = lumivore_core::overview;
  auto doc = overview::parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!doc) return 0;
  const std::string text = overview::to_text(*doc);
  lumivore_fuzz::check_text(text);
  auto again = overview::parse(text);
  check(again.has_value());
  check(overview::to_text(*again) == text);
  return 0;
}
