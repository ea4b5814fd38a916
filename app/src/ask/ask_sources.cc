/*
 * Presents one answer's sources to the page as a list model, one row per source, formatting each
 * field when it is read.
 */
#include "ask/ask_sources.h"

#include <string>

#include "format/time_labels.h"

namespace lumivore::ask {

AskSourceModel::AskSourceModel(std::vector<lumivore_core::history::Source> sources, QObject* parent)
    : QAbstractListModel(parent), sources_(std::move(sources)) {}

int AskSourceModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(sources_.size());
}

QVariant AskSourceModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const lumivore_core::history::Source& s = sources_[static_cast<std::size_t>(index.row())];
  switch (role) {
    // The number comes as text, and LabelRole wraps the same n in brackets, e.g. 3 gives "3" and
    // "[3]".
    case NumberRole: return QString::number(s.n);
    case LabelRole: return QStringLiteral("[%1]").arg(s.n);
    // Only the title's first line is shown; a title without a newline is kept whole, since find
    // returns npos.
    case TitleRole: return QString::fromStdString(s.title.substr(0, s.title.find('\n')));
    case ProjectRole: return QString::fromStdString(s.project);
    case TimeRole: return QString::fromStdString(ui::format_month_day_time(s.updated_at));
    case AgentRole: return static_cast<int>(s.agent.ordinal());
    default: return {};
  }
}

QHash<int, QByteArray> AskSourceModel::roleNames() const {
  return {{NumberRole, "number"}, {LabelRole, "label"},   {TitleRole, "title"},
          {ProjectRole, "project"}, {TimeRole, "time"}, {AgentRole, "agent"}};
}

}  // namespace lumivore::ask
