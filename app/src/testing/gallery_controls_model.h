// Texts for the controls' gallery from a data directory: session titles,
// agent names and projects of its index, read by a job. Until the job is
// back, and for an empty index, fixed stand-ins fill the lists, so the
// gallery always has something to show; each list holds at least six.
#pragma once

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <filesystem>

namespace lumivore::testing {

class GalleryControlsModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the view catalogue")
  Q_PROPERTY(QStringList titles READ titles NOTIFY changed)
  Q_PROPERTY(QStringList agents READ agents NOTIFY changed)
  Q_PROPERTY(QStringList projects READ projects NOTIFY changed)

 public:
  explicit GalleryControlsModel(const std::filesystem::path& data_dir, QObject* parent = nullptr);

  const QStringList& titles() const { return titles_; }
  const QStringList& agents() const { return agents_; }
  const QStringList& projects() const { return projects_; }

 Q_SIGNALS:
  void changed();

 private:
  QStringList titles_;
  QStringList agents_;
  QStringList projects_;
};

}  // namespace lumivore::testing
