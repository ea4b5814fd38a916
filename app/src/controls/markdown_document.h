// The C++ half of the Markdown view: it turns the source into the rich text
// the view's TextEdit shows (again only when the source or the palette
// changes) and reads the code blocks' frame rectangles from that TextEdit's
// layout, since Qt's rich text draws no rounded backgrounds: the view draws
// the panels behind the transparent text.
#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QRectF>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

namespace lumivore::controls {

class MarkdownDocument : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString source READ source WRITE set_source NOTIFY sourceChanged)
  Q_PROPERTY(QString html READ html NOTIFY htmlChanged)
  Q_PROPERTY(QQuickTextDocument* document READ document WRITE set_document NOTIFY documentChanged)
  // The text's line height relative to the font's; 0: the rich text's own.
  Q_PROPERTY(qreal lineHeight READ line_height WRITE set_line_height NOTIFY lineHeightChanged)
  // The code panels (QRectF) in the document's coordinates.
  Q_PROPERTY(QVariantList panels READ panels NOTIFY panelsChanged)

 public:
  explicit MarkdownDocument(QObject* parent = nullptr);

  const QString& source() const { return source_; }
  void set_source(const QString& source);
  const QString& html() const { return html_; }
  QQuickTextDocument* document() const { return document_; }
  qreal line_height() const { return line_height_; }
  void set_line_height(qreal line_height);
  void set_document(QQuickTextDocument* document);
  QVariantList panels() const;

  // How often the rich text was built, for tests of when it is rebuilt.
  int builds() const { return builds_; }

 Q_SIGNALS:
  void sourceChanged();
  void htmlChanged();
  void documentChanged();
  void lineHeightChanged();
  void panelsChanged();

 private:
  void rebuild();
  void schedule_panels();
  void read_panels();

  QString source_;
  QString html_;
  QPointer<QQuickTextDocument> document_;
  QList<QRectF> panels_;
  qreal line_height_ = 0;
  bool panels_pending_ = false;
  int builds_ = 0;
};

// True for the TextEdit of a Markdown view: the one rich text the views
// may show, since its document holds nothing that loads a resource.
bool is_markdown_view_text(const QQuickItem* item);

}  // namespace lumivore::controls
