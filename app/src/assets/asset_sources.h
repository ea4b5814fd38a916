// Image sources for QML: views ask here instead of spelling provider URLs.
#pragma once

#include <QColor>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace lumivore::assets {

class AssetSources : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(Assets)
  QML_SINGLETON

 public:
  using QObject::QObject;

  Q_INVOKABLE QUrl iconSource(const QString& name, const QColor& colour) const;
  Q_INVOKABLE QUrl spriteSource(const QColor& colour, int index) const;
  Q_INVOKABLE QUrl brandSource() const;
  Q_INVOKABLE QUrl logoSource(int agent) const;
  Q_INVOKABLE QUrl illustrationSource(int kind) const;
  // The agent's logo at side × side, every corner rounded by 0.22 × side.
  Q_INVOKABLE QUrl agentLogoSource(int agent, qreal side) const;
  // The brand image with its corners rounded by `radius` px.
  Q_INVOKABLE QUrl roundedBrandSource(qreal radius) const;
};

// A logo's corner radius as a share of its side.
inline constexpr qreal kLogoCornerRatio = 0.22;

}  // namespace lumivore::assets
