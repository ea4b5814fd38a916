/*
 * Renders the blurred shadow of a rounded box as a square black-and-alpha image, and serves it to
 * QML through an image provider. shadow_nine_patch paints the box in solid black into a mask,
 * inset by the blur's reach on every side. It copies the mask's alpha into floats, blurs them
 * three times with box_blur, and writes black pixels whose alpha is scaled by shape.alpha.
 * requestImage parses the three numbers from the "blur/alpha/radius" id, and shadow_reach and
 * shadow_border give the sizes that the image layout depends on.
 */
#include "paint/shadow_image.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

#include "paint/rounded_box.h"

namespace lumivore::paint {
namespace {

// Three box blurs approximate a Gaussian with sigma = blur / 2, the shadow
// radius's usual meaning.
void box_blur(std::vector<float>& values, int side, int radius) {
  // A radius of 0 leaves the values untouched, which is how a zero blur keeps the sharp mask.
  if (radius <= 0) return;
  std::vector<float> temp(values.size());
  const float scale = 1.0f / static_cast<float>(2 * radius + 1);
  // Pass 0 averages along each row and pass 1 along each column, reading what pass 0 left after
  // the swap. Samples that fall outside the square are skipped but the divisor stays at 2r+1, so
  // they count as zero alpha and the edges fade.
  for (int pass = 0; pass < 2; ++pass) {
    for (int line = 0; line < side; ++line) {
      for (int i = 0; i < side; ++i) {
        float sum = 0;
        for (int k = -radius; k <= radius; ++k) {
          const int j = i + k;
          if (j < 0 || j >= side) continue;
          sum += pass == 0 ? values[line * side + j] : values[j * side + line];
        }
        if (pass == 0) {
          temp[line * side + i] = sum * scale;
        } else {
          temp[i * side + line] = sum * scale;
        }
      }
    }
    // After the swap, values holds this pass's result; temp holds the old input, which the next
    // pass overwrites in full.
    values.swap(temp);
  }
}

}  // namespace

// A negative blur counts as 0, and fractions round up: a blur of 4.2 reaches 5 pixels.
int shadow_reach(const ShadowShape& shape) { return static_cast<int>(std::ceil(std::max(shape.blur, qreal(0)))); }

int shadow_border(const ShadowShape& shape) {
  // The border is the reach outside the box plus the reach and the corner radius inside it. With
  // blur 4 and radius 6 that is 2×4+6 = 14.
  return 2 * shadow_reach(shape) + static_cast<int>(std::ceil(std::max(shape.radius, qreal(0))));
}

QImage shadow_nine_patch(const ShadowShape& shape) {
  const int reach = shadow_reach(shape);
  // For that example the side is 2×14+1 = 29, leaving one middle pixel to stretch.
  const int side = 2 * shadow_border(shape) + 1;
  // The box covers everything but the blur's reach on each side.
  QImage mask(side, side, QImage::Format_ARGB32_Premultiplied);
  mask.fill(Qt::transparent);
  {
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The box spans from reach to side−reach, which is 21 pixels wide for the 29-pixel example.
    const QRectF box(reach, reach, side - 2 * reach, side - 2 * reach);
    const qreal r = shape.radius;
    painter.fillPath(rounded_path(box, {r, r, r, r}), Qt::black);
  }
  std::vector<float> alpha(static_cast<std::size_t>(side) * side);
  for (int y = 0; y < side; ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
    for (int x = 0; x < side; ++x) alpha[static_cast<std::size_t>(y) * side + x] = qAlpha(line[x]) / 255.0f;
  }
  // The box radius is about half the blur, floored at 1: blur 10 gives lround(4.65) = 5. For a
  // blur of 0 or less, the line below passes 0 and no blurring happens.
  const int box = std::max(1, static_cast<int>(std::lround(shape.blur / 2.0 * 0.93)));
  for (int i = 0; i < 3; ++i) box_blur(alpha, side, shape.blur > 0 ? box : 0);
  QImage out(side, side, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < side; ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < side; ++x) {
      // Blurred coverage times the shadow opacity becomes an 8-bit alpha, clamped to 0–255. With
      // black colour channels the premultiplied value stays valid.
      const int a = std::clamp(static_cast<int>(std::lround(alpha[static_cast<std::size_t>(y) * side + x] *
                                                             shape.alpha * 255.0)),
                               0, 255);
      line[x] = qRgba(0, 0, 0, a);
    }
  }
  return out;
}

ShadowImageProvider::ShadowImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage ShadowImageProvider::requestImage(const QString& id, QSize* size, const QSize&) {
  const QStringList parts = id.split('/');
  // A missing part yields an empty string and so 0, so "4" alone means blur 4, alpha 0, radius 0.
  const ShadowShape shape{parts.value(0).toDouble(), parts.value(1).toDouble(), parts.value(2).toDouble()};
  QImage image = shadow_nine_patch(shape);
  // size may be null, so it is written only when given.
  if (size) *size = image.size();
  return image;
}

}  // namespace lumivore::paint
