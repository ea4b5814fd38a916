// The session list of the current scope for the list view: another scope's
// reply rewrites the rows in place, so the view binds the delegates it has
// again instead of making new ones; a new answer for the same scope
// changes only the rows that came, went, moved or changed, so the view
// keeps its place; the selection is one row's change.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/queries.h"
#include "workbench/stepped_list_model.h"

namespace lumivore::workbench {

// The base is spelled in full for QML's type tools, which do not resolve it
// within the namespace.
class SessionListModel : public lumivore::workbench::SteppedListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("the workbench's")

 public:
  enum Role {
    KeyRole = Qt::UserRole + 1,
    SelectedRole,
    TitleRole,
    AgentRole,
    UpdatedAtRole,
    TokensRole,
    CostRole,
    StarredRole,
    // What the row shows, worked out for the visible rows only.
    ShownTitleRole,
    DimmedRole,
    HiddenPillRole,
    NoteRole,
    ProjectRole,
    SubagentsRole,
    TokensTextRole,
    CostTextRole,
    TimeTextRole,
  };

  explicit SessionListModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  using Usage = std::unordered_map<std::string, lumivore_core::index::SessionUsage>;
  // Another list: every row may change.
  void replace(std::vector<lumivore_core::model::SessionInfo> sessions, Usage usage);
  // The same list answered again: removals, insertions, moves and changed
  // rows only, the times of every row redrawn; rewritten in place when too
  // much moved.
  void update(std::vector<lumivore_core::model::SessionInfo> sessions, Usage usage);
  void set_selected(const std::optional<std::string>& key);
  // The star and note of one listed session, after the user changed them.
  void update_mark(const std::string& key, bool starred, const std::string& note);

  const std::vector<lumivore_core::model::SessionInfo>& sessions() const { return sessions_; }
  const Usage& usage() const { return usage_; }
  std::optional<std::size_t> row_of(const std::string& key) const;

 private:
  void changed_row(const std::optional<std::string>& key, const QList<int>& roles);

  std::vector<lumivore_core::model::SessionInfo> sessions_;
  Usage usage_;
  std::optional<std::string> selected_;
};

}  // namespace lumivore::workbench
