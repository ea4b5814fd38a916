// The sources listed under one answer: the cited ones, in the pipeline's
// order, or all of them when the answer cites none.
#pragma once

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <vector>

#include "analysis/history.h"

namespace lumivore::ask {

class AskSourceModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the ask page")

 public:
  enum Role {
    NumberRole = Qt::UserRole + 1,  // n
    LabelRole,                      // "[n]"
    TitleRole,                      // its first line
    ProjectRole,
    TimeRole,                       // month, day and local time
    AgentRole,                      // the agent's ordinal, for its colour
  };

  explicit AskSourceModel(std::vector<lumivore_core::history::Source> sources, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  const std::vector<lumivore_core::history::Source>& sources() const { return sources_; }

 private:
  std::vector<lumivore_core::history::Source> sources_;
};

}  // namespace lumivore::ask
