/*
 * Cuts the sprite sheet, a row of square frames as tall as the sheet, into separate packed RGBA
 * buffers. The sheet itself is loaded once per process.
 */
#include "assets/sprite_frames.h"

#include <cstring>
#include <mutex>

#include "assets/embedded.h"

namespace lumivore::assets {

std::vector<SpriteFrame> cut_frames(const QImage& sheet) {
  std::vector<SpriteFrame> frames;
  const int side = sheet.height();
  if (side <= 0) return frames;
  const QImage rgba = sheet.convertToFormat(QImage::Format_RGBA8888);
  const int width = rgba.width();
  // Integer division drops a partial frame at the right edge: a 100 px wide, 30 px high sheet
  // gives 3 frames.
  const int count = width / side;
  // The rule addresses one packed buffer; QImage may pad its rows.
  std::vector<std::uint8_t> packed(static_cast<std::size_t>(width) * side * 4);
  for (int k = 0; k < side; ++k) {
    std::memcpy(packed.data() + static_cast<std::size_t>(k) * width * 4, rgba.constScanLine(k),
                static_cast<std::size_t>(width) * 4);
  }
  frames.reserve(static_cast<std::size_t>(count));
  const std::size_t row_bytes = static_cast<std::size_t>(side) * 4;
  for (int i = 0; i < count; ++i) {
    SpriteFrame frame{static_cast<std::uint32_t>(side), std::vector<std::uint8_t>(row_bytes * side)};
    for (int k = 0; k < side; ++k) {
      // Frame i begins i × side pixels into each packed row, at 4 bytes per pixel.
      const std::size_t start = (static_cast<std::size_t>(k) * width + static_cast<std::size_t>(i) * side) * 4;
      std::memcpy(frame.rgba.data() + static_cast<std::size_t>(k) * row_bytes, packed.data() + start, row_bytes);
    }
    frames.push_back(std::move(frame));
  }
  return frames;
}

const QImage& sprite_sheet() {
  static std::once_flag once;
  static QImage sheet;
  // This load bypasses decode, so decoded_images does not count it.
  std::call_once(once, [] { sheet = QImage(QString::fromLatin1(kAssetRoot) + "sprites/jelly.png", "PNG"); });
  return sheet;
}

}  // namespace lumivore::assets
