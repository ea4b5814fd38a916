#include "app_state/window_size.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/env.h"
#include "base/utf8.h"

namespace lumivore::app_state {
namespace {

// The whole text as one decimal number ("nan" and "inf" included).
std::optional<double> parse_number(std::string_view text) {
  if (text.empty()) return std::nullopt;
  // from_chars refuses a leading "+", which a float parser accepts.
  if (text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<int> side(std::string_view text, int minimum) {
  const std::optional<double> value = parse_number(lumivore_core::utf8::trim(text));
  // An infinite side would make a window no screen can hold.
  if (!value || std::isinf(*value)) return std::nullopt;
  if (std::isnan(*value)) return minimum;
  // Logical pixels are whole here; a fraction rounds to the nearest.
  return static_cast<int>(std::lround(std::max(*value, static_cast<double>(minimum))));
}

}  // namespace

QSize window_size_from(std::optional<std::string_view> value) {
  if (!value) return kDefaultWindowSize;
  const std::size_t x = value->find('x');
  if (x == std::string_view::npos) return kDefaultWindowSize;
  const std::optional<int> width = side(value->substr(0, x), kMinimumWindowSize.width());
  const std::optional<int> height = side(value->substr(x + 1), kMinimumWindowSize.height());
  if (!width || !height) return kDefaultWindowSize;
  return QSize(*width, *height);
}

QSize window_size_from_environment() {
  const std::optional<std::string> value = lumivore_core::getenv_str("LUMIVORE_WINDOW");
  if (!value) return window_size_from(std::nullopt);
  return window_size_from(std::string_view(*value));
}

}  // namespace lumivore::app_state
