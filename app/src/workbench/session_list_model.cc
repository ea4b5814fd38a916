/*
 * Keeps the listed sessions in row order, plus a usage map keyed by session key, and works out
 * each role's value from them when the view asks. replace hands both to SteppedListModel's
 * rewrite_rows. update compares old and new keys with row_steps, applies the inserts, removes and
 * moves, then signals the rows whose record or usage changed and, in one signal, the time text of
 * every row. Selection and marks each change single rows, found by key with a linear scan.
 */
#include "workbench/session_list_model.h"

#include <QString>

#include <iterator>
#include <string_view>
#include <utility>

#include "format/time_labels.h"
#include "model/text.h"
#include "workbench/hidden_flag.h"
#include "workbench/row_steps.h"
#include "workbench/row_texts.h"

namespace lumivore::workbench {

SessionListModel::SessionListModel(QObject* parent) : SteppedListModel(parent) {}

int SessionListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(sessions_.size());
}

QVariant SessionListModel::data(const QModelIndex& index, int role) const {
  // Invalid indexes and indexes with a parent get an empty QVariant, so the row cast below stays
  // in range.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const auto& session = sessions_[static_cast<std::size_t>(index.row())];
  // A session with no usage entry shows 0 tokens, 0.0 cost and empty token and cost texts.
  const auto usage = usage_.find(session.key);
  switch (role) {
    case KeyRole:
      return QString::fromStdString(session.key);
    case SelectedRole:
      return selected_ == session.key;
    case TitleRole:
      return QString::fromStdString(session.title);
    case AgentRole:
      return static_cast<int>(session.agent.ordinal());
    case UpdatedAtRole:
      return static_cast<qlonglong>(session.updated_at);
    case TokensRole:
      return static_cast<qlonglong>(usage == usage_.end() ? 0 : usage->second.tokens);
    case CostRole:
      return usage == usage_.end() ? 0.0 : usage->second.cost;
    case StarredRole:
      return session.starred;
    case ShownTitleRole:
      return QString::fromStdString(session_row_title(session));
    case DimmedRole:
      return is_hidden(session);
    case HiddenPillRole:
      // A session with no pill shows as an empty string.
      return QString::fromStdString(hidden_pill(session).value_or(""));
    case NoteRole:
      return QString::fromStdString(one_line(session.note));
    case ProjectRole:
      return QString::fromStdString(lumivore_core::model::project_name(std::string_view(session.project_path)));
    case SubagentsRole:
      return QString::fromStdString(subagent_text(session));
    case TokensTextRole:
      return QString::fromStdString(usage == usage_.end() ? std::string() : tokens_text(usage->second.tokens));
    case CostTextRole:
      return QString::fromStdString(usage == usage_.end() ? std::string() : cost_text(usage->second.cost));
    case TimeTextRole:
      return QString::fromStdString(ui::format_relative_time(session.updated_at));
    default:
      return {};
  }
}

QHash<int, QByteArray> SessionListModel::roleNames() const {
  return {{KeyRole, "key"},         {SelectedRole, "selected"}, {TitleRole, "title"},
          {AgentRole, "agent"},     {UpdatedAtRole, "updatedAt"}, {TokensRole, "tokens"},
          {CostRole, "cost"},       {StarredRole, "starred"},
          {ShownTitleRole, "shownTitle"}, {DimmedRole, "dimmed"}, {HiddenPillRole, "hiddenPill"},
          {NoteRole, "note"}, {ProjectRole, "project"}, {SubagentsRole, "subagents"},
          {TokensTextRole, "tokensText"}, {CostTextRole, "costText"}, {TimeTextRole, "timeText"}};
}

void SessionListModel::replace(std::vector<lumivore_core::model::SessionInfo> sessions, Usage usage) {
  // The usage map is swapped in the callback given to rewrite_rows rather than beforehand, so it
  // changes along with the row rewrite.
  rewrite_rows(sessions_, std::move(sessions), [&] { usage_ = std::move(usage); });
}

