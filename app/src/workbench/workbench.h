// The main window's model: the page, the sidebar's counts and folds, the
// session list of the scope, the search and its hits, and the open session.
// Every read and write goes to the "ui-queries" thread through the Store;
// each answer applies only while it is still the latest of its kind, and
// none reaches a released workbench.
#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QQuickWindow>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app_state/navigation_requests.h"
#include "commands/action_handler.h"
#include "commands/menu_bar.h"
#include "store/store.h"
#include "views/composition.h"
#include "views/navigation.h"
#include "views/view_model.h"
#include "workbench/copied_flag.h"
#include "workbench/export_file.h"
#include "workbench/focus_cycle.h"
#include "workbench/hit_list_model.h"
#include "workbench/list_pane_model.h"
#include "workbench/list_scope.h"
#include "workbench/reload_rules.h"
#include "workbench/search_rules.h"
#include "workbench/session_detail.h"
#include "workbench/session_list_model.h"
#include "workbench/sidebar_model.h"
#include "workbench/sidebar_pane.h"
#include "workbench/start_state.h"

namespace lumivore::workbench {

// What the workbench does to the world outside its window; tests replace
// each.
struct WorkbenchSeams {
  SingleShot single_shot;  // default: a timer of the workbench
  std::function<void(const std::string&)> copy_text;
  std::function<void(const std::filesystem::path&)> reveal_file;
  std::function<bool(const std::string&)> open_directory;
  ExportWriter export_writer = write_all;
  std::function<void(const std::string&)> log;  // one stderr line
  std::function<std::int64_t()> now_ms;
  // A fixed time for every search, for pictures that must come out the same.
  std::optional<std::chrono::nanoseconds> search_time;
};

// Takes the actions of one key context for the workbench.
class KeyContextHandler : public QObject, public commands::ActionHandler {
  Q_OBJECT

 public:
  KeyContextHandler(std::function<bool(const commands::Action&)> handle, QObject* parent)
      : QObject(parent), handle_(std::move(handle)) {}
  bool handle_action(const commands::Action& action) override { return handle_(action); }

