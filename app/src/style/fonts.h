// The UI font and the number font. Qt 6.4 cannot switch on tabular figures
// (font features arrive in 6.7), so the UI face is one whose digits already
// share one advance; the number font is that face at the number styles'
// sizes and weights.
#pragma once

#include <QFont>
#include <QString>

namespace lumivore::style {

inline constexpr char kUiFamily[] = "Noto Sans CJK SC";

// The UI font at a pixel size and weight (400 regular, 500 medium, 600
// semi-bold; the nearest installed face renders).
QFont ui_font(int pixel_size, int weight = 400);

// The same face for figures.
QFont number_font(int pixel_size, int weight = 400);

// The system's fixed-width font, for code and paths.
QFont mono_font(int pixel_size);

}  // namespace lumivore::style
