// The detail pane over the demo data directory, for the screenshot tool
// and the load test: a Store with its own query thread, a workbench with
// a demo session open (or none), and an AI entity over the demo analyses
// so the stored review shows. Not part of the application.
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <filesystem>
#include <memory>

#include "ai/ai.h"
#include "testing/sample_store.h"
#include "workbench/workbench.h"

namespace lumivore::testing {

class DetailSamples : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the view catalogue")
  Q_PROPERTY(lumivore::workbench::Workbench* workbench READ workbench CONSTANT)
  Q_PROPERTY(lumivore::ai::Ai* ai READ ai CONSTANT)

 public:
  enum class Variant { Conversation, Review, Empty, Tools };

  DetailSamples(const std::filesystem::path& data_dir, Variant variant);
  ~DetailSamples() override;

  workbench::Workbench* workbench() const { return workbench_.get(); }
  ai::Ai* ai() const { return ai_.get(); }

  static std::unique_ptr<QObject> make(const std::filesystem::path& data_dir, Variant variant);

 private:
  std::unique_ptr<SampleStore> back_;
  std::unique_ptr<ai::Ai> ai_;
  std::unique_ptr<workbench::Workbench> workbench_;
};

}  // namespace lumivore::testing
