/*
 * Builds all four section models over the same data directory. Each model is owned through a
 * unique_ptr rather than a Qt parent.
 */
#include "testing/gallery_model.h"

namespace lumivore::testing {

GalleryModel::GalleryModel(const std::filesystem::path& data_dir, QObject* parent)
    : QObject(parent),
      controls_(std::make_unique<GalleryControlsModel>(data_dir)),
      cards_(std::make_unique<CardSamples>(data_dir)),
      charts_(GalleryChartsModel::make(data_dir)),
      markdown_(GalleryMarkdownModel::make(data_dir)) {}

}  // namespace lumivore::testing
