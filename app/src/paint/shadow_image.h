// Drop shadows for the software renderer, which has no shader effects:
// the blurred shadow of a rounded box is drawn once per shape as a
// nine-patch that a BorderImage stretches around any box.
#pragma once

#include <QImage>
#include <QQuickImageProvider>

namespace lumivore::paint {

struct ShadowShape {
  qreal blur = 0;     // the blur radius in px
  qreal alpha = 0;    // black at this opacity
  qreal radius = 0;   // the box's corner radius
};

// How far the shadow reaches outside its box: the blur radius.
int shadow_reach(const ShadowShape& shape);

// The nine-patch's border on every side: the reach outside the box, then as
// far inside it as the corner and the blur reach, so the stretched middle is
// fully covered.
int shadow_border(const ShadowShape& shape);

// A (2 × border + 1) square whose outer `reach` pixels lie outside the box.
QImage shadow_nine_patch(const ShadowShape& shape);

// image://shadow/<blur>/<alpha>/<radius>
class ShadowImageProvider : public QQuickImageProvider {
 public:
  ShadowImageProvider();
  QImage requestImage(const QString& id, QSize* size, const QSize& requested) override;
};

}  // namespace lumivore::paint
