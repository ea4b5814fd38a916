#include "workbench/transcript_model.h"

#include <QVariantMap>

#include <iterator>

#include "workbench/transcript_texts.h"

namespace lumivore::workbench {

namespace {

QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QVariantMap long_text_map(std::string_view text, bool error, std::int64_t seq, const std::string* full) {
  const LongTextView view = long_text_view(text, error, full);
  return {{"text", qs(view.shown)}, {"error", view.error},     {"caption", qs(view.caption)},
          {"copy", view.copy},      {"load", view.load},       {"missing", view.missing},
          {"seq", static_cast<qlonglong>(seq)}};
}

bool spans(const TranscriptEntry& entry, std::int64_t position) {
  return position >= 0 && first_seq(entry) <= position && position <= last_seq(entry);
}

}  // namespace

TranscriptModel::TranscriptModel(QObject* parent) : QAbstractListModel(parent) {}

int TranscriptModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant TranscriptModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const auto row = static_cast<std::size_t>(index.row());
  const TranscriptEntry& entry = rows_[row];
  switch (role) {
    case KindRole:
      return static_cast<int>(entry.kind);
    case FirstPositionRole:
      return static_cast<qlonglong>(first_seq(entry));
    case LastPositionRole:
      return static_cast<qlonglong>(last_seq(entry));
    case ExpandedRole:
      return expanded_.contains(row);
    case GroupRole:
      return entry.kind == EntryKind::Turn;
    case TextRole:
      return entry.kind == EntryKind::System ? qs(system_line(entry.message.text)) : qs(entry.message.text);
    case TimeRole:
      return entry.kind == EntryKind::User ? qs(user_time_label(entry.message.ts)) : QString();
    case SummaryRole:
    case PreviewRole:
    case FailuresRole:
    case FailuresTextRole: {
      FoldSummary fold;
      if (entry.kind == EntryKind::Tools) fold = tools_summary(entry.pairs);
      else if (entry.kind == EntryKind::Turn) fold = turn_summary(entry.children);
      else if (entry.kind == EntryKind::Thinking) fold.summary = thinking_summary(entry.message.text);
      if (role == FailuresRole) return fold.failures;
      if (role == FailuresTextRole) return fold.failures > 0 ? QStringLiteral("%1 个失败").arg(fold.failures) : QString();
      if (role == PreviewRole) return fold.preview ? qs(*fold.preview) : QVariant();
      return qs(fold.summary);
    }
    case HighlightedRole:
      return spans(entry, reveal_);
    case PairsRole: {
      QVariantList pairs;
      if (entry.kind != EntryKind::Tools || !expanded_.contains(row)) return pairs;
      for (const ToolPair& pair : entry.pairs) {
        const PairBlock block = pair_block(pair);
        QVariantMap item{{"hasCall", block.has_call}, {"name", qs(block.name)}, {"summary", qs(block.summary)}};
        if (block.body) item.insert("body", long_text_map(*block.body, false, block.call_seq, full_text(block.call_seq)));
        if (block.result) {
          item.insert("result", long_text_map(*block.result, block.result_error, block.result_seq,
                                              full_text(block.result_seq)));
        }
        pairs.push_back(item);
      }
      return pairs;
    }
    case SeqRole:
      return static_cast<qlonglong>(entry.message.seq);
    default:
      return {};
  }
}

QHash<int, QByteArray> TranscriptModel::roleNames() const {
  return {{KindRole, "kind"},
          {FirstPositionRole, "firstPosition"},
          {LastPositionRole, "lastPosition"},
          {ExpandedRole, "expanded"},
          {GroupRole, "group"},
          {TextRole, "text"},
          {TimeRole, "time"},
          {SummaryRole, "summary"},
          {PreviewRole, "preview"},
          {FailuresRole, "failures"},
          {FailuresTextRole, "failuresText"},
          {HighlightedRole, "highlighted"},
          {PairsRole, "pairs"},
          {SeqRole, "seq"}};
}

void TranscriptModel::reset(std::vector<TranscriptEntry> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  expanded_.clear();
  endResetModel();
}

void TranscriptModel::splice(std::vector<TranscriptEntry> rows, std::size_t from, std::size_t tail,
                             std::set<std::size_t> expanded) {
  const std::size_t old_end = rows_.size() - tail;
  const std::size_t new_end = rows.size() - tail;
  if (old_end > from) {
    beginRemoveRows({}, static_cast<int>(from), static_cast<int>(old_end - 1));
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(from), rows_.begin() + static_cast<std::ptrdiff_t>(old_end));
    // Unfolded rows the removal took are gone before the view asks again.
    std::erase_if(expanded_, [&](std::size_t r) { return r >= from; });
    endRemoveRows();
  }
  if (new_end > from) {
    beginInsertRows({}, static_cast<int>(from), static_cast<int>(new_end - 1));
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(from),
                 std::make_move_iterator(rows.begin() + static_cast<std::ptrdiff_t>(from)),
                 std::make_move_iterator(rows.begin() + static_cast<std::ptrdiff_t>(new_end)));
    expanded_ = std::move(expanded);
    endInsertRows();
  } else {
    expanded_ = std::move(expanded);
  }
  // The tail rows kept their content; only their unfolded marks may move.
  if (tail > 0) {
    const auto first_tail = static_cast<int>(rows_.size() - tail);
    Q_EMIT dataChanged(index(first_tail), index(static_cast<int>(rows_.size()) - 1), {ExpandedRole, PairsRole});
  }
}

void TranscriptModel::toggle(std::size_t row) {
  if (row >= rows_.size()) return;
  if (!expanded_.erase(row)) expanded_.insert(row);
  const QModelIndex at = index(static_cast<int>(row));
  Q_EMIT dataChanged(at, at, {ExpandedRole, PairsRole});
}

void TranscriptModel::set_reveal(std::int64_t position) {
  if (position == reveal_) return;
  const std::int64_t before = reveal_;
  reveal_ = position;
  for (std::size_t row = 0; row < rows_.size(); ++row) {
    if (spans(rows_[row], before) != spans(rows_[row], position)) {
      const QModelIndex at = index(static_cast<int>(row));
      Q_EMIT dataChanged(at, at, {HighlightedRole});
    }
  }
}

void TranscriptModel::set_full_text(std::size_t row, std::int64_t seq, std::string text) {
  full_texts_[seq] = std::move(text);
  if (row >= rows_.size()) return;
  const QModelIndex at = index(static_cast<int>(row));
  Q_EMIT dataChanged(at, at, {PairsRole});
}

const std::string* TranscriptModel::full_text(std::int64_t seq) const {
  const auto it = full_texts_.find(seq);
  return it == full_texts_.end() ? nullptr : &it->second;
}

}  // namespace lumivore::workbench
