/*
 * Serves the embedded pictures to QML through four QQuickImageProvider classes, each parsing the
 * id that AssetSources builds. Icons are SVGs recoloured and rendered at the requested size.
 * Sprites come from tinted_sprite. Assets are returned decoded and scaled when asked. Rounded ids
 * go through asset_image, then rounded_image. Colours travel in ids as hex, via colour_id and
 * colour_from_id.
 */
#include "assets/image_providers.h"

#include <QPainter>
#include <QSvgRenderer>

#include "assets/embedded.h"
#include "assets/tinted_sprite.h"

namespace lumivore::assets {
namespace {

constexpr int kDefaultIconSize = 16;
constexpr int kDefaultSpriteSize = 16;

// Replaces each dimension that is zero or negative, so an unset sourceSize gives a fallback ×
// fallback square.
QSize or_default(const QSize& requested, int fallback) {
  return QSize(requested.width() > 0 ? requested.width() : fallback,
               requested.height() > 0 ? requested.height() : fallback);
}

}  // namespace

QString colour_id(const QColor& colour, bool with_alpha) {
  // toRgb first, so colours given in another spec still yield their red, green and blue.
  const QColor rgb = colour.toRgb();
  QString text = QString::asprintf("%02x%02x%02x", rgb.red(), rgb.green(), rgb.blue());
  if (with_alpha) text += QString::asprintf("%02x", rgb.alpha());
  return text;
}

QColor colour_from_id(const QString& text) {
  bool ok = false;
  // Eight hex digits are read as rrggbbaa and any other length as rrggbb: "12345678" gives red
  // 0x12, green 0x34, blue 0x56 and alpha 0x78. Text that is not hex gives black.
  const uint value = text.toUInt(&ok, 16);
  if (!ok) return QColor(Qt::black);
  if (text.size() == 8) return QColor((value >> 24) & 0xff, (value >> 16) & 0xff, (value >> 8) & 0xff, value & 0xff);
  return QColor((value >> 16) & 0xff, (value >> 8) & 0xff, value & 0xff);
}

QImage tinted_icon(const QString& name, const QColor& colour, QSize size) {
  const std::optional<QByteArray> svg = load_asset(QStringLiteral("icons/") + name + QStringLiteral(".svg"));
  if (!svg) return {};
  // The icons stroke and fill in the current colour; the colour's alpha is
  // applied as opacity, so overlapping strokes do not add up.
  QByteArray tinted = *svg;
  // Only the RGB goes into the SVG. The alpha becomes the painter's opacity, so alpha 128 paints
  // the whole icon at about half opacity.
  tinted.replace("currentColor", ("#" + colour_id(colour, false)).toLatin1());
  QSvgRenderer renderer(tinted);
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels, so it is cleared before painting.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setOpacity(colour.alphaF());
  renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
  return image;
}

IconImageProvider::IconImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage IconImageProvider::requestImage(const QString& id, QSize* size, const QSize& requested) {
  // The last slash separates the colour, so the name before it may contain slashes. With no slash,
  // the icon is black.
  const qsizetype slash = id.lastIndexOf('/');
  const QString name = slash < 0 ? id : id.left(slash);
  const QColor colour = slash < 0 ? QColor(Qt::black) : colour_from_id(id.mid(slash + 1));
  const QSize edge = or_default(requested, kDefaultIconSize);
  QImage image = tinted_icon(name, colour, edge);
  if (size) *size = edge;
  return image;
}

SpriteImageProvider::SpriteImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage SpriteImageProvider::requestImage(const QString& id, QSize* size, const QSize& requested) {
  const QStringList parts = id.split('/');
  // A missing part reads as empty, which gives black and index 0.
  const QColor colour = colour_from_id(parts.value(0));
  const int index = parts.value(1).toInt();
  const QSize edge = or_default(requested, kDefaultSpriteSize);
  if (size) *size = edge;
  // Only the width is passed, so the frame is square.
  return tinted_sprite(colour, index, edge.width());
}

AssetImageProvider::AssetImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage asset_image(const QString& id) {
  const QStringList parts = id.split('/');
  const QString& kind = parts.value(0);
  if (kind == QLatin1String("brand")) return brand_image();
  if (kind == QLatin1String("logo")) return agent_logo(parts.value(1).toInt());
  if (kind == QLatin1String("illustration")) return illustration(parts.value(1).toInt());
  return {};
}

QImage rounded_image(const QImage& image, int side, qreal radius) {
  QImage out(side, side, QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::transparent);
  if (image.isNull() || side <= 0) return out;
  // A brush of the scaled picture fills an antialiased rounded rectangle, so
  // the corners fade instead of stepping.
  const QImage scaled = image.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  QPainter painter(&out);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  // The brush pattern starts at the origin, as the rectangle does, so the scaled picture lines up
  // with it.
  painter.setBrush(QBrush(scaled));
  painter.drawRoundedRect(QRectF(0, 0, side, side), radius, radius);
  return out;
}

QImage AssetImageProvider::requestImage(const QString& id, QSize* size, const QSize& requested) {
  QImage image = asset_image(id);
  // Reports the decoded size, before the scaling below.
  if (size) *size = image.size();
  if (!image.isNull() && requested.isValid() && requested != image.size()) {
    // A zero dimension in the request takes the image's width. A 64 × 64 request on a 320 × 320
    // illustration gives 64 × 64.
    image = image.scaled(or_default(requested, image.width()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  return image;
}

}  // namespace lumivore::assets

namespace lumivore::assets {

RoundedImageProvider::RoundedImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage RoundedImageProvider::requestImage(const QString& id, QSize* size, const QSize& requested) {
  const qsizetype slash = id.indexOf('/');
  // The id "4.4/logo/3" gives radius 4.4 and asset id "logo/3".
  const qreal radius = id.left(slash).toDouble();
  const QImage image = asset_image(id.mid(slash + 1));
  // Only the requested width is read, so the result is always square.
  const int side = requested.width() > 0 ? requested.width() : image.width();
  if (size) *size = QSize(side, side);
  return rounded_image(image, side, radius);
}

}  // namespace lumivore::assets