 private:
  std::function<bool(const commands::Action&)> handle_;
};

class Workbench : public views::ViewModel, public shell::NavigationTarget, public commands::ActionHandler {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made with the main window")
  Q_PROPERTY(int page READ page WRITE navigatePage NOTIFY redraw)
  Q_PROPERTY(int scopeKind READ scope_kind NOTIFY redraw)
  Q_PROPERTY(int scopeAgent READ scope_agent NOTIFY redraw)
  Q_PROPERTY(QString scopeProject READ scope_project NOTIFY redraw)
  Q_PROPERTY(QString searchText READ search_input WRITE setSearchInput NOTIFY redraw)
  Q_PROPERTY(bool searching READ searching NOTIFY redraw)
  Q_PROPERTY(int searchRange READ search_range WRITE setSearchRange NOTIFY redraw)
  Q_PROPERTY(double searchElapsed READ search_elapsed NOTIFY redraw)
  Q_PROPERTY(lumivore::workbench::SessionListModel* sessions READ sessions CONSTANT)
  Q_PROPERTY(lumivore::workbench::HitListModel* hits READ hits CONSTANT)
  Q_PROPERTY(lumivore::workbench::SidebarModel* sidebar READ sidebar CONSTANT)
  Q_PROPERTY(lumivore::workbench::SessionDetail* detail READ detail NOTIFY detailChanged)
  Q_PROPERTY(QString selectedKey READ selected_key NOTIFY redraw)
  Q_PROPERTY(bool listLoaded READ list_loaded NOTIFY redraw)
  Q_PROPERTY(int listCount READ list_count NOTIFY redraw)
  Q_PROPERTY(qlonglong hiddenCount READ hidden_count NOTIFY redraw)
  Q_PROPERTY(qlonglong starredCount READ starred_count NOTIFY redraw)
  Q_PROPERTY(qlonglong allCount READ all_count NOTIFY redraw)
  Q_PROPERTY(bool sessionsFolded READ sessions_folded NOTIFY redraw)
  Q_PROPERTY(bool projectsFolded READ projects_folded NOTIFY redraw)
  Q_PROPERTY(bool copied READ copied NOTIFY redraw)
  Q_PROPERTY(bool showHidden READ show_hidden NOTIFY redraw)
  Q_PROPERTY(bool mineOnly READ mine_only NOTIFY redraw)
  Q_PROPERTY(bool detailSwitch READ detail_switch NOTIFY redraw)
  Q_PROPERTY(bool guideOpen READ guide_open NOTIFY redraw)
  Q_PROPERTY(bool setupOpen READ setup_open NOTIFY redraw)
  // 0 none, 1 sidebar, 2 list, 3 detail, 4 journal; QML follows it and
  // reports focus changes back.
  Q_PROPERTY(int focusedPane READ focused_pane WRITE setFocusedPane NOTIFY redraw)
  Q_PROPERTY(QString noteText READ note_text WRITE setNoteText NOTIFY redraw)
  // "2 / 5" while a hit's session is browsed, else empty.
  Q_PROPERTY(QString hitCounter READ hit_counter_text NOTIFY redraw)
  Q_PROPERTY(QString resumeCommand READ resume_command NOTIFY redraw)
  Q_PROPERTY(QObject* listKeys READ list_keys CONSTANT)
  Q_PROPERTY(QObject* sidebarKeys READ sidebar_keys CONSTANT)
  // The list pane's header and body, and the sidebar's lower half.
  Q_PROPERTY(lumivore::workbench::ListPaneModel* listPane READ list_pane CONSTANT)
  Q_PROPERTY(lumivore::workbench::SidebarPane* sidebarPane READ sidebar_pane CONSTANT)
  // The list has the focus and the window is active: rows draw their
  // selection in the focused style only then.
  Q_PROPERTY(bool listFocused READ list_focused NOTIFY redraw)
  Q_PROPERTY(bool sidebarFocused READ sidebar_focused NOTIFY redraw)
  // What the detail pane holds: 0 the session, 1 the overview, 2 "选一个会话".
  Q_PROPERTY(int detailContent READ detail_content NOTIFY redraw)
  // The save dialog's first folder: home/"Downloads", home without one.
  Q_PROPERTY(QUrl exportFolder READ export_folder CONSTANT)

 public:
  // `requests` may be null (no application state); `analyses` is analyses.db.
  Workbench(store::Store* store, app_state::NavigationRequests* requests, StartState start,
            std::filesystem::path analyses, WorkbenchSeams seams = {}, QObject* parent = nullptr);
  ~Workbench() override;

  // The application's: the start state from LUMIVORE_SEARCH and ui.json,
  // analyses.db beside the index.
  static std::unique_ptr<Workbench> create(store::Store* store, app_state::NavigationRequests* requests,
                                           QObject* parent = nullptr);

  // The window whose Minimize, Zoom and CloseWindow this handler takes.
  void set_window(QQuickWindow* window);
  shell::Navigation& navigation() { return navigation_; }
  shell::CompositionState composition_state() const;

