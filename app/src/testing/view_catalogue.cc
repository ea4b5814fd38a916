#include "testing/view_catalogue.h"

#include <array>

#include "testing/ai_samples.h"
#include "testing/gallery_controls_model.h"
#include "testing/gallery_markdown.h"
#include "testing/card_samples.h"
#include "testing/gallery_charts.h"
#include "testing/gallery_model.h"

namespace lumivore::testing {

QUrl ViewEntry::url() const {
  return QUrl(QStringLiteral("qrc:/qt/qml/Lumivore/") + QString::fromUtf8(qml.data(), qml.size()));
}

std::span<const ViewEntry> view_catalogue() {
  static const std::array entries{
      ViewEntry{"tokens", "testing/TokenSheet.qml", QSize(1280, 1800), {}},
      // The four sections below, one above the other.
      ViewEntry{"gallery", "controls/Gallery.qml", QSize(1280, 4280),
                [](const std::filesystem::path& data_dir) { return std::make_unique<GalleryModel>(data_dir); }},
      ViewEntry{"gallery-controls", "controls/gallery/GalleryControls.qml", QSize(1280, 1240),
                [](const std::filesystem::path& data) { return std::make_unique<GalleryControlsModel>(data); }},
      ViewEntry{"gallery-markdown", "controls/gallery/GalleryMarkdown.qml", QSize(1200, 840),
                GalleryMarkdownModel::make},
      ViewEntry{"gallery-cards", "controls/gallery/GalleryCards.qml", QSize(1280, 1300),
                [](const std::filesystem::path& data_dir) { return std::make_unique<CardSamples>(data_dir); }},
      ViewEntry{"gallery-charts", "controls/gallery/GalleryCharts.qml", QSize(1280, 900), &GalleryChartsModel::make},
      ViewEntry{"main-window", "testing/MainWindowSheet.qml", QSize(1280, 820), {}},
      ViewEntry{"ai-setup", "testing/AiSetupSheet.qml", QSize(1240, 960), &AiSamples::make},
      ViewEntry{"ai-form", "testing/AiFormSheet.qml", QSize(480, 220), &AiSamples::make},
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
