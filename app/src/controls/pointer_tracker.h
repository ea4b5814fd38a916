// Where the pointer is over one chart: the point relative to the chart's
// top-left corner, or none. Each chart keeps one; a move that leaves the
// point where it was, or a move outside after it was cleared, asks for no
// repaint.
#pragma once

#include <QPointF>

#include <optional>

namespace lumivore::controls {

class PointerTracker {
 public:
  // A pointer movement: `inside` tells whether it is over the chart's hit
  // area, `local` is its position relative to the chart. True when the
  // chart must repaint.
  bool move(QPointF local, bool inside);
  // The pointer left the chart (or the window): true when a point was held.
  bool leave() { return move({}, false); }

  const std::optional<QPointF>& point() const { return point_; }

 private:
  std::optional<QPointF> point_;
};

}  // namespace lumivore::controls