  // Properties.
  int page() const { return static_cast<int>(page_); }
  int scope_kind() const { return static_cast<int>(scope_.kind); }
  int scope_agent() const { return static_cast<int>(scope_.agent.ordinal()); }
  QString scope_project() const { return QString::fromStdString(scope_.project); }
  QString search_input() const { return QString::fromStdString(search_input_); }
  bool searching() const { return searchable(search_text_); }
  int search_range() const { return range_days_.value_or(0); }
  double search_elapsed() const { return std::chrono::duration<double>(search_elapsed_).count(); }
  SessionListModel* sessions() { return &sessions_; }
  HitListModel* hits() { return &hits_; }
  SidebarModel* sidebar() { return &sidebar_; }
  SessionDetail* detail() const { return detail_.get(); }
  QString selected_key() const { return QString::fromStdString(selected_key_.value_or("")); }
  bool list_loaded() const { return list_loaded_; }
  int list_count() const { return sessions_.rowCount(); }
  qlonglong hidden_count() const { return hidden_count_; }
  qlonglong starred_count() const { return starred_count_; }
  qlonglong all_count() const { return all_count_.value_or(0); }
  bool sessions_folded() const { return sessions_folded_; }
  bool projects_folded() const { return projects_folded_; }
  bool copied() const { return copied_.copied(); }
  bool show_hidden() const { return show_hidden_; }
  bool mine_only() const { return mine_only_; }
  bool detail_switch() const { return detail_switch_; }
  bool guide_open() const { return guide_open_; }
  bool setup_open() const { return setup_.has_value(); }
  // The set-up dialog went: the focus goes back where it was before.
  void drop_ai_setup();
  void restore_focus() { set_focused(remembered_focus_); }
  int focused_pane() const { return static_cast<int>(focused_); }
  Q_INVOKABLE void setFocusedPane(int pane);
  QString note_text() const { return QString::fromStdString(note_text_); }
  Q_INVOKABLE void setNoteText(const QString& text) { note_text_ = text.toStdString(); }
  QString hit_counter_text() const;
  QString resume_command() const;
  QObject* list_keys() { return &list_keys_; }
  QObject* sidebar_keys() { return &sidebar_keys_; }
  ListPaneModel* list_pane() { return &list_pane_; }
  SidebarPane* sidebar_pane() { return &sidebar_pane_; }
  bool list_focused() const { return pane_focused(Pane::List); }
  bool sidebar_focused() const { return pane_focused(Pane::Sidebar); }
  bool pane_focused(Pane pane) const;
  // The menu bar's five flags as last handed out.
  const commands::MenuBarFlags& menu_flags() const { return menu_flags_; }

  const ListScope& scope() const { return scope_; }
  const std::optional<HitNav>& hit_nav() const { return hit_nav_; }
  const std::optional<std::string>& note_key() const { return note_key_; }
  bool list_stale() const { return list_stale_; }
  shell::WorkbenchPage page_value() const { return page_; }

  // The view's calls.
  Q_INVOKABLE void navigatePage(int page);
  Q_INVOKABLE void navigateScope(int kind, int agent, const QString& project);
  Q_INVOKABLE void toggleFold(int section);
  Q_INVOKABLE void openSession(const QString& key) { open_session(key.toStdString()); }
  Q_INVOKABLE void openHit(int row);
  Q_INVOKABLE void prevHit() { step_hit_nav(-1); }
  Q_INVOKABLE void nextHit() { step_hit_nav(+1); }
  Q_INVOKABLE void revealMessageAt(qlonglong position);
  Q_INVOKABLE void setSearchInput(const QString& text);
  Q_INVOKABLE void setSearchRange(int days);
  // The note input's enter or focus loss.
  Q_INVOKABLE void commitNote();
  Q_INVOKABLE void spliceTranscript(int row);
  Q_INVOKABLE void closeDetail();
  Q_INVOKABLE void copyToClipboard();
  Q_INVOKABLE void toggleStar();
  Q_INVOKABLE void toggleHidden();
  Q_INVOKABLE void toggleMineOnly();
  Q_INVOKABLE void toggleSystemMessages();
  Q_INVOKABLE void toggleShowHidden();
  Q_INVOKABLE void toggleDetailSwitch();
  Q_INVOKABLE void loadContext(bool show);
  Q_INVOKABLE void focusPane(int delta);
  Q_INVOKABLE void moveSelection(int delta);
  Q_INVOKABLE void openProject();
  Q_INVOKABLE void revealOpenSession();
  // The save dialog's answer to `exportRequested`.
  Q_INVOKABLE void exportTo(const QString& path);
  // Row clicks: the list takes the focus and the row opens, even the open
  // session again; a right press then asks for the opened session's menu.
  Q_INVOKABLE void sessionRowClicked(const QString& key);
  Q_INVOKABLE void hitRowClicked(int row);
  Q_INVOKABLE void sessionRowRightPressed(const QString& key, QPointF at);
  Q_INVOKABLE void hitRowRightPressed(int row, QPointF at);
  // The list title's click: closes the open session, in the All scope only.
  Q_INVOKABLE void titleClicked();
  // "改为全部时间" of the no-hit state.
  Q_INVOKABLE void widenRange() { setSearchRange(0); }
  // The detail pane's menus, `at` in window coordinates: "更多" at its
  // click, the open session's own menu at the right press.
  Q_INVOKABLE void showMoreMenu(QPointF click);
  // "AI 回顾": the review of the open session, its card unfolded.
  Q_INVOKABLE void aiReview();
  Q_INVOKABLE void showSessionMenu(QPointF at);
  // A long text's full text: looked up on the pool, its row redrawn with it;
  // "复制全文" copies all of it.
  Q_INVOKABLE void loadFullText(qlonglong seq);
  Q_INVOKABLE void copyFullText(qlonglong seq);
  QUrl export_folder() const;
  // The dialog's first choice: the suggested name in the first folder.
  Q_INVOKABLE QUrl exportTarget(const QString& name) const;
  int detail_content() const { return static_cast<int>(shell::compose(composition_state()).detail); }

