// The spacer of a wrapping toolbar row: it takes what is left of its line
// once the items after it that still fit there are placed, so they end that
// line at its right edge and only the ones that do not fit wrap below.
#pragma once

#include <span>

namespace lumivore::workbench {

// `before` and `after` are the widths of the items on either side of the
// spacer in order; a width of 0 is an absent item, as the row skips it.
// Lines wrap as the row does: an item that is not first on its line moves
// to the next one when it would pass `line_width`.
double wrap_spacer_width(double line_width, double gap, std::span<const double> before,
                         std::span<const double> after);

}  // namespace lumivore::workbench
