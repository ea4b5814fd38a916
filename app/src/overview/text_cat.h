// The page's texts are short concatenations of words and figures; GCC 12
// has no std::format, so this joins them.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <type_traits>

namespace lumivore::overview {

// The value with exactly `decimals` decimals, rounded as printf rounds.
inline std::string fixed(double value, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  return buf;
}

// "03" for 3.
inline std::string two_digits(std::size_t n) { return n < 10 ? "0" + std::to_string(n) : std::to_string(n); }

// Texts as they are, integers in decimal.
template <class... Parts>
std::string cat(const Parts&... parts) {
  std::string out;
  const auto append = [&out](const auto& part) {
    using T = std::decay_t<decltype(part)>;
    if constexpr (std::is_integral_v<T>) {
      out += std::to_string(part);
    } else {
      out += std::string_view(part);
    }
  };
  (append(parts), ...);
  return out;
}

}  // namespace lumivore::overview