  void open_session(const std::string& key, std::optional<std::int64_t> reveal, std::function<void()> then = {});
  void set_scope(ListScope scope);
  void run_search();
  void reload_counts();
  void reload_list();
  void export_session(bool html);
  // starred: 0 off, 1 on, 2 unchanged; no note leaves it.
  void set_session_mark(int starred, std::optional<std::string> note);

  // commands::ActionHandler: the actions of the "Workbench" key context.
  bool handle_action(const commands::Action& action) override;

  // shell::NavigationTarget
  void open_session(const std::string& key) override { open_session(key, std::nullopt); }
  std::optional<std::string> open_session_key() const override { return selected_key_; }
  void show_context() override;
  std::optional<std::span<const shell::CallContext>> loaded_calls() const override;
  void select_moment(int call) override;
  void scope_project(const std::string& project) override { set_scope(ListScope::of_project(project)); }
  void scope_agent(shell::Agent agent) override { set_scope(ListScope::of_agent(agent)); }
  void set_page(shell::WorkbenchPage page) override;
  shell::JournalTarget& journal() override;
  // The journal page's model, once it is made.
  void attach_journal(std::unique_ptr<shell::JournalTarget> journal) { journal_ = std::move(journal); }
  void drop_guide() override;
  void open_guide() override;
  void open_ai_setup(const shell::AiSetupPurpose& purpose) override;
  void remember_focus() override { remembered_focus_ = focused_; }
  void set_search(const std::string& text) override;
  void save_note(const std::string& key, const std::string& note) override;
  void mark_changed() override { touch(); }

 Q_SIGNALS:
  void redraw();
  void detailChanged();
  // The views' own parts: the save dialog, the inputs' focus, the menus.
  void exportRequested(bool html, const QString& suggestedName);
  void focusSearchInput();
  void focusNoteInput();
  void listScrolledToTop();
  // The arrow keys moved the selection to this row: the list brings it
  // into view.
  void listRowShown(int row);
  void rowMenuRequested(QPointF at);
  void subagentMenuRequested(QPointF at);
  // The daily review's step: +1 the day before, -1 the day after.
  void journalStep(int step);
  void reviewRequested(const QString& key);
  // The menu bar's flags changed; the bar rebuilds on a later turn.
  void menuFlagsChanged();

 private:
  struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
  };

