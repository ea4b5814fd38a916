/*
 * Builds a tray image from one RGBA frame: every shown pixel gets the same grey in red, green and
 * blue and keeps the frame's alpha byte.
 */
#include "assets/tray_template.h"

#include <cmath>

namespace lumivore::assets {

std::optional<QImage> tray_template_image(QByteArrayView frame, std::uint8_t grey) {
  // The division runs before the root: 1300 bytes → 325 pixels → √325 ≈ 18.03 → side 18, and 3
  // bytes → 0 → no image.
  const auto side = static_cast<int>(std::floor(std::sqrt(static_cast<double>(frame.size() / 4))));
  if (side <= 0) return std::nullopt;
  QImage image(side, side, QImage::Format_RGBA8888);
  if (image.isNull()) return std::nullopt;
  const auto* in = reinterpret_cast<const uchar*>(frame.data());
  // Pixels beyond side² (a frame that is not quite square) are not shown.
  for (int y = 0; y < side; ++y) {
    uchar* row = image.scanLine(y);
    for (int x = 0; x < side; ++x) {
      const uchar* px = in + (static_cast<qsizetype>(y) * side + x) * 4;
      row[x * 4 + 0] = grey;
      row[x * 4 + 1] = grey;
      row[x * 4 + 2] = grey;
      row[x * 4 + 3] = px[3];
    }
  }
  return image;
}

}  // namespace lumivore::assets
