// The main window's size: 1280 x 820, or LUMIVORE_WINDOW's "WxH", each side
// at least 960 x 600.
#pragma once

#include <QSize>

#include <optional>
#include <string_view>

namespace lumivore::app_state {

inline constexpr QSize kDefaultWindowSize{1280, 820};
inline constexpr QSize kMinimumWindowSize{960, 600};

// The size for the variable's value (none: unset). Split at the first
// lowercase "x", both sides trimmed and read as decimal numbers; a side that
// does not parse, or is infinite, gives the default size; NaN gives that
// side's minimum.
QSize window_size_from(std::optional<std::string_view> value);

// The same, read from the environment.
QSize window_size_from_environment();

}  // namespace lumivore::app_state
