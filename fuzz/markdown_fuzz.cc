// The Markdown tidy pass only moves punctuation across bold markers: its
// result holds the same bytes, is valid UTF-8 when the input is, and is the
// input itself when that is not valid UTF-8.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/markdown.h"
#include "base/utf8.h"
#include "harness/checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using lumivore_fuzz::check;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string tidied = lumivore_core::markdown::tidy(input);
  if (!lumivore_core::utf8::valid(input)) {
    check(tidied == input);
    return 0;
  }
  lumivore_fuzz::check_text(tidied);
  std::string before(input);
  std::sort(before.begin(), before.end());
  std::sort(tidied.begin(), tidied.end());
  check(before == tidied);
  return 0;
}
