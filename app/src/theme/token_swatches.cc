/*
 * Fills a flat list model of name-and-colour rows for one group of the current theme palette. Rows
 * are rebuilt inside a model reset whenever the group changes or the theme emits paletteChanged.
 * Every colour is read through Theme::instance(), so the theme must be installed before a model is
 * constructed.
 */
#include "theme/token_swatches.h"

#include "model/agent.h"
#include "theme/theme.h"

namespace lumivore::theme {
namespace {

QString text_of(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

TokenSwatches::TokenSwatches(QObject* parent) : QAbstractListModel(parent) {
  rebuild();
  // Connects to whichever theme is installed at construction time.
  connect(&Theme::instance(), &Theme::paletteChanged, this, [this] {
    beginResetModel();
    rebuild();
    endResetModel();
  });
}

void TokenSwatches::set_group(Group group) {
  // Choosing the same group causes no reset and no signal.
  if (group == group_) return;
  beginResetModel();
  group_ = group;
  rebuild();
  endResetModel();
  // Emitted after endResetModel, so listeners already see the new rows.
  Q_EMIT groupChanged();
}

void TokenSwatches::rebuild() {
  const Theme& theme = Theme::instance();
  const Palette& p = theme.palette();
  swatches_.clear();
  switch (group_) {
    case Group::Colors:
      for (const ColorTokenName& token : kColorTokens) swatches_.push_back({text_of(token.name), Theme::to_qcolor(p.*token.field)});
      break;
    case Group::Agents:
      // Agent rows follow Agent::all() order and take their colour through agentColor by ordinal.
      for (const lumivore_core::model::Agent agent : lumivore_core::model::Agent::all())
        swatches_.push_back({text_of(agent.display_name()), theme.agentColor(static_cast<int>(agent.ordinal()))});
      break;
    case Group::ContextParts:
      for (std::size_t i = 0; i < kContextParts.size(); ++i)
        swatches_.push_back({text_of(kContextParts[i]), Theme::to_qcolor(p.context_parts[i])});
      break;
    case Group::TokenParts:
      for (std::size_t i = 0; i < kTokenParts.size(); ++i)
        swatches_.push_back({text_of(kTokenParts[i]), Theme::to_qcolor(p.token_parts[i])});
      break;
  }
}

int TokenSwatches::rowCount(const QModelIndex& parent) const {
  // A flat list: only the invisible root has children.
  return parent.isValid() ? 0 : static_cast<int>(swatches_.size());
}

QVariant TokenSwatches::data(const QModelIndex& index, int role) const {
  // Rejects invalid, foreign, out-of-range and child indexes with an empty QVariant before
  // `swatches_` is indexed.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const Swatch& s = swatches_[static_cast<std::size_t>(index.row())];
  // DisplayRole also yields the name, so plain views show the token name.
  if (role == NameRole || role == Qt::DisplayRole) return s.name;
  if (role == ColorRole) return s.color;
  return {};
}

// In QML the colour role is named "swatchColor".
QHash<int, QByteArray> TokenSwatches::roleNames() const { return {{NameRole, "name"}, {ColorRole, "swatchColor"}}; }

}  // namespace lumivore::theme
