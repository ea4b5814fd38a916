// The page's weekday names, Monday first.
#pragma once

#include <string_view>

#include "analysis/days.h"

namespace lumivore::overview {

// "周一" .. "周日" for 0 .. 6; empty past Sunday.
std::string_view weekday_label(unsigned monday_based);
// The label of a date's weekday.
std::string_view weekday_label(lumivore_core::analysis::Date date);

}  // namespace lumivore::overview
