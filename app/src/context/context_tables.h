// The context view's two tables as list models with finished texts: the
// composition of the context at the selected call, and its largest items.
#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <vector>

namespace lumivore::context_view {

struct PartRow {
  int kind = 0;  // the part, in part order; picks the swatch colour
  QString label;
  QString tokens;
  QString share;
  friend bool operator==(const PartRow&, const PartRow&) = default;
};

class PartTableModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("the context view's")

 public:
  enum Role { KindRole = Qt::UserRole + 1, LabelRole, TokensRole, ShareRole };

  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  void reset(std::vector<PartRow> rows);
  const std::vector<PartRow>& rows() const { return rows_; }

 private:
  std::vector<PartRow> rows_;
};

struct ItemRow {
  int kind = 0;
  QString tokens;
  QString time;
  QString label;
  std::int64_t position = -1;  // the message's; negative: nothing to jump to
  friend bool operator==(const ItemRow&, const ItemRow&) = default;
};

class ItemTableModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("the context view's")

 public:
  enum Role { KindRole = Qt::UserRole + 1, TokensRole, TimeRole, LabelRole, PositionRole, HasMessageRole };

  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  void reset(std::vector<ItemRow> rows);
  const std::vector<ItemRow>& rows() const { return rows_; }

 private:
  std::vector<ItemRow> rows_;
};

}  // namespace lumivore::context_view
