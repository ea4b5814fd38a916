// The searchable select's list: the entries whose label matches the search
// text, in the given order, and the highlighted row that up and down move.
// Closing the list puts the highlight back on the marked entry. The match
// rule is replaceable; by default a label matches when it contains the
// search text, case-insensitively.
#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <vector>

namespace lumivore::controls {

using SelectMatch = std::function<bool(const QString& label, const QString& query)>;

bool label_contains(const QString& label, const QString& query);

class SelectFilterModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QStringList items READ items WRITE set_items NOTIFY itemsChanged)
  Q_PROPERTY(QString query READ query WRITE set_query NOTIFY queryChanged)
  // The entry chosen before (an index into items), -1 for none.
  Q_PROPERTY(int marked READ marked WRITE set_marked NOTIFY markedChanged)
  // A row of the filtered list, -1 when it is empty.
  Q_PROPERTY(int highlight READ highlight NOTIFY highlightChanged)
  Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

 public:
  enum Role { LabelRole = Qt::UserRole + 1, SourceIndexRole, MarkedRole };

  explicit SelectFilterModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  const QStringList& items() const { return items_; }
  void set_items(const QStringList& items);
  const QString& query() const { return query_; }
  void set_query(const QString& query);
  int marked() const { return marked_; }
  void set_marked(int marked);
  int highlight() const { return highlight_; }
  void set_match(SelectMatch match);

  // One row up (-1) or down (+1), held at the ends.
  Q_INVOKABLE void moveHighlight(int step);
  Q_INVOKABLE void setHighlight(int row);
  // Back on the marked entry's row, else the first row.
  Q_INVOKABLE void resetHighlight();
  // The entry behind a row, -1 outside.
  Q_INVOKABLE int sourceIndex(int row) const;
  Q_INVOKABLE QString label(int row) const;

 Q_SIGNALS:
  void itemsChanged();
  void queryChanged();
  void markedChanged();
  void highlightChanged();
  void countChanged();

 private:
  void refilter();
  void put_highlight(int row);

  QStringList items_;
  QString query_;
  int marked_ = -1;
  int highlight_ = -1;
  SelectMatch match_ = label_contains;
  std::vector<int> rows_;  // source indexes of the shown rows
};

}  // namespace lumivore::controls
