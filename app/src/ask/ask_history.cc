/*
 * Holds the ask entries as a list model for the page, newest at row 0. Each row carries the
 * markdown and source model derived from its answer. insert_front, update and remove keep rows and
 * derived parts in step and send the matching model signals. update re-derives only when the
 * answer's presence or its time changes. Each sources model is parented to this model, owned by
 * its row, and handed to deleteLater when replaced or removed.
 */
#include "ask/ask_history.h"

#include "ask/citations.h"

namespace lumivore::ask {

AskHistory::AskHistory(std::function<std::string()> model_label, QObject* parent)
    : QAbstractListModel(parent), model_label_(std::move(model_label)) {}

AskHistory::~AskHistory() = default;

int AskHistory::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant AskHistory::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const Row& row = rows_[static_cast<std::size_t>(index.row())];
  const AskEntry& e = row.entry;
  switch (role) {
    case QuestionRole: return QString::fromStdString(e.question);
    case StateRole: return static_cast<int>(state_of(e));
    case RunningTextRole:
      // The label callback runs at read time, so refresh_texts lets a running card pick up a model
      // named later.
      return state_of(e) == EntryState::Running ? QString::fromStdString(running_text(model_label_())) : QString();
    case ErrorRole: return e.error ? QString::fromStdString(*e.error) : QString();
    case MetaRole: return e.answer ? QString::fromStdString(meta_text(*e.answer, e.answered_at)) : QString();
    case CopiedRole: return e.copied;
    case MarkdownRole: return QString::fromStdString(row.markdown);
    case SourcesRole: return QVariant::fromValue(static_cast<QObject*>(row.sources.get()));
    case FooterRole: return e.answer ? QString::fromStdString(footer_text(*e.answer)) : QString();
    // Hidden when there is no sources model or when it has no rows.
    case HasSourcesRole: return row.sources != nullptr && row.sources->rowCount() > 0;
    default: return {};
  }
}

QHash<int, QByteArray> AskHistory::roleNames() const {
  return {{QuestionRole, "question"}, {StateRole, "entryState"},       {RunningTextRole, "runningText"},
          {ErrorRole, "error"},       {MetaRole, "meta"},         {CopiedRole, "copied"},
          {MarkdownRole, "markdown"}, {SourcesRole, "sources"},   {FooterRole, "footer"},
          {HasSourcesRole, "hasSources"}};
}

void AskHistory::derive(Row& row) {
  if (!row.entry.answer) {
    row.markdown.clear();
    row.sources.reset();
    return;
  }
  const lumivore_core::history::Answer& answer = *row.entry.answer;
  row.markdown = rewrite_citations(answer.answer, answer.sources);
  // The shown sources are chosen against the rewritten markdown, so the list follows the citations
  // that became links.
  row.sources = std::make_unique<AskSourceModel>(shown_sources(answer.sources, row.markdown), this);
}

void AskHistory::insert_front(AskEntry entry) {
  beginInsertRows({}, 0, 0);
  Row row{std::move(entry), {}, {}};
  derive(row);
  rows_.insert(rows_.begin(), std::move(row));
  endInsertRows();
}

void AskHistory::remove(std::size_t i) {
  if (i >= rows_.size()) return;
  const int at = static_cast<int>(i);
  beginRemoveRows({}, at, at);
  // The list's delegate may still read the sources model during removal.
  std::unique_ptr<AskSourceModel> sources = std::move(rows_[i].sources);
  rows_.erase(rows_.begin() + at);
  endRemoveRows();
  // Released instead of destroyed here, so the model is deleted only once control returns to the
  // event loop.
  if (sources) sources.release()->deleteLater();
}

void AskHistory::update(std::size_t i, const std::function<void(AskEntry&)>& edit) {
  if (i >= rows_.size()) return;
  Row& row = rows_[i];
  const bool had_answer = row.entry.answer.has_value();
  const std::int64_t answered_at = row.entry.answered_at;
  edit(row.entry);
  // Only a new answer changes what is derived from it.
  if (row.entry.answer.has_value() != had_answer || row.entry.answered_at != answered_at) {
    if (row.sources) row.sources.release()->deleteLater();
    derive(row);
  }
  const QModelIndex index = this->index(static_cast<int>(i));
  Q_EMIT dataChanged(index, index);
}

std::optional<std::size_t> AskHistory::find_answered_at(std::int64_t answered_at) const {
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].entry.answered_at == answered_at) return i;
  }
  return std::nullopt;
}

void AskHistory::refresh_texts() {
  if (rows_.empty()) return;
  // Only the two model- and time-dependent roles are marked changed, across every row.
  Q_EMIT dataChanged(index(0), index(static_cast<int>(rows_.size()) - 1), {RunningTextRole, MetaRole});
}

}  // namespace lumivore::ask
