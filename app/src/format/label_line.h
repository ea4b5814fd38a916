// One painted chart label, shaped once: a single line in one font and one
// colour, without a wrap width, ready to draw at any point.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QTextLayout>

#include <memory>

namespace lumivore::ui {

// QString shares its characters, so the layout holds no copy of them.
std::unique_ptr<QTextLayout> shape_label_line(const QString& text, const QFont& font, const QColor& color);

}  // namespace lumivore::ui
