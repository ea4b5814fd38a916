// The ask page's history, newest first, as the page's list: each entry with
// its card's texts, the answer with its citations linked and the sources
// it lists. Never trimmed and never saved.
#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ask/ask_entry.h"
#include "ask/ask_sources.h"

namespace lumivore::ask {

class AskHistory : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("the ask page's")

 public:
  enum Role {
    QuestionRole = Qt::UserRole + 1,
    StateRole,        // EntryState
    RunningTextRole,
    ErrorRole,
    MetaRole,
    CopiedRole,
    MarkdownRole,     // the answer with its citations as links
    SourcesRole,      // AskSourceModel
    FooterRole,
    HasSourcesRole,   // whether the list under the answer shows
  };

  // `model_label` names the model of the running line.
  explicit AskHistory(std::function<std::string()> model_label, QObject* parent = nullptr);
  ~AskHistory() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  std::size_t size() const { return rows_.size(); }
  bool empty() const { return rows_.empty(); }
  const AskEntry& at(std::size_t i) const { return rows_[i].entry; }
  // Entry i's sources model; the entry's own, replaced with its answer.
  AskSourceModel* sources(std::size_t i) const { return rows_[i].sources.get(); }
  const std::string& rewritten(std::size_t i) const { return rows_[i].markdown; }

  void insert_front(AskEntry entry);
  void remove(std::size_t i);
  // Changes entry i through `edit` and tells the list.
  void update(std::size_t i, const std::function<void(AskEntry&)>& edit);
  // The first entry answered at `answered_at`.
  std::optional<std::size_t> find_answered_at(std::int64_t answered_at) const;
  // The running lines and relative times read again.
  void refresh_texts();

 private:
  struct Row {
    AskEntry entry;
    std::string markdown;
    std::unique_ptr<AskSourceModel> sources;
  };
  void derive(Row& row);

  std::function<std::string()> model_label_;
  std::vector<Row> rows_;
};

}  // namespace lumivore::ask
