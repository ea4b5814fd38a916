// The open session as the detail pane binds it: its record, transcript rows
// and their fold, the tab, the switches and the context data. A fresh open
// makes a new one; a reload of the same session updates it in place and
// keeps the user's place.
#pragma once

#include <QFont>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/context.h"
#include "views/context_moment.h"
#include "workbench/session_jobs.h"
#include "workbench/transcript_entries.h"
#include "workbench/transcript_model.h"

namespace lumivore::workbench {

inline constexpr int kTranscriptOverdrawPx = 1200;

class SessionDetail : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("the workbench's open session")
  Q_PROPERTY(QString key READ key CONSTANT)
  Q_PROPERTY(QString title READ title NOTIFY recordChanged)
  Q_PROPERTY(QString note READ note NOTIFY recordChanged)
  Q_PROPERTY(QString projectPath READ project_path NOTIFY recordChanged)
  Q_PROPERTY(bool starred READ starred NOTIFY recordChanged)
  Q_PROPERTY(bool hidden READ hidden NOTIFY recordChanged)
  Q_PROPERTY(qlonglong tokens READ tokens NOTIFY recordChanged)
  Q_PROPERTY(double cost READ cost NOTIFY recordChanged)
  Q_PROPERTY(QVariantList childLabels READ child_labels NOTIFY recordChanged)
  Q_PROPERTY(int messageCount READ message_count NOTIFY rowsChanged)
  Q_PROPERTY(int tab READ tab NOTIFY tabChanged)
  Q_PROPERTY(bool showSystemMessages READ show_system_messages NOTIFY rowsChanged)
  Q_PROPERTY(qlonglong revealPosition READ reveal_position NOTIFY revealChanged)
  // The row the view scrolls to when it first shows this session; -1 none.
  Q_PROPERTY(int revealRow READ reveal_row NOTIFY revealChanged)
  Q_PROPERTY(bool contextLoaded READ context_loaded NOTIFY contextChanged)
  Q_PROPERTY(int selectedCall READ selected_call NOTIFY contextChanged)
  Q_PROPERTY(lumivore::workbench::TranscriptModel* transcript READ transcript CONSTANT)
  Q_PROPERTY(int cacheBuffer READ cache_buffer CONSTANT)
  // 0 the transcript, 1 "这个会话没有可显示的对话内容", 2 the context view:
  // the context tab shows the conversation until its data is there.
  Q_PROPERTY(int body READ body NOTIFY bodyChanged)
  // The system's fixed-width face for tool texts and the branch chip.
  Q_PROPERTY(QFont monoFont READ mono_font CONSTANT)
  Q_PROPERTY(double updatedAt READ updated_at NOTIFY recordChanged)

 public:
  // A fresh build. With `reveal`, a mine-only fold opens the turn holding
  // `position` and the first row reaching it is the one to show.
  SessionDetail(LoadedSession loaded, bool mine_only, bool reveal, std::int64_t position, QObject* parent = nullptr);

  QString key() const { return QString::fromStdString(loaded_.session.key); }
  QString title() const { return QString::fromStdString(loaded_.session.title); }
  QString note() const { return QString::fromStdString(loaded_.session.note); }
  QString project_path() const { return QString::fromStdString(loaded_.session.project_path); }
  bool starred() const { return loaded_.session.starred; }
  bool hidden() const;
  qlonglong tokens() const { return loaded_.usage.tokens; }
  double cost() const { return loaded_.usage.cost; }
  QVariantList child_labels() const;
  int message_count() const { return static_cast<int>(loaded_.messages.size()); }
  int tab() const { return tab_; }
  bool show_system_messages() const { return show_system_; }
  qlonglong reveal_position() const { return reveal_position_; }
  int reveal_row() const { return reveal_row_; }
  bool context_loaded() const { return context_.has_value(); }
  int selected_call() const { return selected_call_; }
  TranscriptModel* transcript() { return &transcript_; }
  int cache_buffer() const { return kTranscriptOverdrawPx; }
  QFont mono_font() const;
  int body() const;
  double updated_at() const { return static_cast<double>(loaded_.session.updated_at); }

  const std::string& session_key() const { return loaded_.session.key; }
  const LoadedSession& loaded() const { return loaded_; }
  const ExpandedTurns& unfolded_turns() const { return unfolded_; }
  const std::optional<lumivore_core::context::ContextData>& context() const { return context_; }
  std::size_t context_messages() const { return context_messages_; }
  // Counts the context data sets: a view tells new data from a new selection.
  std::uint64_t context_serial() const { return context_serial_; }
  // The context data's calls as the moment rules read them.
  const std::vector<shell::CallContext>& calls() const { return calls_; }

  // A reload of this session without a reveal: an unchanged message count
  // takes the record and figures only; another rebuilds the rows from the
  // first that differs.
  void update(LoadedSession loaded, bool mine_only);
  // A click on row `index`: a folded turn opens, any other row toggles.
  void splice(std::size_t index, bool mine_only);
  // The switches changed: rows anew, unfolded rows forgotten; with
  // `forget_turns` (mine-only turned over) the opened turns too.
  void rebuild(bool mine_only, bool forget_turns);
  void toggle_system_messages(bool mine_only);
  // Shows the message at or after `position`: opens the folded turn holding
  // it, switches to the transcript, marks it and scrolls to it.
  void reveal_message_at(std::int64_t position, bool mine_only);

  void set_tab(int tab);
  void set_context(lumivore_core::context::ContextData data, std::size_t messages);
  void set_selected_call(int call);
  // The user's star and note, as written.
  void set_mark(bool starred, const std::string& note);

 Q_SIGNALS:
  void recordChanged();
  void rowsChanged();
  void tabChanged();
  void revealChanged();
  void contextChanged();
  // Scroll row `row` into view.
  void scrollToRow(int row);
  void bodyChanged();

 private:
  std::vector<TranscriptEntry> build_rows(bool mine_only) const;
  void scroll_to(std::int64_t position);

  LoadedSession loaded_;
  TranscriptModel transcript_;
  ExpandedTurns unfolded_;
  bool show_system_ = false;
  int tab_ = 0;
  std::int64_t reveal_position_ = -1;
  int reveal_row_ = -1;
  std::optional<lumivore_core::context::ContextData> context_;
  std::size_t context_messages_ = 0;
  std::uint64_t context_serial_ = 0;
  std::vector<shell::CallContext> calls_;
  int selected_call_ = 0;
};

}  // namespace lumivore::workbench