namespace {

// Past this many steps a rewrite costs the view less than the signals.
constexpr std::size_t kListStepLimit = 64;

using lumivore_core::index::SessionUsage;
using lumivore_core::model::SessionInfo;

// The views point into the sessions' own strings, so they hold only while that vector is alive and
// unchanged; update takes the keys of sessions_ before sessions_ is touched.
std::vector<std::string_view> keys_of(const std::vector<SessionInfo>& sessions) {
  std::vector<std::string_view> keys;
  keys.reserve(sessions.size());
  for (const SessionInfo& session : sessions) keys.emplace_back(session.key);
  return keys;
}

// A key counts as unchanged when both maps lack it, or when both have it with equal tokens and
// cost; if only one map has it, the usage changed.
bool same_usage(const SessionListModel::Usage& a, const SessionListModel::Usage& b, const std::string& key) {
  const auto x = a.find(key);
  const auto y = b.find(key);
  if (x == a.end() || y == b.end()) return (x == a.end()) == (y == b.end());
  return x->second.tokens == y->second.tokens && x->second.cost == y->second.cost;
}

}  // namespace

void SessionListModel::update(std::vector<SessionInfo> sessions, Usage usage) {
  // row_steps gives none when more than kListStepLimit steps would be needed; reversing 200 rows
  // is such a case, and the whole list is then rewritten in place.
  const std::optional<std::vector<RowStep>> steps = row_steps(keys_of(sessions_), keys_of(sessions), kListStepLimit);
  if (!steps) {
    replace(std::move(sessions), std::move(usage));
    return;
  }
  // The callback takes a row of the answer and copies that session's usage from the answer into
  // usage_, so the row reads the new figures before the final swap.
  apply_row_steps(sessions_, sessions, *steps, [&](std::size_t row) {
    const std::string& key = sessions[row].key;
    if (const auto found = usage.find(key); found != usage.end()) usage_[key] = found->second;
  });
  // The rows now stand as in the answer; what they show may differ.
  std::vector<int> changed;
  // Once the steps are applied, sessions_ is in the answer's order, so the two lists are compared
  // index by index. In the test, b is renamed and gets 1200 tokens, so row 2 is signalled.
  for (std::size_t i = 0; i < sessions.size(); ++i) {
    if (sessions_[i] != sessions[i] || !same_usage(usage_, usage, sessions[i].key)) changed.push_back(static_cast<int>(i));
  }
  // The swap comes only after the comparison, which needed both the old records and the old usage.
  sessions_ = std::move(sessions);
  usage_ = std::move(usage);
  // Each changed row gets its own signal with no role list, which means all roles.
  for (const int row : changed) Q_EMIT dataChanged(index(row), index(row));
  // "3 分钟前" moves on for every row; the view asks only its visible ones.
  if (!sessions_.empty()) Q_EMIT dataChanged(index(0), index(static_cast<int>(sessions_.size()) - 1), {TimeTextRole});
}

// A linear scan; nullopt when the key is not listed.
std::optional<std::size_t> SessionListModel::row_of(const std::string& key) const {
  for (std::size_t i = 0; i < sessions_.size(); ++i) {
    if (sessions_[i].key == key) return i;
  }
  return std::nullopt;
}

void SessionListModel::changed_row(const std::optional<std::string>& key, const QList<int>& roles) {
  // A missing key means no row is selected, so there is nothing to signal.
  if (!key) return;
  if (const auto row = row_of(*key)) {
    const QModelIndex at = index(static_cast<int>(*row));
    Q_EMIT dataChanged(at, at, roles);
  }
}

void SessionListModel::set_selected(const std::optional<std::string>& key) {
  // An unchanged selection emits nothing. Otherwise the old row and the new row each get a
  // SelectedRole change, and a key that is not listed is skipped.
  if (key == selected_) return;
  const std::optional<std::string> old = std::exchange(selected_, key);
  changed_row(old, {SelectedRole});
  changed_row(selected_, {SelectedRole});
}

void SessionListModel::update_mark(const std::string& key, bool starred, const std::string& note) {
  const auto row = row_of(key);
  // A session that is not listed is ignored; only its star and note are written, and only those
  // two roles are signalled.
  if (!row) return;
  sessions_[*row].starred = starred;
  sessions_[*row].note = note;
  changed_row(key, {StarredRole, NoteRole});
}

}  // namespace lumivore::workbench
