/*
 * Builds outline paths for rectangles whose four corners each have their own radius, and paints
 * RoundedBox as a fill plus a border ring. rounded_path traces the outline clockwise from the top
 * edge and adds a corner arc only where that corner's radius is positive. paint derives an outer
 * path from the item's size and an inner path from the rectangle inset by the four border widths.
 * It fills the inner path with color_ and the outer path minus the inner one with border_color_.
 * Every property notifies appearanceChanged, which the constructor connects to update(), so any
 * change schedules a repaint.
 */
#include "paint/rounded_box.h"

#include <QPainter>

#include <algorithm>

namespace lumivore::paint {

QPainterPath rounded_path(const QRectF& rect, Corners c) {
  // Each radius is capped at half the shorter side so that opposite arcs cannot overlap; for a
  // 100×40 rect a radius of 30 becomes 20.
  const qreal limit = std::min(rect.width(), rect.height()) / 2;
  // The max with 0 keeps the upper bound of std::clamp from falling below the lower one when the
  // rect has negative width or height, which std::clamp requires.
  auto clamp = [limit](qreal r) { return std::clamp(r, qreal(0), std::max(limit, qreal(0))); };
  const qreal tl = clamp(c.top_left), tr = clamp(c.top_right), br = clamp(c.bottom_right), bl = clamp(c.bottom_left);
  QPainterPath path;
  path.moveTo(rect.left() + tl, rect.top());
  path.lineTo(rect.right() - tr, rect.top());
  // Qt measures arc angles counterclockwise from three o'clock, so starting at 90 with a sweep of
  // -90 runs clockwise from the top of the corner circle to its right side.
  if (tr > 0) path.arcTo(rect.right() - 2 * tr, rect.top(), 2 * tr, 2 * tr, 90, -90);
  path.lineTo(rect.right(), rect.bottom() - br);
  if (br > 0) path.arcTo(rect.right() - 2 * br, rect.bottom() - 2 * br, 2 * br, 2 * br, 0, -90);
  path.lineTo(rect.left() + bl, rect.bottom());
  if (bl > 0) path.arcTo(rect.left(), rect.bottom() - 2 * bl, 2 * bl, 2 * bl, 270, -90);
  path.lineTo(rect.left(), rect.top() + tl);
  if (tl > 0) path.arcTo(rect.left(), rect.top(), 2 * tl, 2 * tl, 180, -90);
  path.closeSubpath();
  return path;
}

RoundedBox::RoundedBox(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  connect(this, &RoundedBox::appearanceChanged, this, [this] { update(); });
}

void RoundedBox::paint(QPainter* painter) {
  const QRectF outer(0, 0, width(), height());
  const Corners corners{top_left_, top_right_, bottom_right_, bottom_left_};
  const QPainterPath outline = rounded_path(outer, corners);
  // The inner edge follows the outer one, its radii shrunk by the borders.
  const QRectF inner = outer.adjusted(border_left_, border_top_, -border_right_, -border_bottom_);
  // Each inner corner loses the larger of its two adjacent border widths, and never goes below 0;
  // a radius of 8 with borders of 2 and 3 gives 5.
  const QPainterPath inside = rounded_path(
      inner, {std::max(top_left_ - std::max(border_left_, border_top_), qreal(0)),
              std::max(top_right_ - std::max(border_right_, border_top_), qreal(0)),
              std::max(bottom_right_ - std::max(border_right_, border_bottom_), qreal(0)),
              std::max(bottom_left_ - std::max(border_left_, border_bottom_), qreal(0))});
  painter->setRenderHint(QPainter::Antialiasing, true);
  painter->setPen(Qt::NoPen);
  // When the borders use up the whole box, inner is empty (zero or negative width or height), so
  // the fill covers the full outline instead.
  if (color_.alpha() > 0) painter->fillPath(inner.isEmpty() ? outline : inside, color_);
  const bool has_border = border_left_ > 0 || border_top_ > 0 || border_right_ > 0 || border_bottom_ > 0;
  // The ring is drawn only when some side has a width and the border colour is not fully
  // transparent.
  if (has_border && border_color_.alpha() > 0) painter->fillPath(outline.subtracted(inside), border_color_);
}

}  // namespace lumivore::paint
