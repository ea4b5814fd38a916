/*
 * Holds the pointer point and returns true only when it changes: a new inside point, or the first
 * move outside.
 */
#include "controls/pointer_tracker.h"

namespace lumivore::controls {

bool PointerTracker::move(QPointF local, bool inside) {
  if (!inside) {
    if (!point_) return false;
    point_.reset();
    return true;
  }
  if (point_ && *point_ == local) return false;
  point_ = local;
  return true;
}

}  // namespace lumivore::controls
