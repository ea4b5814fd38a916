// The rows of the chart tooltip for the hovered slot: a swatch colour, a
// label and a value each, in the host's order.
#pragma once

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <vector>

#include "controls/plot_layer.h"

namespace lumivore::controls {

class ChartTipRows : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("owned by a layers item")

 public:
  enum Role { SwatchRole = Qt::UserRole + 1, LabelRole, ValueRole };

  explicit ChartTipRows(QObject* parent = nullptr) : QAbstractListModel(parent) {}

  void set_rows(std::vector<ChartTipRow> rows);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 private:
  std::vector<ChartTipRow> rows_;
};

}  // namespace lumivore::controls
