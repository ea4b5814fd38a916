/*
 * The list model the transcript view reads. rows_ holds the entries, shown_ a per-row cache of
 * display text and expanded tool pairs, expanded_ the opened row numbers, reveal_ a highlighted
 * position and full_texts_ the texts fetched per message. reset replaces everything, and splice
 * swaps a middle span while keeping a shared tail. toggle, set_reveal and set_full_text signal
 * only the rows whose roles changed, dropping cached pairs first so the next read rebuilds them.
 */
#include "workbench/transcript_model.h"

#include <iterator>

namespace lumivore::workbench {

namespace {

// A row spans its first to its last position inclusive, and negative positions match no row.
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
      // Opened state is kept by row number, which is why splice takes a fresh set from its caller
      // rather than shifting marks itself.
      return expanded_.contains(row);
    case GroupRole:
      return entry.kind == EntryKind::Turn;
    case TextRole:
      return shown_row_at(row).text;
    case TimeRole:
      return shown_row_at(row).time;
    case SummaryRole:
      return shown_row_at(row).summary;
    case PreviewRole:
      return shown_row_at(row).preview;
    case FailuresRole:
      return shown_row_at(row).failures;
    case FailuresTextRole:
      return shown_row_at(row).failures_text;
    case HighlightedRole:
      return spans(entry, reveal_);
    case PairsRole:
      return shown_pairs_at(row);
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

const ShownRow& TranscriptModel::shown_row_at(std::size_t row) const {
  // Built on first read and kept until the row is removed or the model reset; builds_ counts each
  // construction.
  std::optional<ShownRow>& shown = shown_[row].row;
  if (!shown) {
    ++builds_;
    shown = shown_row(rows_[row]);
  }
  return *shown;
}

QVariantList TranscriptModel::shown_pairs_at(std::size_t row) const {
  // Closed rows give an empty list and cache nothing. forget_pairs drops the cached list whenever
  // the row's open state or a full text inside it changes.
  if (!expanded_.contains(row)) return {};
  std::optional<QVariantList>& pairs = shown_[row].pairs;
  if (!pairs) {
    ++builds_;
    // Full texts are looked up at build time, so a text arriving later shows only after the cache
    // is dropped.
    pairs = shown_pairs(rows_[row], [this](std::int64_t seq) { return full_text(seq); });
  }
  return *pairs;
}

void TranscriptModel::forget_pairs(std::size_t from, std::size_t to) {
  for (std::size_t row = from; row < to && row < shown_.size(); ++row) shown_[row].pairs.reset();
}

void TranscriptModel::reset(std::vector<TranscriptEntry> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  shown_.assign(rows_.size(), {});
  expanded_.clear();
  endResetModel();
}

void TranscriptModel::splice(std::vector<TranscriptEntry> rows, std::size_t from, std::size_t tail,
                             std::set<std::size_t> expanded) {
  // Both vectors share the first `from` rows and the last `tail` rows. With 10 rows now, 12 after,
  // from 4 and tail 3: rows 4 to 6 go, new rows 4 to 8 come in, and the last 3 stay.
  const std::size_t old_end = rows_.size() - tail;
  const std::size_t new_end = rows.size() - tail;
  if (old_end > from) {
    beginRemoveRows({}, static_cast<int>(from), static_cast<int>(old_end - 1));
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(from), rows_.begin() + static_cast<std::ptrdiff_t>(old_end));
    shown_.erase(shown_.begin() + static_cast<std::ptrdiff_t>(from),
                 shown_.begin() + static_cast<std::ptrdiff_t>(old_end));
    // Unfolded rows the removal took are gone before the view asks again.
    std::erase_if(expanded_, [&](std::size_t r) { return r >= from; });
    endRemoveRows();
  }
  if (new_end > from) {
    beginInsertRows({}, static_cast<int>(from), static_cast<int>(new_end - 1));
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(from),
                 std::make_move_iterator(rows.begin() + static_cast<std::ptrdiff_t>(from)),
                 std::make_move_iterator(rows.begin() + static_cast<std::ptrdiff_t>(new_end)));
    shown_.insert(shown_.begin() + static_cast<std::ptrdiff_t>(from), new_end - from, Shown{});
    // The caller's set replaces the marks inside the insert bracket, so a view asking during
    // endInsertRows already sees them.
    expanded_ = std::move(expanded);
    endInsertRows();
  } else {
    expanded_ = std::move(expanded);
  }
  // The tail rows kept their content; only their unfolded marks may move.
  if (tail > 0) {
    // Tail rows now sit at new row numbers, so their cached pairs, built under the old marks, are
    // dropped.
    forget_pairs(rows_.size() - tail, rows_.size());
    const auto first_tail = static_cast<int>(rows_.size() - tail);
    Q_EMIT dataChanged(index(first_tail), index(static_cast<int>(rows_.size()) - 1), {ExpandedRole, PairsRole});
  }
}

void TranscriptModel::toggle(std::size_t row) {
  if (row >= rows_.size()) return;
  // erase returns 0 when the row was closed, so this one line opens a closed row and closes an
  // open one.
  if (!expanded_.erase(row)) expanded_.insert(row);
  forget_pairs(row, row + 1);
  const QModelIndex at = index(static_cast<int>(row));
  Q_EMIT dataChanged(at, at, {ExpandedRole, PairsRole});
}

void TranscriptModel::set_reveal(std::int64_t position) {
  if (position == reveal_) return;
  const std::int64_t before = reveal_;
  reveal_ = position;
  for (std::size_t row = 0; row < rows_.size(); ++row) {
    // Only rows whose highlight flips get a signal; a row spanning both the old and the new
    // position stays quiet.
    if (spans(rows_[row], before) != spans(rows_[row], position)) {
      const QModelIndex at = index(static_cast<int>(row));
      Q_EMIT dataChanged(at, at, {HighlightedRole});
    }
  }
}

void TranscriptModel::set_full_text(std::int64_t seq, std::string text) {
  // The text is stored before the scan, so the rebuild that follows each dataChanged finds it.
  full_texts_[seq] = std::move(text);
  // The row holding the message now: rows may have come and gone since the ask.
  for (std::size_t row = 0; row < rows_.size(); ++row) {
    if (!spans(rows_[row], seq)) continue;
    forget_pairs(row, row + 1);
    const QModelIndex at = index(static_cast<int>(row));
    Q_EMIT dataChanged(at, at, {PairsRole});
  }
}

const std::string* TranscriptModel::full_text(std::int64_t seq) const {
  const auto it = full_texts_.find(seq);
  return it == full_texts_.end() ? nullptr : &it->second;
}

}  // namespace lumivore::workbench
