/*
 * A Qt Quick item that paints a one-line title with its search hits marked. A change of text,
 * query or font reruns rebuild, which strips the marks with highlighted_text and turns the byte
 * ranges into UTF-16 (start, length) pairs. It also resets the implicit size from the font metrics
 * and emits shownChanged; a colour change only repaints. truncated follows width and shownChanged.
 * paint elides the line, cuts the hits to the kept part and draws a QTextLayout with the theme's
 * hit_mark behind them.
 */
#include "controls/highlighted_text_item.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextCharFormat>

#include <cmath>

#include "style/styles.h"
#include "theme/theme.h"

namespace lumivore::controls {

// Only the gap since the previous range's end and the range itself are converted, so the ranges
// must be sorted and must not overlap. For "索引😀ab" with ranges {3,6} and {10,12}, the gap 0..3 is
// one unit, giving (1,1); the gap 6..10 is 😀, two units, giving (4,2).
std::vector<std::pair<int, int>> utf16_ranges(const HighlightedText& text) {
  std::vector<std::pair<int, int>> out;
  out.reserve(text.ranges.size());
  const std::string_view bytes = text.text;
  auto units = [&](std::size_t from, std::size_t to) {
    return static_cast<int>(QString::fromUtf8(bytes.substr(from, to - from)).size());
  };
  std::size_t byte = 0;
  int unit = 0;
  for (const auto& [start, end] : text.ranges) {
    unit += units(byte, start);
    const int length = units(start, end);
    out.emplace_back(unit, length);
    unit += length;
    byte = end;
  }
  return out;
}

HighlightedTextItem::HighlightedTextItem(QQuickItem* parent) : ThemedItem(parent) {
  // A font change reaches truncated too, since rebuild emits shownChanged.
  connect(this, &QQuickItem::widthChanged, this, &HighlightedTextItem::truncatedChanged);
  connect(this, &HighlightedTextItem::shownChanged, this, &HighlightedTextItem::truncatedChanged);
  // Run once so shown_, hits_ and the implicit size hold from the start, even for an empty text.
  rebuild();
}

void HighlightedTextItem::set_text(const QString& text) {
  if (text == text_) return;
  text_ = text;
  Q_EMIT textChanged();
  rebuild();
}

void HighlightedTextItem::set_query(const QString& query) {
  if (query == query_) return;
  query_ = query;
  Q_EMIT queryChanged();
  rebuild();
}

void HighlightedTextItem::set_font(const QFont& font) {
  if (font == font_) return;
  font_ = font;
  Q_EMIT fontChanged();
  rebuild();
}

void HighlightedTextItem::set_color(const QColor& color) {
  if (color == color_) return;
  color_ = color;
  Q_EMIT colorChanged();
  // Colour changes neither the layout nor the hits, so there is nothing to rebuild.
  update();
}

void HighlightedTextItem::rebuild() {
  // toStdString gives UTF-8, the encoding the byte ranges are counted in, and utf16_ranges
  // converts them back for the shown QString.
  const HighlightedText highlighted = highlighted_text(text_.toStdString(), query_.toStdString());
  shown_ = QString::fromStdString(highlighted.text);
  hits_ = utf16_ranges(highlighted);
  const QFontMetricsF metrics(font_);
  // Rounded up so a fractional advance never makes the item a pixel too narrow.
  setImplicitWidth(std::ceil(metrics.horizontalAdvance(shown_)));
  setImplicitHeight(std::ceil(metrics.height()));
  Q_EMIT shownChanged();
  update();
}

bool HighlightedTextItem::truncated() const {
  // The full, uncut advance of the shown text against the current width, in the same metrics paint
  // uses to elide.
  return QFontMetricsF(font_).horizontalAdvance(shown_) > width();
}

void HighlightedTextItem::paint(QPainter* painter) {
  const QFontMetricsF metrics(font_);
  const QString line = metrics.elidedText(shown_, Qt::ElideRight, width());
  // A cut keeps the ranges' starts; a range reaching into the cut ends at
  // the ellipsis.
  const int kept = line == shown_ ? static_cast<int>(line.size()) : static_cast<int>(line.size()) - 1;
  QTextCharFormat mark;
  mark.setBackground(theme::Theme::instance().hit_mark());
  // A muted text on the mark loses its contrast, most of all in dark mode.
  mark.setForeground(theme::Theme::instance().text());
  std::vector<std::pair<int, int>> visible;
  for (const auto& [start, length] : hits_) {
    // The hits are sorted, so the first one starting past the kept part ends the scan.
    if (start >= kept) break;
    // With kept 6, a hit (4, 5) becomes (4, 2).
    visible.emplace_back(start, std::min(length, kept - start));
  }
  QTextLayout layout(line, font_);
  layout.setCacheEnabled(true);
  layout.setFormats(style::highlight_ranges(visible, mark));
  layout.beginLayout();
  QTextLine text_line = layout.createLine();
  // The line is at least as wide as the elided text, so the whole line stays on its one layout
  // line.
  if (text_line.isValid()) text_line.setLineWidth(std::max<qreal>(width(), metrics.horizontalAdvance(line)));
  layout.endLayout();
  painter->setPen(color_);
  // Centred vertically: a height of 20 with a font height of 17 draws at y 1.5.
  layout.draw(painter, QPointF(0, (height() - metrics.height()) / 2));
}

}  // namespace lumivore::controls
