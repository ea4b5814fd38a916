// What the gallery's Markdown section shows, from the demo data: the stored
// day report, the fixture sessions' titles (plain, with marks, with a
// query) and the agents whose logos it draws; and an answer with every
// block the Markdown view styles, since the stored reports hold no code.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <filesystem>
#include <memory>

namespace lumivore::testing {

class GalleryMarkdownModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the view catalogue")
  Q_PROPERTY(QString answer READ answer CONSTANT)
  Q_PROPERTY(QString report READ report CONSTANT)
  Q_PROPERTY(QStringList titles READ titles CONSTANT)
  Q_PROPERTY(QString markedTitle READ marked_title CONSTANT)
  Q_PROPERTY(QString query READ query CONSTANT)
  Q_PROPERTY(QList<int> agents READ agents CONSTANT)

 public:
  using QObject::QObject;
  static std::unique_ptr<GalleryMarkdownModel> make(const std::filesystem::path& data_dir);

  const QString& answer() const { return answer_; }
  const QString& report() const { return report_; }
  const QStringList& titles() const { return titles_; }
  const QString& marked_title() const { return marked_title_; }
  const QString& query() const { return query_; }
  const QList<int>& agents() const { return agents_; }

 private:
  QString answer_;
  QString report_;
  QStringList titles_;
  QString marked_title_;
  QString query_;
  QList<int> agents_;
};

}  // namespace lumivore::testing
