// The workbench over the demo index for the catalogue: a Store whose
// "ui-queries" thread reads the demo folder's index, with the list, a
// search or the first scan in progress set up as the view is to show it.
#pragma once

#include <QObject>
#include <QTemporaryDir>
#include <QtQml/qqmlregistration.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "store/store.h"
#include "testing/sample_store.h"
#include "workbench/workbench.h"

namespace lumivore::testing {

enum class WorkbenchScene { List, Hits, NoHits, FirstScan };

class WorkbenchSample : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the catalogue")
  Q_PROPERTY(lumivore::workbench::Workbench* workbench READ workbench CONSTANT)

 public:
  static std::unique_ptr<QObject> make(const std::filesystem::path& data_dir, WorkbenchScene scene);

  WorkbenchSample(const std::filesystem::path& index, store::ScanStatus scan);
  ~WorkbenchSample() override;

  workbench::Workbench* workbench() const { return workbench_.get(); }

 private:
  std::optional<QTemporaryDir> empty_;
  std::unique_ptr<SampleStore> back_;
  std::unique_ptr<workbench::Workbench> workbench_;
};

}  // namespace lumivore::testing
