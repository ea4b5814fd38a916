#include "adapters/helpers.h"

#include "text.h"
#include "utf8.h"

namespace lumivore_core::adapters {

std::string first_line(std::string_view text, std::size_t n) {
  std::string_view t = utf8::trim(text);
  const auto lf = t.find('\n');
  if (lf != std::string_view::npos) {
    t = t.substr(0, lf);
    if (!t.empty() && t.back() == '\r') t.remove_suffix(1);
  }
  return model::clip(t, n);
}

}  // namespace lumivore_core::adapters
