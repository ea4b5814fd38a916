#include "workbench/wrap_spacer.h"

namespace lumivore::workbench {

double wrap_spacer_width(double line_width, double gap, std::span<const double> before,
                         std::span<const double> after) {
  // End of what stands on the current line; negative while it is empty.
  double end = -1;
  for (const double width : before) {
    if (width <= 0) continue;
    const double next = end < 0 ? width : end + gap + width;
    end = (end >= 0 && next > line_width) ? width : next;
  }
  // The spacer itself starts at nothing wide.
  double cursor = end < 0 ? 0 : end + gap;
  if (cursor > line_width) cursor = 0;
  bool placed = false;
  for (const double width : after) {
    if (width <= 0) continue;
    const double next = cursor + gap + width;
    if (next > line_width) break;
    cursor = next;
    placed = true;
  }
  return placed ? line_width - cursor : 0;
}

}  // namespace lumivore::workbench
