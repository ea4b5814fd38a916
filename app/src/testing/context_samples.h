// The context tab over the demo data directory, for the catalogue: the
// detail of a demo session with its context data loaded the way the
// workbench loads it, and one selected call. Not part of the application.
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <filesystem>
#include <memory>

#include "workbench/session_detail.h"

namespace lumivore::testing {

enum class ContextSampleKind {
  Compaction,  // the session with a compaction, the call before the last one chosen
  Longest,     // the session with the most calls, its last call chosen
  Empty,       // a session without calls
};

class ContextSamples : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the view catalogue")
  Q_PROPERTY(lumivore::workbench::SessionDetail* detail READ detail CONSTANT)

 public:
  ContextSamples(const std::filesystem::path& data_dir, ContextSampleKind kind);
  ~ContextSamples() override;

  // None when the data directory holds no session.
  workbench::SessionDetail* detail() const { return detail_.get(); }

  static std::unique_ptr<QObject> make(const std::filesystem::path& data_dir, ContextSampleKind kind);

 private:
  std::unique_ptr<workbench::SessionDetail> detail_;
};

}  // namespace lumivore::testing
