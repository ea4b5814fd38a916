// Image providers that serve the embedded pictures to QML:
//   image://icon/<name>/<rrggbbaa>   an icon by name in one colour
//   image://sprite/<rrggbb>/<index>  a tinted sprite frame
//   image://asset/brand, image://asset/logo/<agent>, image://asset/illustration/<kind>
//   image://rounded/<radius>/<asset id>  an asset with its corners rounded
// The size comes from the Image's sourceSize.
#pragma once

#include <QQuickImageProvider>

namespace lumivore::assets {

class IconImageProvider : public QQuickImageProvider {
 public:
  IconImageProvider();
  QImage requestImage(const QString& id, QSize* size, const QSize& requested) override;
};

class SpriteImageProvider : public QQuickImageProvider {
 public:
  SpriteImageProvider();
  QImage requestImage(const QString& id, QSize* size, const QSize& requested) override;
};

class AssetImageProvider : public QQuickImageProvider {
 public:
  AssetImageProvider();
  QImage requestImage(const QString& id, QSize* size, const QSize& requested) override;
};

// Rounded corners on a picture: Image has no radius and a layer mask needs
// shaders the software renderer lacks. The radius is in px of the size asked
// for.
class RoundedImageProvider : public QQuickImageProvider {
 public:
  RoundedImageProvider();
  QImage requestImage(const QString& id, QSize* size, const QSize& requested) override;
};

// The embedded picture an asset id names ("brand", "logo/3",
// "illustration/7"); a null image for any other id.
QImage asset_image(const QString& id);

// `image` scaled to `side` × `side` with every corner rounded by `radius`,
// transparent outside the corners.
QImage rounded_image(const QImage& image, int side, qreal radius);

// An icon of the embedded set drawn at `size` in `colour` (its alpha kept);
// a null image for an unknown name.
QImage tinted_icon(const QString& name, const QColor& colour, QSize size);

// Colour texts of the provider ids.
QString colour_id(const QColor& colour, bool with_alpha);
QColor colour_from_id(const QString& text);

}  // namespace lumivore::assets
