/*
 * Holds one opened session for the detail pane: its loaded record and messages, the transcript
 * rows built from them, the turns the user unfolded, the tab, and the context data with its
 * selected call. Rows come from build_rows, or from open_turn when a single turn is opened, and
 * reach transcript_ through reset or splice. Changes are announced by signals; tab, context and
 * row changes also raise bodyChanged.
 */
#include "workbench/session_detail.h"

#include <QVariantMap>

#include "style/fonts.h"
#include "workbench/hidden_flag.h"
#include "workbench/open_turn.h"
#include "workbench/search_rules.h"
#include "workbench/session_steps.h"
#include "workbench/transcript_splice.h"

namespace lumivore::workbench {

SessionDetail::SessionDetail(LoadedSession loaded, bool mine_only, bool reveal, std::int64_t position,
                             QObject* parent)
    : QObject(parent), loaded_(std::move(loaded)) {
  std::vector<TranscriptEntry> rows = build_rows(mine_only);
  // The turn lookup runs only with mine_only. Then the turn holding the position is marked
  // unfolded by its first seq, and the rows are rebuilt so the match is among them.
  if (reveal && mine_only) {
    if (const auto turn = turn_spanning(rows, position)) {
      unfolded_.insert(first_seq(rows[*turn]));
      rows = build_rows(mine_only);
    }
  }
  if (reveal) {
    reveal_position_ = position;
    // A negative position is stored as the reveal position but selects no row to scroll to.
    if (position >= 0) {
      if (const auto row = first_row_reaching(rows, position)) reveal_row_ = static_cast<int>(*row);
    }
  }
  transcript_.set_reveal(reveal_position_);
  transcript_.reset(std::move(rows));
  // Routing these three signals into bodyChanged keeps body's readers current whenever the tab,
  // the context or the rows change.
  for (auto changed : {&SessionDetail::tabChanged, &SessionDetail::contextChanged, &SessionDetail::rowsChanged}) {
    connect(this, changed, this, &SessionDetail::bodyChanged);
  }
}

int SessionDetail::body() const {
  // 2 shows the context view, but only on tab 1 once context data is present. Otherwise the result
  // is 1 for an empty transcript and 0 when there are rows.
  if (tab_ == 1 && context_) return 2;
  return transcript_.rows().empty() ? 1 : 0;
}

QFont SessionDetail::mono_font() const { return style::mono_font(12); }

bool SessionDetail::hidden() const { return is_hidden(loaded_.session); }

QVariantList SessionDetail::child_labels() const {
  std::vector<SubagentEntry> children;
  children.reserve(loaded_.children.size());
  for (const auto& child : loaded_.children) children.push_back({child.key, child.title});
  QVariantList out;
  for (const ChildLabel& label : detail_child_session_labels(children)) {
    out.push_back(QVariantMap{{"key", QString::fromStdString(label.key)},
                              {"label", QString::fromStdString(label.label)}});
  }
  return out;
}

std::vector<TranscriptEntry> SessionDetail::build_rows(bool mine_only) const {
  return transcript_rows(loaded_.messages, show_system_, mine_only, unfolded_);
}

void SessionDetail::update(LoadedSession loaded, bool mine_only) {
  // Equal message counts are taken to mean no new messages: only the record and usage are
  // replaced, and the rows stay.
  if (loaded.messages.size() == loaded_.messages.size()) {
    // The messages and children stay: a new child shows with the next change of count.
    loaded_.session = std::move(loaded.session);
    loaded_.usage = loaded.usage;
    Q_EMIT recordChanged();
    return;
  }
  loaded_ = std::move(loaded);
  std::vector<TranscriptEntry> rows = build_rows(mine_only);
  // The new rows are spliced in from the first row that differs, and the expanded state is carried
  // over, so the rows before it keep theirs.
  const std::size_t from = first_changed_row(transcript_.rows(), rows);
  std::set<std::size_t> expanded = carry_expanded_rows(transcript_.expanded(), transcript_.rows(), rows, from);
  transcript_.splice(std::move(rows), from, 0, std::move(expanded));
  Q_EMIT recordChanged();
  Q_EMIT rowsChanged();
}

void SessionDetail::splice(std::size_t index, bool mine_only) {
  const std::vector<TranscriptEntry>& rows = transcript_.rows();
  if (index >= rows.size()) return;
  // A row that is not a turn is toggled in place; a turn is replaced by its opened rows.
  if (rows[index].kind != EntryKind::Turn) {
    transcript_.toggle(index);
    return;
  }
  TranscriptRows opened = open_turn(loaded_.messages, show_system_, mine_only, unfolded_, rows,
                                    transcript_.expanded(), index);
  // tail counts the rows after index: index 2 of 6 rows gives 3.
  const std::size_t tail = rows.size() - index - 1;
  transcript_.splice(std::move(opened.entries), index, tail, std::move(opened.expanded_rows));
}

void SessionDetail::rebuild(bool mine_only, bool forget_turns) {
  // Clearing unfolded_ before the rebuild makes build_rows see no unfolded turns.
  if (forget_turns) unfolded_.clear();
  transcript_.reset(build_rows(mine_only));
  Q_EMIT rowsChanged();
}

void SessionDetail::toggle_system_messages(bool mine_only) {
  show_system_ = !show_system_;
  rebuild(mine_only, false);
}

void SessionDetail::scroll_to(std::int64_t position) {
  if (const auto row = first_row_reaching(transcript_.rows(), position)) {
    reveal_row_ = static_cast<int>(*row);
    Q_EMIT scrollToRow(reveal_row_);
  }
}

void SessionDetail::reveal_message_at(std::int64_t position, bool mine_only) {
  // The turn holding the position is opened first, so scroll_to can find a row inside it. Then the
  // transcript tab is selected.
  if (const auto turn = turn_spanning(transcript_.rows(), position)) splice(*turn, mine_only);
  set_tab(0);
  reveal_position_ = position;
  transcript_.set_reveal(position);
  scroll_to(position);
  Q_EMIT revealChanged();
}

void SessionDetail::set_tab(int tab) {
  // Setting the current tab again emits nothing, so bodyChanged follows only real changes.
  if (tab == tab_) return;
  tab_ = tab;
  Q_EMIT tabChanged();
}

void SessionDetail::set_context(lumivore_core::context::ContextData data, std::size_t messages) {
  calls_.clear();
  calls_.reserve(data.calls.size());
  for (const auto& call : data.calls) calls_.push_back({call.ts, call.input, call.cache_writes, call.cache_reads});
  // The last call is selected, or 0 when there are no calls.
  selected_call_ = data.calls.empty() ? 0 : static_cast<int>(data.calls.size()) - 1;
  context_ = std::move(data);
  context_messages_ = messages;
  // The serial grows on every set, even when the new data equals the old.
  ++context_serial_;
  Q_EMIT contextChanged();
}

void SessionDetail::set_selected_call(int call) {
  if (call == selected_call_) return;
  selected_call_ = call;
  Q_EMIT contextChanged();
}

// Only the local copy of the record is updated before recordChanged is emitted.
void SessionDetail::set_mark(bool starred, const std::string& note) {
  loaded_.session.starred = starred;
  loaded_.session.note = note;
  Q_EMIT recordChanged();
}

}  // namespace lumivore::workbench
