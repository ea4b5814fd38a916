/*
 * Builds QFonts: the UI family at a pixel size and weight, the same for numbers, and the system
 * fixed-width font.
 */
#include "style/fonts.h"

#include <QFontDatabase>

namespace lumivore::style {

QFont ui_font(int pixel_size, int weight) {
  QFont font(QString::fromLatin1(kUiFamily));
  font.setPixelSize(pixel_size);
  // Weights 400, 500 and 600 match QFont's Normal, Medium and DemiBold values.
  font.setWeight(static_cast<QFont::Weight>(weight));
  // The hint guides fallback when the family is missing.
  font.setStyleHint(QFont::SansSerif);
  return font;
}

QFont number_font(int pixel_size, int weight) { return ui_font(pixel_size, weight); }

QFont mono_font(int pixel_size) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPixelSize(pixel_size);
  return font;
}

}  // namespace lumivore::style
