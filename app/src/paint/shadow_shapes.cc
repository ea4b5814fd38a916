/*
 * Gives QML the shadow image URL and the nine-patch sizes, passing zero for the fields that
 * shadow_reach and shadow_border do not use.
 */
#include "paint/shadow_shapes.h"

#include "paint/shadow_image.h"

namespace lumivore::paint {

QUrl ShadowShapes::source(qreal blur, qreal alpha, qreal radius) const {
  return QUrl(QStringLiteral("image://shadow/%1/%2/%3").arg(blur).arg(alpha).arg(radius));
}

int ShadowShapes::reach(qreal blur) const { return shadow_reach({blur, 0, 0}); }

int ShadowShapes::border(qreal blur, qreal radius) const { return shadow_border({blur, 0, radius}); }

}  // namespace lumivore::paint
