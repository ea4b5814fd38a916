#include "assets/asset_sources.h"

#include "assets/image_providers.h"

namespace lumivore::assets {

QUrl AssetSources::iconSource(const QString& name, const QColor& colour) const {
  return QUrl(QStringLiteral("image://icon/") + name + '/' + colour_id(colour, true));
}

QUrl AssetSources::spriteSource(const QColor& colour, int index) const {
  return QUrl(QStringLiteral("image://sprite/") + colour_id(colour, false) + '/' + QString::number(index));
}

QUrl AssetSources::brandSource() const { return QUrl(QStringLiteral("image://asset/brand")); }

QUrl AssetSources::logoSource(int agent) const {
  return QUrl(QStringLiteral("image://asset/logo/") + QString::number(agent));
}

QUrl AssetSources::illustrationSource(int kind) const {
  return QUrl(QStringLiteral("image://asset/illustration/") + QString::number(kind));
}

QUrl AssetSources::agentLogoSource(int agent, qreal side) const {
  return QUrl(QStringLiteral("image://rounded/%1/logo/%2").arg(kLogoCornerRatio * side).arg(agent));
}

QUrl AssetSources::roundedBrandSource(qreal radius) const {
  return QUrl(QStringLiteral("image://rounded/%1/brand").arg(radius));
}

}  // namespace lumivore::assets
