/*
 * Shapes a label once. Wrapping is switched off, one format spanning the whole text sets its
 * colour, and the single line created gets as many columns as the text has characters, so all of
 * the text lands on that line.
 */
#include "format/label_line.h"

#include <QTextCharFormat>
#include <QTextOption>

namespace lumivore::ui {

std::unique_ptr<QTextLayout> shape_label_line(const QString& text, const QFont& font, const QColor& color) {
  auto layout = std::make_unique<QTextLayout>(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  layout->setTextOption(option);
  QTextCharFormat format;
  format.setForeground(color);
  layout->setFormats({QTextLayout::FormatRange{0, static_cast<int>(text.size()), format}});
  layout->beginLayout();
  QTextLine line = layout->createLine();
  if (line.isValid()) line.setNumColumns(static_cast<int>(text.size()));
  layout->endLayout();
  return layout;
}

}  // namespace lumivore::ui
