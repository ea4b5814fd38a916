// The sprite sheet: square RGBA frames side by side in one row. The side is
// the sheet's height and the frame count its width divided by the side.
#pragma once

#include <QImage>

#include <cstdint>
#include <vector>

namespace lumivore::assets {

struct SpriteFrame {
  std::uint32_t side = 0;
  // side × side × 4 bytes, RGBA, rows top to bottom.
  std::vector<std::uint8_t> rgba;
};

// Frame i's row k is the side × 4 bytes at byte (k × W + i × side) × 4 of
// the RGBA pixels of a sheet W wide.
std::vector<SpriteFrame> cut_frames(const QImage& sheet);

// The shipped sheet (1188 × 44, 27 frames), decoded once on first use.
const QImage& sprite_sheet();

}  // namespace lumivore::assets