  void touch();
  void on_store_changed();
  void review_session(const std::string& key);
  // The open session's row menu at a point of the window, once it is shown.
  void show_row_menu(QPointF at);
  void apply_navigation();
  void show_page(shell::WorkbenchPage page);
  void set_focused(Pane pane);
  void set_detail(const std::string& key, std::optional<LoadedSession> loaded, std::optional<std::int64_t> reveal);
  // Runs `action` on the selected session: now when it is the one shown,
  // else once its details arrive.
  void when_shown(std::function<void()> action);
  void toggle_hidden();
  void copy_resume();
  void ask_export(bool html);
  void refresh_detail(const std::string& key);
  void flush_note();
  void refill_note();
  void write_mark(const std::string& key, bool starred, const std::string& note, bool star_changed);
  void step_hit_nav(int delta);
  void run_session_command(const commands::SessionCommand& command);
  bool handle_list_action(const commands::Action& action);
  bool handle_sidebar_action(const commands::Action& action);
  void move_sidebar_selection(int delta);
  std::vector<SidebarRow> sidebar_rows_now() const;
  void update_panes();
  void update_menu_flags();

  store::Store* store_;
  QPointer<app_state::NavigationRequests> requests_;
  std::filesystem::path analyses_;
  WorkbenchSeams seams_;
  QPointer<QQuickWindow> window_;
  shell::Navigation navigation_;
  CopiedFlag copied_;
  KeyContextHandler list_keys_;
  KeyContextHandler sidebar_keys_;

  shell::WorkbenchPage page_ = shell::WorkbenchPage::Dashboard;
  ListScope scope_;
  std::optional<std::int64_t> range_days_;
  std::string search_input_;  // as typed
  std::string search_text_;   // trimmed
  std::chrono::nanoseconds search_elapsed_{0};
  RequestNumbers search_requests_;
  bool search_pending_ = false;
  HitListModel hits_;
  std::optional<HitNav> hit_nav_;

  SessionListModel sessions_;
  // What the shown list was asked for.
  struct ListedAs {
    ListScope scope;
    bool show_hidden = false;
    friend bool operator==(const ListedAs&, const ListedAs&) = default;
  };
  std::optional<ListedAs> listed_;
  RequestNumbers list_requests_;
  RequestNumbers counts_requests_;
  bool list_loaded_ = false;
  bool list_stale_ = true;
  bool show_hidden_ = false;
  std::int64_t hidden_count_ = 0;
  std::int64_t starred_count_ = 0;
  std::optional<std::int64_t> all_count_;
  std::map<lumivore_core::model::Agent, std::int64_t> agent_counts_;
  std::vector<lumivore_core::index::ProjectRow> projects_;
  std::optional<std::uint64_t> seen_generation_;

  std::optional<std::string> selected_key_;
  std::unique_ptr<SessionDetail, DeleteLater> detail_;
  std::uint64_t open_serial_ = 0;
  // Actions on the selected session while it loads; a newer open drops them.
  std::vector<std::function<void()>> after_open_;
  bool mine_only_ = false;
  bool detail_switch_ = false;

  std::optional<std::string> note_key_;
  std::string note_text_;
  bool note_starred_ = false;  // of note_key's session, for a save after it closed
  std::string note_stored_;

  struct PendingExport {
    lumivore_core::model::SessionInfo session;
    lumivore_core::index::SessionUsage usage;
    std::vector<lumivore_core::model::Message> messages;
  };
  std::optional<PendingExport> pending_export_;

  bool sessions_folded_ = false;
  bool projects_folded_ = false;
  SidebarModel sidebar_;
  bool guide_open_ = false;
  std::optional<shell::AiSetupPurpose> setup_;
  Pane focused_ = Pane::Sidebar;
  Pane remembered_focus_ = Pane::Sidebar;
  std::unique_ptr<shell::JournalTarget> journal_;

  ListPaneModel list_pane_;
  SidebarPane sidebar_pane_;
  commands::MenuBarFlags menu_flags_;
};

}  // namespace lumivore::workbench
