// The sprite sheet tinted in one colour, as small still icons for buttons,
// rows and the tray. Each colour's frames are built once and kept.
#pragma once

#include <QColor>
#include <QImage>

#include <cstdint>
#include <memory>
#include <vector>

namespace lumivore::assets {

// The cache key: each channel × 255, rounded half away from zero, clamped.
std::uint32_t sprite_colour_key(const QColor& colour);

// Frame `index` (mod the frame count when there are two or more, else 0) in
// `colour` with the frame's own alpha, `size` × `size` pixels. Without
// frames, a transparent square of that size.
QImage tinted_sprite(const QColor& colour, int index, int size);

// The same over any sheet, for tests; uses its own cache entry per sheet
// and colour.
QImage tinted_sprite_from(const QImage& sheet, const QColor& colour, int index, int size);

// Colours in the process-wide cache.
std::size_t tinted_sprite_cache_size();

}  // namespace lumivore::assets
