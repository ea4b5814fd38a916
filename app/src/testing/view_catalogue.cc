#include "testing/view_catalogue.h"

#include <array>

#include "testing/gallery_charts.h"

namespace lumivore::testing {

QUrl ViewEntry::url() const {
  return QUrl(QStringLiteral("qrc:/qt/qml/Lumivore/") + QString::fromUtf8(qml.data(), qml.size()));
}

std::span<const ViewEntry> view_catalogue() {
  static const std::array entries{
      ViewEntry{"tokens", "testing/TokenSheet.qml", QSize(1280, 1800), {}},
      ViewEntry{"gallery-charts", "controls/gallery/GalleryCharts.qml", QSize(1280, 900), &GalleryChartsModel::make},
  };
  return entries;
}

const ViewEntry* find_view(std::string_view name) {
  for (const ViewEntry& entry : view_catalogue()) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

}  // namespace lumivore::testing
