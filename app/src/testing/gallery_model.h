// The whole widget gallery's model: one object holding the models of its
// four sections, each made over the same data directory, so the composed
// view binds every section to the part it has shown on its own.
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <filesystem>
#include <memory>

#include "testing/card_samples.h"
#include "testing/gallery_charts.h"
#include "testing/gallery_controls_model.h"
#include "testing/gallery_markdown.h"

namespace lumivore::testing {

class GalleryModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the view catalogue")
  Q_PROPERTY(lumivore::testing::GalleryControlsModel* controls READ controls CONSTANT)
  Q_PROPERTY(lumivore::testing::CardSamples* cards READ cards CONSTANT)
  Q_PROPERTY(lumivore::testing::GalleryChartsModel* charts READ charts CONSTANT)
  Q_PROPERTY(lumivore::testing::GalleryMarkdownModel* markdown READ markdown CONSTANT)

 public:
  explicit GalleryModel(const std::filesystem::path& data_dir, QObject* parent = nullptr);

  GalleryControlsModel* controls() const { return controls_.get(); }
  CardSamples* cards() const { return cards_.get(); }
  GalleryChartsModel* charts() const { return charts_.get(); }
  GalleryMarkdownModel* markdown() const { return markdown_.get(); }

 private:
  std::unique_ptr<GalleryControlsModel> controls_;
  std::unique_ptr<CardSamples> cards_;
  std::unique_ptr<GalleryChartsModel> charts_;
  std::unique_ptr<GalleryMarkdownModel> markdown_;
};

}  // namespace lumivore::testing
