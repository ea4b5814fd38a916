// The search's hit groups for the list view, one row per session. A failed
// search is the model's state, so the list says the search failed rather
// than that nothing was found.
#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <string>
#include <vector>

#include "workbench/search_rules.h"

namespace lumivore::workbench {

class HitListModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("the workbench's")
  Q_PROPERTY(bool failed READ failed NOTIFY failureChanged)
  Q_PROPERTY(QString error READ error NOTIFY failureChanged)

 public:
  enum Role {
    KeyRole = Qt::UserRole + 1,
    SelectedRole,
    TitleRole,
    SnippetRole,
    MatchCountRole,
    ParentTitleRole,
    // What the row shows, worked out for the visible rows only.
    ShownTitleRole,
    AgentRole,
    CountTextRole,
    TimeTextRole,
    TitleOnlyRole,
  };

  explicit HitListModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  void reset(std::vector<HitGroup> groups);
  void fail(std::string error);
  void set_selected(const std::optional<std::string>& key);

  const std::vector<HitGroup>& groups() const { return groups_; }
  bool failed() const { return error_.has_value(); }
  const std::optional<std::string>& error_text() const { return error_; }
  QString error() const { return error_ ? QString::fromStdString(*error_) : QString(); }

 Q_SIGNALS:
  void failureChanged();

 private:
  void set_error(std::optional<std::string> error);
  void changed_row(const std::optional<std::string>& key);

  std::vector<HitGroup> groups_;
  std::optional<std::string> error_;
  std::optional<std::string> selected_;
};

}  // namespace lumivore::workbench
