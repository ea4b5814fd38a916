// The open session's transcript rows for the list view. The rows are the
// model's own; a splice from row i removes and inserts from i, never
// resets, so the view keeps the rows before i and its place. What a row
// shows is worked out when the view first asks for it and kept until that
// row changes: a scroll binds a row again and again.
#pragma once

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <set>
#include <vector>

#include "workbench/transcript_entries.h"
#include "workbench/transcript_row_shown.h"

namespace lumivore::workbench {

class TranscriptModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("the open session's")

 public:
  enum Role {
    KindRole = Qt::UserRole + 1,
    FirstPositionRole,
    LastPositionRole,
    ExpandedRole,
    GroupRole,
    // What the row shows.
    TextRole,
    TimeRole,
    SummaryRole,
    PreviewRole,
    FailuresRole,
    FailuresTextRole,
    HighlightedRole,
    PairsRole,
    SeqRole,
  };

  explicit TranscriptModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  const std::vector<TranscriptEntry>& rows() const { return rows_; }
  const std::set<std::size_t>& expanded() const { return expanded_; }

  // Everything anew.
  void reset(std::vector<TranscriptEntry> rows);
  // `rows` replaces the current rows, which agree with it before `from`
  // and in their last `tail` rows; the rows between are removed and
  // inserted, nothing else is touched.
  void splice(std::vector<TranscriptEntry> rows, std::size_t from, std::size_t tail, std::set<std::size_t> expanded);
  // One row unfolded or folded again.
  void toggle(std::size_t row);

  // The position to reveal, highlighted in the rows spanning it; -1 none.
  void set_reveal(std::int64_t position);
  // A full text looked up for message `seq`, empty when none was found; only
  // the row holding that message is drawn again. Kept for the session
  // through every rebuild.
  void set_full_text(std::int64_t seq, std::string text);
  const std::string* full_text(std::int64_t seq) const;

  // How often row texts and opened groups' blocks were worked out, for
  // tests of when they are worked out again.
  int builds() const { return builds_; }

 private:
  struct Shown {
    std::optional<ShownRow> row;
    std::optional<QVariantList> pairs;  // only while the row is open
  };
  const ShownRow& shown_row_at(std::size_t row) const;
  QVariantList shown_pairs_at(std::size_t row) const;
  void forget_pairs(std::size_t from, std::size_t to);

  std::vector<TranscriptEntry> rows_;
  std::set<std::size_t> expanded_;
  std::int64_t reveal_ = -1;
  std::map<std::int64_t, std::string> full_texts_;
  // One per row, beside `rows_`.
  mutable std::vector<Shown> shown_;
  mutable int builds_ = 0;
};

}  // namespace lumivore::workbench
