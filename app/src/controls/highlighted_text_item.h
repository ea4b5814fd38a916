// A one-line title with its search matches on `hit_mark`, cut with "…" when
// it does not fit. Qt Quick's Text has no format ranges, so the line is
// painted from a QTextLayout.
#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QTextLayout>
#include <QtQml/qqmlregistration.h>

#include "controls/highlighted_text.h"
#include "controls/themed_item.h"

namespace lumivore::controls {

// The base is named in full: the type registrar drops an unqualified one.
class HighlightedTextItem : public lumivore::controls::ThemedItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(HighlightedText)
  Q_PROPERTY(QString text READ text WRITE set_text NOTIFY textChanged)
  Q_PROPERTY(QString query READ query WRITE set_query NOTIFY queryChanged)
  Q_PROPERTY(QFont font READ font WRITE set_font NOTIFY fontChanged)
  Q_PROPERTY(QColor color READ color WRITE set_color NOTIFY colorChanged)
  // The text without its marks, as shown (before any cut).
  Q_PROPERTY(QString shownText READ shown_text NOTIFY shownChanged)
  Q_PROPERTY(bool truncated READ truncated NOTIFY truncatedChanged)

 public:
  explicit HighlightedTextItem(QQuickItem* parent = nullptr);

  const QString& text() const { return text_; }
  void set_text(const QString& text);
  const QString& query() const { return query_; }
  void set_query(const QString& query);
  const QFont& font() const { return font_; }
  void set_font(const QFont& font);
  const QColor& color() const { return color_; }
  void set_color(const QColor& color);
  const QString& shown_text() const { return shown_; }
  bool truncated() const;

  // The highlighted ranges as (start, length) in UTF-16 units of the
  // shown text.
  const std::vector<std::pair<int, int>>& hits() const { return hits_; }

  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void textChanged();
  void queryChanged();
  void fontChanged();
  void colorChanged();
  void shownChanged();
  void truncatedChanged();

 private:
  void rebuild();

  QString text_;
  QString query_;
  QFont font_;
  QColor color_;
  QString shown_;
  std::vector<std::pair<int, int>> hits_;
};

// Byte ranges of a UTF-8 text as (start, length) in UTF-16 units.
std::vector<std::pair<int, int>> utf16_ranges(const HighlightedText& text);

}  // namespace lumivore::controls
