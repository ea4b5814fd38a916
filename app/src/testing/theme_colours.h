// Test helper: a theme token's colour as the views get it.
#pragma once

#include <QColor>

#include "theme/theme.h"

namespace lumivore::testing {

inline QColor token(theme::Rgba c) { return theme::Theme::to_qcolor(c); }

}  // namespace lumivore::testing
