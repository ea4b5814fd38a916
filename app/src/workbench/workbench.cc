/*
 * Keeps the session browser's view state in step with the Store's asynchronous queries: the
 * session list, the search hits, the sidebar counts and the open session's detail, note and
 * context. Store changes and user actions update fields and send queries through store_->query;
 * each answer callback first checks a request number, an open serial or the session key, so an
 * answer overtaken by a newer request is dropped. Every visible change ends in touch(), which
 * rebuilds the sidebar rows, both pane states and the menu flags, then emits redraw and notify.
 * Actions that need the open session go through when_shown, which runs them at once or queues them
 * in after_open_ until open_session's answer arrives.
 */
#include "workbench/workbench.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "analysis/export.h"
#include "analysis/store.h"
#include "archive/source.h"
#include "base/paths.h"
#include "base/utf8.h"
#include "commands/popup_menu.h"
#include "commands/window_commands.h"
#include "format/clock.h"
#include "jobs/run_job.h"
#include "model/agent.h"
#include "store/prefs.h"
#include "store/query_jobs.h"
#include "workbench/action_states.h"
#include "workbench/file_reveal.h"
#include "workbench/hidden_flag.h"
#include "workbench/menu_bar_flags.h"
#include "workbench/page_request.h"
#include "workbench/session_jobs.h"
#include "workbench/session_menus.h"
#include "workbench/session_steps.h"

namespace lumivore::workbench {

namespace {

using commands::Action;
using commands::ActionKind;
using lumivore_core::Result;
using lumivore_core::index::Reader;
using shell::WorkbenchPage;

// Upper bound on rows the session list query asks for; reload_list puts it in filter.limit for
// every scope.
inline constexpr std::int64_t kListLimit = 5000;

// The daily review comes with its own page; until then it shows nothing
// and loads nothing.
class NoJournal : public shell::JournalTarget {
 public:
  void set_mode(shell::JournalMode) override {}
  // With nothing selected or displayed, callers asking for a date get nullopt in every mode.
  std::optional<shell::Date> selected(shell::JournalMode) const override { return std::nullopt; }
  std::optional<shell::Date> displayed(shell::JournalMode) const override { return std::nullopt; }
  void set_selected(shell::JournalMode, shell::Date) override {}
  void load(shell::JournalMode) override {}
  void mark_changed() override {}
};

// Fills each empty seam with its platform default and leaves any seam the caller supplied as it
// is, so timers, clipboard, file writes, logging and the clock can each be replaced on their own.
WorkbenchSeams with_defaults(WorkbenchSeams seams, QObject* owner) {
  if (!seams.single_shot) {
    // The timer takes owner as its context object, so Qt drops the callback if owner is destroyed
    // before the delay runs out.
    seams.single_shot = [owner](std::chrono::milliseconds delay, std::function<void()> callback) {
      QTimer::singleShot(delay, owner, std::move(callback));
    };
  }
  if (!seams.copy_text) {
    seams.copy_text = [](const std::string& text) {
      // With no clipboard available the copy does nothing.
      if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(QString::fromStdString(text));
    };
  }
  if (!seams.reveal_file) seams.reveal_file = reveal_in_file_manager;
  if (!seams.open_directory) seams.open_directory = open_directory;
  if (!seams.export_writer) seams.export_writer = write_all;
  if (!seams.log) seams.log = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
  if (!seams.now_ms) seams.now_ms = [] { return ui::now_ms(); };
  return seams;
}

}  // namespace

Workbench::Workbench(store::Store* store, app_state::NavigationRequests* requests, StartState start,
                     std::filesystem::path analyses, WorkbenchSeams seams, QObject* parent)
    : views::ViewModel(parent),
      store_(store),
      requests_(requests),
      analyses_(std::move(analyses)),
      seams_(with_defaults(std::move(seams), this)),
      navigation_(*this, this),
      copied_(seams_.single_shot, [this] { touch(); }),
      list_keys_([this](const Action& action) { return handle_list_action(action); }, this),
      sidebar_keys_([this](const Action& action) { return handle_sidebar_action(action); }, this),
      hits_(this),
      sessions_(this),
      sessions_folded_(start.sessions_folded),
      projects_folded_(start.projects_folded),
      sidebar_(this),
      journal_(std::make_unique<NoJournal>()),
      list_pane_(this),
      sidebar_pane_(this) {
  // Every Store change runs on_store_changed, which decides from the seen generation what needs
  // asking again.
  connect(store_, &store::Store::changed, this, &Workbench::on_store_changed);
  // A right press on a row or the header ends in the open session's menu.
  connect(this, &Workbench::rowMenuRequested, this, &Workbench::showSessionMenu);
  // requests_ may be null; apply_navigation also checks this and then does nothing.
  if (requests_) {
    // Queued: the requests are taken before acting, so the run that the
    // taking itself notifies finds nothing.
    connect(requests_, &app_state::NavigationRequests::changed, this, &Workbench::apply_navigation,
            Qt::QueuedConnection);
  }
  // Run once directly so the first counts and list are asked for and any navigation request made
  // before construction is applied without waiting for a signal.
  on_store_changed();
  apply_navigation();
  // A user who has not finished onboarding starts with the guide filling the window.
  if (!store_->settings().onboarded) guide_open_ = true;
  // A start search sets both the field text and the searched text, so it runs at once instead of
  // going through the path setSearchInput takes through navigation_.
  if (start.search) {
    page_ = WorkbenchPage::Sessions;
    search_input_ = *start.search;
    search_text_ = *start.search;
    if (list_stale_) reload_list();
    run_search();
  }
}

Workbench::~Workbench() = default;

std::unique_ptr<Workbench> Workbench::create(store::Store* store, app_state::NavigationRequests* requests,
                                             QObject* parent) {
  // The start search comes from the LUMIVORE_SEARCH environment variable and the fold flags from
  // saved preferences, both turned into a StartState by start_state.
  return std::make_unique<Workbench>(store, requests, start_state(std::getenv("LUMIVORE_SEARCH"), prefs::load()),
                                     lumivore_core::analysis::AnalysisStore::default_path(), WorkbenchSeams{},
                                     parent);
}

// The common end of every state change: sidebar rows first, then the panes, then the menu flags,
// and only then the redraw and notify signals, so listeners read state that is already consistent.
void Workbench::touch() {
  sidebar_.update(sidebar_rows_now(), page_, scope_);
  update_panes();
  update_menu_flags();
  Q_EMIT redraw();
  notify();
}

// Gathers the list pane's inputs in one struct so list_pane_state derives its whole state from
// them; the sidebar pane gets the scan status line, the projects section's minimum height and both
// fold flags.
void Workbench::update_panes() {
  ListPaneInput input;
  input.scope = scope_;
  input.session_open = detail_ != nullptr;
  input.search_text = search_text_;
  input.hits = hits_.groups();
  input.search_pending = search_pending_;
  input.search_error = hits_.error_text();
  input.search_elapsed = search_elapsed_;
  input.range_days = range_days_;
  input.list_loaded = list_loaded_;
  input.session_count = sessions_.sessions().size();
  input.hidden_count = hidden_count_;
  input.show_hidden = show_hidden_;
  input.first_scan_done = store_->scan_status().first_scan_done;
  list_pane_.update(list_pane_state(input));
  sidebar_pane_.update({sidebar_status(store_->scan_status(), all_count_),
                        projects_min_height(projects_.size(), projects_folded_), sessions_folded_,
                        projects_folded_});
}

void Workbench::update_menu_flags() {
  // The guide alone fills the window: the menu bar keeps its last state.
  if (guide_open_) return;
  // The open session's marks are added only when a detail is shown; otherwise open_session stays
  // nullopt.
  shell::MenuBarState state{mine_only_, show_hidden_, page_, std::nullopt};
  if (detail_) {
    state.open_session = shell::OpenSessionMarks{detail_->show_system_messages(), detail_->starred(),
                                                 is_hidden(detail_->loaded().session)};
  }
  const commands::MenuBarFlags flags = shell::menu_bar_flags(state);
  // menuFlagsChanged fires only when the computed flags differ from the last ones, so most touch()
  // calls emit nothing here.
  if (flags == menu_flags_) return;
  menu_flags_ = flags;
  Q_EMIT menuFlagsChanged();
}

void Workbench::set_window(QQuickWindow* window) {
  // The previous window's activeChanged is disconnected first, so a window that is no longer ours
  // stops causing redraws.
  if (window_) disconnect(window_, &QWindow::activeChanged, this, nullptr);
  window_ = window;
  // The rows' focused style follows the window's activation.
  if (window_) connect(window_, &QWindow::activeChanged, this, [this] { Q_EMIT redraw(); });
}

// A pane only counts as focused while a window is set and active; an inactive window shows no
// focused pane.
bool Workbench::pane_focused(Pane pane) const { return focused_ == pane && window_ && window_->isActive(); }

shell::CompositionState Workbench::composition_state() const {
  // The search length is counted with utf8::count on search_text_, the text actually searched, not
  // on what the field shows.
  return {guide_open_, page_, selected_key_.has_value(), detail_ != nullptr, scope_.kind == ListScope::Kind::All,
          static_cast<int>(lumivore_core::utf8::count(search_text_)), setup_.has_value()};
}

// --- the Store's answers ---------------------------------------------------

void Workbench::on_store_changed() {
  // react_to_store compares the generation we last saw with the Store's, plus whether the sessions
  // page is showing and a session is selected, and says what to ask again.
  const StoreReaction reaction = react_to_store(seen_generation_, store_->seen_generation(),
                                                page_ == WorkbenchPage::Sessions, selected_key_.has_value());
  // An all-false reaction means the generation brought nothing to reload.
  if (reaction == StoreReaction{}) {
    // A status change only: the sidebar's line and bar follow it.
    update_panes();
    return;
  }
  // Recorded before reloading, so the same generation never triggers the reloads twice.
  seen_generation_ = store_->seen_generation();
  if (reaction.counts) reload_counts();
  if (reaction.list) reload_list();
  // Off the sessions page the list is only marked stale; show_page, open_session and the
  // constructor's search reload it when it is needed.
  if (reaction.list_stale) list_stale_ = true;
  if (reaction.detail) refresh_detail(*selected_key_);
  touch();
}

void Workbench::reload_counts() {
  // Each send gets a new number; only the answer to the latest one is applied, so two quick Store
  // changes show only the second count.
  const std::uint64_t number = counts_requests_.send();
  store_->query<store::SidebarCounts>(
      this, [](Reader& db) { return store::sidebar_counts_job(db); },
      [this, number](std::optional<Result<store::SidebarCounts>> reply) {
        // A failed or cancelled answer keeps what is shown.
        if (!reply || !*reply || !counts_requests_.is_latest(number)) return;
        store::SidebarCounts& counts = **reply;
        projects_ = std::move(counts.projects);
        agent_counts_.clear();
        // The agent map is rebuilt from scratch, so an agent missing from the answer loses its
        // count.
        for (const auto& [agent, count] : counts.by_agent) agent_counts_[agent] = count;
        all_count_ = counts.all_sessions;
        starred_count_ = counts.starred;
        touch();
      });
}

// The scope picks the filter: Agent and Project narrow by that value, Starred sets starred_only,
// and All narrows nothing. show_hidden_ decides whether hidden sessions are listed.
void Workbench::reload_list() {
  lumivore_core::index::SessionFilter filter;
  if (scope_.kind == ListScope::Kind::Agent) filter.agent = scope_.agent;
  if (scope_.kind == ListScope::Kind::Project) filter.project = scope_.project;
  filter.starred_only = scope_.kind == ListScope::Kind::Starred;
  filter.include_hidden = show_hidden_;
  filter.limit = kListLimit;
  // Cleared at send time, so a reload already asked for is not asked again by show_page or
  // open_session.
  list_stale_ = false;
  const std::uint64_t number = list_requests_.send();
  store_->query<store::SessionPage>(
      this, [filter](Reader& db) { return store::session_list_job(db, filter); },
      [this, number, asked = ListedAs{scope_, show_hidden_}](std::optional<Result<store::SessionPage>> reply) {
        if (!reply || !*reply || !list_requests_.is_latest(number)) return;
        store::SessionPage& page = **reply;
        list_loaded_ = true;
        hidden_count_ = page.hidden;
        // The same list again (sessions arriving or changing) keeps the rows
        // that stayed; another scope or filter starts over.
        if (listed_ == asked) {
          sessions_.update(std::move(page.sessions), std::move(page.usage));
        } else {
          // Another list starts at its top.
          Q_EMIT listScrolledToTop();
          sessions_.replace(std::move(page.sessions), std::move(page.usage));
          listed_ = asked;
        }
        touch();
      });
}

// Asks the session again without an open serial; refresh_applies decides from the selected key,
// the detail's key and the key asked whether the answer still fits.
void Workbench::refresh_detail(const std::string& key) {
  store_->query<std::optional<LoadedSession>>(
      this, [key](Reader& db) { return session_detail_job(db, key); },
      [this, key](std::optional<Result<std::optional<LoadedSession>>> reply) {
        if (!reply || !*reply) return;
        const std::optional<std::string> detail_key =
            detail_ ? std::optional<std::string>(detail_->session_key()) : std::nullopt;
        if (!refresh_applies(selected_key_, detail_key, key)) return;
        // With no reveal, set_detail updates a detail of the same key in place and keeps its
        // state; a nullopt answer (the session is gone) drops the detail.
        set_detail(key, std::move(**reply), std::nullopt);
        touch();
      });
}

// --- opening ---------------------------------------------------------------

void Workbench::open_session(const std::string& key, std::optional<std::int64_t> reveal, std::function<void()> then) {
  page_ = WorkbenchPage::Sessions;
  // Hit navigation belongs to one session and is dropped when another opens.
  if (hit_nav_ && hit_nav_->key != key) hit_nav_.reset();
  // Moving to another session resets the detail switch and stores the previous session's pending
  // note before the selection changes.
  if (selected_key_ != key) {
    detail_switch_ = false;
    flush_note();
  }
  // What waited for the session shown before is for another open now.
  after_open_.clear();
  if (then) after_open_.push_back(std::move(then));
  selected_key_ = key;
  copied_.reset();
  sessions_.set_selected(selected_key_);
  hits_.set_selected(selected_key_);
  navigation_.session_opened(key);
  // The serial ties the answer to this open; a later open or a change of selection makes the
  // answer ignored.
  const std::uint64_t serial = ++open_serial_;
  // Until the answer the pane keeps what it shows.
  store_->query<std::optional<LoadedSession>>(
      this, [key](Reader& db) { return session_detail_job(db, key); },
      [this, key, serial, reveal](std::optional<Result<std::optional<LoadedSession>>> reply) {
        if (serial != open_serial_ || selected_key_ != key) return;
        // Queued actions are taken before the reply is checked, so a failed or cancelled open
        // drops them rather than leaving them for a later one.
        std::vector<std::function<void()>> waiting = std::exchange(after_open_, {});
        if (!reply || !*reply) return;
        set_detail(key, std::move(**reply), reveal);
        // A nullopt session (not found) leaves detail_ null, and the queued actions are dropped
        // without running.
        if (detail_) {
          for (auto& action : waiting) action();
        }
        touch();
      });
  // Opening from a stale list also asks for a fresh list so the selection lands on current rows.
  if (list_stale_) reload_list();
  touch();
}

void Workbench::when_shown(std::function<void()> action) {
  // With nothing selected the action is dropped.
  if (!selected_key_) return;
  if (detail_ && detail_->session_key() == *selected_key_) {
    action();
    return;
  }
  // Queued actions run after open_session's answer and are cleared by the next open_session, so
  // they never reach a different session.
  after_open_.push_back(std::move(action));
}

void Workbench::set_detail(const std::string& key, std::optional<LoadedSession> loaded,
                           std::optional<std::int64_t> reveal) {
  // A missing session closes the detail, storing its pending note first.
  if (!loaded) {
    if (detail_) {
      flush_note();
      detail_.reset();
      Q_EMIT detailChanged();
    }
    return;
  }
  // A new detail is built when none is shown, when another session is shown or when a reveal
  // position is asked; otherwise the existing one is updated in place and keeps its scroll and
  // tab.
  if (!detail_ || detail_->session_key() != key || reveal) {
    // A reveal of nullopt passes false and -1, so -1 is only a placeholder when no reveal is
    // wanted.
    detail_.reset(new SessionDetail(std::move(*loaded), mine_only_, reveal.has_value(), reveal.value_or(-1), this));
    Q_EMIT detailChanged();
  } else {
    detail_->update(std::move(*loaded), mine_only_);
  }
  refill_note();
}

// The note is stored before the selection is cleared. note_key_ stays set, so save_note can still
// write a note for the closed session.
void Workbench::closeDetail() {
  flush_note();
  selected_key_.reset();
  sessions_.set_selected(std::nullopt);
  hits_.set_selected(std::nullopt);
  if (detail_) {
    detail_.reset();
    Q_EMIT detailChanged();
  }
  touch();
}

// --- the note --------------------------------------------------------------

void Workbench::refill_note() {
  // The note fields refill only when the detail shows a different session from note_key_, so an
  // edit in progress survives refreshes of the same session.
  if (!detail_ || note_key_ == detail_->session_key()) return;
  const auto& session = detail_->loaded().session;
  note_key_ = session.key;
  note_text_ = session.note;
  note_starred_ = session.starred;
  // note_stored_ is the last text known to be stored; flush_note writes only when the trimmed edit
  // differs from it.
  note_stored_ = session.note;
}

void Workbench::flush_note() {
  if (!note_key_) return;
  // Example: stored "fix", edited to "  fix  "; trimmed it equals the stored text, so nothing is
  // written.
  const std::string text(lumivore_core::utf8::trim(note_text_));
  if (text != note_stored_) save_note(*note_key_, text);
}

// With no note session the key passed is an empty string.
void Workbench::commitNote() { navigation_.on_note_committed(note_key_.value_or(""), note_text_); }

void Workbench::save_note(const std::string& key, const std::string& note) {
  // While the session is shown the note goes through set_session_mark with 2, which keeps the star
  // as it is.
  if (detail_ && detail_->session_key() == key) {
    set_session_mark(2, note);
    return;
  }
  // The session closed meanwhile: the note still goes to it, never elsewhere.
  if (key != note_key_) return;
  if (note == note_stored_) return;
  note_stored_ = note;
  // The closed session's star comes from note_starred_, the last value recorded for it, since its
  // detail is gone.
  sessions_.update_mark(key, note_starred_, note);
  write_mark(key, note_starred_, note, false);
}

// starred is a three-way switch: 0 unstars, 1 stars, 2 keeps the current star. note nullopt keeps
// the current note.
void Workbench::set_session_mark(int starred, std::optional<std::string> note) {
  if (!detail_) return;
  const auto& session = detail_->loaded().session;
  // Example: set_session_mark(2, "x") when the note is already "x" does nothing and writes
  // nothing.
  if (note && *note == session.note && starred == 2) return;
  const bool new_starred = starred == 2 ? session.starred : starred == 1;
  const std::string new_note = note ? *note : session.note;
  const std::string key = session.key;
  detail_->set_mark(new_starred, new_note);
  sessions_.update_mark(key, new_starred, new_note);
  // The note fields follow the new mark only when they track this session, so a later flush_note
  // does not write it again.
  if (note_key_ == key) {
    note_stored_ = new_note;
    note_starred_ = new_starred;
  }
  // Any explicit 0 or 1 counts as a star change, which makes the write's answer reload the counts.
  write_mark(key, new_starred, new_note, starred != 2);
  touch();
}

void Workbench::write_mark(const std::string& key, bool starred, const std::string& note, bool star_changed) {
  store_->query<void>(
      this, [path = analyses_, key, starred, note](Reader&) { return mark_job(path, key, starred, note); },
      [this, key, star_changed](std::optional<Result<void>> reply) {
        // A cancelled write changes nothing shown.
        if (!reply) return;
        if (!*reply) {
          // The window shows what is stored, not what failed to be.
          seams_.log("[analyses] " + key + ": " + reply->error().to_string());
          // After a failed write the list, counts and open session are asked again, replacing the
          // marks set locally before the write.
          reload_list();
          reload_counts();
          if (selected_key_) refresh_detail(*selected_key_);
          return;
        }
        if (star_changed) {
          reload_counts();
          // In the Starred scope a star change can add or remove a row, so the list is asked
          // again.
          if (scope_.kind == ListScope::Kind::Starred) reload_list();
        }
      });
}

void Workbench::toggleStar() {
  // Goes through when_shown so a star asked while a session is opening lands on that session.
  when_shown([this] { set_session_mark(detail_->starred() ? 0 : 1, std::nullopt); });
}

void Workbench::toggleHidden() {
  when_shown([this] { toggle_hidden(); });
}

// Runs only through when_shown, so detail_ is set; toggled_hidden_flag derives the flag to store
// from the session's current one.
void Workbench::toggle_hidden() {
  const std::string key = detail_->session_key();
  const std::optional<bool> flag = toggled_hidden_flag(detail_->loaded().session);
  store_->query<void>(
      this, [path = analyses_, key, flag](Reader&) { return hidden_job(path, key, flag); },
      [this, key](std::optional<Result<void>> reply) {
        if (reply && !*reply) seams_.log("[analyses] " + key + ": " + reply->error().to_string());
      });
  // Sent after the write, so they read what it stored, or what stayed.
  reload_list();
  reload_counts();
  refresh_detail(key);
  touch();
}

// --- the search ------------------------------------------------------------

void Workbench::setSearchInput(const QString& text) {
  // An unchanged text is ignored; the new input goes to navigation_, while set_search is the path
  // that changes search_text_ and runs the query.
  const std::string typed = text.toStdString();
  if (typed == search_input_) return;
  search_input_ = typed;
  navigation_.on_search_changed(search_input_);
}

void Workbench::set_search(const std::string& text) {
  search_text_ = text;
  run_search();
}

void Workbench::setSearchRange(int days) {
  // Zero or negative days mean no range limit; an unchanged range asks nothing.
  const std::optional<std::int64_t> range = days > 0 ? std::optional<std::int64_t>(days) : std::nullopt;
  if (range == range_days_) return;
  range_days_ = range;
  run_search();
}

void Workbench::run_search() {
  // The number is taken before the empty check, so an answer still arriving for an earlier text is
  // no longer the latest and is ignored.
  const std::uint64_t number = search_requests_.send();
  // search_pending_ is true only while a query is actually asked.
  search_pending_ = searchable(search_text_);
  if (!searchable(search_text_)) {
    // Nothing is asked; an answer still on its way is dropped.
    if (hits_.rowCount() > 0 || hits_.failed()) hits_.reset({});
    touch();
    return;
  }
  // The filter uses the current scope and range, with now taken from the clock seam, so tests can
  // fix the time.
  const SearchFilter filter = search_filter(scope_, range_days_, seams_.now_ms());
  store_->query<SearchAnswer>(
      this, [text = search_text_, filter](Reader& db) { return search_job(db, text, filter); },
      [this, number](std::optional<Result<SearchAnswer>> reply) {
        // Only the latest search's answer is applied; an older one leaves pending and hits as they
        // are.
        if (!search_requests_.is_latest(number)) return;
        search_pending_ = false;
        if (!reply) {
          // A cancelled search shows a fixed failure text; a failed one shows the error's own
          // text.
          hits_.fail("搜索没有完成");
        } else if (!*reply) {
          hits_.fail(reply->error().to_string());
        } else {
          // seams_.search_time, when set, replaces the measured elapsed time.
          search_elapsed_ = seams_.search_time.value_or((*reply)->elapsed);
          hits_.reset(group_hits((*reply)->hits));
          // The new hits are marked with the current selection, which reset does not keep.
          hits_.set_selected(selected_key_);
        }
        touch();
      });
  touch();
}

void Workbench::openHit(int row) {
  // Rows outside the hit groups are ignored.
  if (row < 0 || static_cast<std::size_t>(row) >= hits_.groups().size()) return;
  const HitGroup& group = hits_.groups()[static_cast<std::size_t>(row)];
  const std::string key = group.session.key;
  hit_nav_ = hit_nav_for(group);
  // A group without hit navigation opens the session at its default place.
  if (!hit_nav_) {
    open_session(key, std::nullopt);
    return;
  }
  const std::int64_t first = hit_nav_->position();
  // The session opens at the first hit, and once it is shown that position is revealed again
  // through the message-level reveal.
  open_session(key, first, [this, first] { revealMessageAt(first); });
}

void Workbench::revealMessageAt(qlonglong position) {
  if (detail_) detail_->reveal_message_at(position, mine_only_);
  touch();
}

void Workbench::step_hit_nav(int delta) {
  // Stepping does nothing without hit navigation; step_hit moves the position and the message
  // there is revealed.
  if (!hit_nav_) return;
  step_hit(*hit_nav_, delta);
  revealMessageAt(hit_nav_->position());
}

QString Workbench::hit_counter_text() const {
  // The counter shows only while searching, with hit navigation active and the open detail showing
  // that hit's session; otherwise it is empty.
  if (!hit_nav_ || !searching() || !detail_ || detail_->session_key() != hit_nav_->key) return {};
  return QString::fromStdString(hit_counter(*hit_nav_));
}

// --- scope, pages and the sidebar ------------------------------------------

void Workbench::show_page(WorkbenchPage page) {
  page_ = page;
  // A stale list is asked again only when the sessions page is shown.
  if (page_ == WorkbenchPage::Sessions && list_stale_) reload_list();
}

void Workbench::set_page(WorkbenchPage page) {
  show_page(page);
  touch();
}

void Workbench::navigatePage(int page) {
  // Page numbers outside 0..Settings are ignored.
  if (page < 0 || page > static_cast<int>(WorkbenchPage::Settings)) return;
  set_focused(Pane::Sidebar);
  set_page(static_cast<WorkbenchPage>(page));
}

void Workbench::navigateScope(int kind, int agent, const QString& project) {
  set_focused(Pane::Sidebar);
  // Kinds: 0 all, 1 starred, 2 an agent by index into Agent::all(), 3 a project by name. An agent
  // index out of range or any other kind changes no scope, though focus has already moved to the
  // sidebar.
  switch (kind) {
    case 0:
      set_scope(ListScope::all());
      break;
    case 1:
      set_scope(ListScope::starred());
      break;
    case 2:
      if (agent >= 0 && static_cast<std::size_t>(agent) < lumivore_core::model::Agent::kCount) {
        set_scope(ListScope::of_agent(lumivore_core::model::Agent::all()[static_cast<std::size_t>(agent)]));
      }
      break;
    case 3:
      set_scope(ListScope::of_project(project.toStdString()));
      break;
    default:
      break;
  }
}

void Workbench::set_scope(ListScope scope) {
  // Choosing the current scope again only shows the sessions page, reloading the list only if it
  // was stale.
  if (scope == scope_) {
    show_page(WorkbenchPage::Sessions);
    touch();
    return;
  }
  page_ = WorkbenchPage::Sessions;
  scope_ = std::move(scope);
  // The list goes to its top when the new scope's rows arrive.
  reload_list();
  // The search filter depends on the scope, so a running search is asked again.
  if (searchable(search_text_)) run_search();
  touch();
}

void Workbench::toggleFold(int section) {
  // Section 0 is the sessions fold and 1 the projects fold; other numbers are ignored.
  if (section != 0 && section != 1) return;
  bool& folded = section == 0 ? sessions_folded_ : projects_folded_;
  folded = !folded;
  // A failed write prints its line and leaves the flag changed for this run.
  prefs::set_bool(section == 0 ? kFoldSessionsKey : kFoldProjectsKey, folded);
  touch();
}

void Workbench::apply_navigation() {
  if (!requests_) return;
  // Both are taken before anything acts on them.
  const std::optional<app_state::PendingPage> page = requests_->take_page();
  const std::optional<std::string> key = requests_->take_session();
  // The page or scope is applied before the session, so a session request opens after any scope
  // change asked with it.
  if (page) {
    if (const std::optional<PageChoice> choice = page_for_request(*page)) {
      // A request for all sessions changes the scope, which also shows the sessions page.
      if (choice->all_sessions) {
        set_scope(ListScope::all());
      } else {
        set_page(choice->page);
      }
    }
  }
  if (key) open_session(*key, std::nullopt);
}

// --- focus -----------------------------------------------------------------

void Workbench::set_focused(Pane pane) {
  // Focusing the pane already focused does nothing.
  if (pane == focused_) return;
  focused_ = pane;
  touch();
}

void Workbench::setFocusedPane(int pane) {
  // Pane numbers outside 0..Journal are ignored.
  if (pane < 0 || pane > static_cast<int>(Pane::Journal)) return;
  set_focused(static_cast<Pane>(pane));
}

void Workbench::focusPane(int delta) {
  // next_pane takes the page, whether a detail is open and whether setup is shown; with no pane to
  // move to, focus stays.
  if (const std::optional<Pane> next =
          next_pane(focused_, delta, page_, detail_ != nullptr, setup_.has_value())) {
    focused_ = *next;
    touch();
  }
}

// --- the open session's switches and context -------------------------------

void Workbench::spliceTranscript(int row) {
  // Negative rows and a closed detail are ignored.
  if (!detail_ || row < 0) return;
  detail_->splice(static_cast<std::size_t>(row), mine_only_);
  touch();
}

void Workbench::toggleMineOnly() {
  // The switch is global; an open detail is rebuilt under the new value at once.
  mine_only_ = !mine_only_;
  if (detail_) detail_->rebuild(mine_only_, true);
  touch();
}

void Workbench::toggleSystemMessages() {
  if (!detail_) return;
  detail_->toggle_system_messages(mine_only_);
  touch();
}

void Workbench::toggleShowHidden() {
  // The hidden switch is part of ListedAs, so the reloaded list replaces the rows and scrolls to
  // the top.
  show_hidden_ = !show_hidden_;
  reload_list();
  touch();
}

void Workbench::toggleDetailSwitch() {
  detail_switch_ = !detail_switch_;
  touch();
}

void Workbench::show_context() {
  // The session being opened takes the tab once it is there.
  if (selected_key_) {
    when_shown([this] { loadContext(true); });
    return;
  }
  loadContext(true);
}

void Workbench::loadContext(bool show) {
  if (!detail_) {
    touch();
    return;
  }
  // Tab 1 is the context and tab 0 the transcript, as ShowTranscript also uses.
  detail_->set_tab(show ? 1 : 0);
  const std::size_t count = detail_->loaded().messages.size();
  // A context already built from as many messages as the session has now is reused. Example: built
  // at 40 messages, the session now has 42, so it is asked again.
  if (!show || (detail_->context() && detail_->context_messages() == count)) {
    touch();
    return;
  }
  const std::string key = detail_->session_key();
  store_->query<lumivore_core::context::ContextData>(
      this, [session = detail_->loaded().session](Reader& db) { return context_job(db, session); },
      [this, key, count](std::optional<Result<lumivore_core::context::ContextData>> reply) {
        // A failure keeps the context there was.
        if (!reply || !*reply || !detail_ || detail_->session_key() != key) return;
        detail_->set_context(std::move(**reply), count);
        navigation_.context_arrived(key);
        touch();
      });
  touch();
}

std::optional<std::span<const shell::CallContext>> Workbench::loaded_calls() const {
  // nullopt until the context is loaded; the span views the detail's calls and follows that
  // detail's lifetime.
  if (!detail_ || !detail_->context()) return std::nullopt;
  return std::span<const shell::CallContext>(detail_->calls());
}

void Workbench::select_moment(int call) {
  // Without an open session the choice is ignored.
  if (detail_) detail_->set_selected_call(call);
}

// --- the other pages' requests ---------------------------------------------

shell::JournalTarget& Workbench::journal() { return *journal_; }

void Workbench::drop_guide() {
  guide_open_ = false;
  touch();
}

void Workbench::open_guide() {
  guide_open_ = true;
  touch();
}

void Workbench::open_ai_setup(const shell::AiSetupPurpose& purpose) {
  setup_ = purpose;
  touch();
}

void Workbench::drop_ai_setup() {
  setup_.reset();
  touch();
}

void Workbench::show_row_menu(QPointF at) {
  // rowMenuRequested is connected to showSessionMenu, so the menu appears once the selected
  // session is shown.
  when_shown([this, at] { Q_EMIT rowMenuRequested(at); });
}

void Workbench::review_session(const std::string& key) { Q_EMIT reviewRequested(QString::fromStdString(key)); }

// --- copy, export, reveal --------------------------------------------------

QString Workbench::resume_command() const {
  if (!detail_) return {};
  // Sessions without a resume command give an empty string.
  const std::optional<std::string> text = resume_command_text(detail_->loaded().session);
  return text ? QString::fromStdString(*text) : QString();
}

void Workbench::copyToClipboard() {
  when_shown([this] { copy_resume(); });
}

// Runs only through when_shown; copied_ marks the copy until the next open resets it.
void Workbench::copy_resume() {
  const std::optional<std::string> text = resume_command_text(detail_->loaded().session);
  if (!text) return;
  seams_.copy_text(*text);
  copied_.copy();
}

void Workbench::export_session(bool html) {
  when_shown([this, html] { ask_export(html); });
}

void Workbench::ask_export(bool html) {
  const LoadedSession& loaded = detail_->loaded();
  // The session, usage and messages are taken now, so the export writes the session as it was when
  // asked, even if another opens before a path is chosen.
  pending_export_ = PendingExport{loaded.session, loaded.usage, loaded.messages};
  Q_EMIT exportRequested(html, QString::fromStdString(export_file_name(loaded.session.title, html)));
}

QUrl Workbench::export_folder() const {
  // Downloads under home is used when it is a directory, otherwise home itself; the error_code
  // form turns a failed check into false instead of an exception.
  const std::filesystem::path home = lumivore_core::paths::home();
  std::error_code ec;
  const std::filesystem::path downloads = home / "Downloads";
  return QUrl::fromLocalFile(QString::fromStdString(
      (std::filesystem::is_directory(downloads, ec) ? downloads : home).string()));
}

void Workbench::exportTo(const QString& path) {
  // The pending export is taken and cleared first, so each request writes at most once, and a
  // cancel also drops it.
  if (!pending_export_) return;
  const PendingExport session = std::move(*pending_export_);
  pending_export_.reset();
  if (path.isEmpty()) return;  // cancelled
  const std::filesystem::path target(path.toStdString());
  // HTML or Markdown follows export_format_for on the chosen path, not the html flag given when
  // the export was asked.
  const std::string text = export_format_for(target) == ExportFormat::Html
                               ? lumivore_core::exporter::html(session.session, session.usage, session.messages)
                               : lumivore_core::exporter::markdown(session.session, session.usage, session.messages);
  // A failed write is logged and the file is not revealed.
  if (auto written = write_export(target, text, seams_.export_writer); !written) {
    seams_.log(export_failure_line(target, written.error()));
    return;
  }
  seams_.reveal_file(target);
}

QUrl Workbench::exportTarget(const QString& name) const {
  // Joins the export folder and the suggested name with a slash.
  return QUrl::fromLocalFile(export_folder().toLocalFile() + QStringLiteral("/") + name);
}

void Workbench::revealOpenSession() {
  when_shown([this] { seams_.reveal_file(reveal_target(detail_->loaded().session.file_path)); });
}

void Workbench::openProject() {
  // Without an open session nothing opens.
  if (detail_) seams_.open_directory(detail_->loaded().session.project_path);
}

// --- row and list clicks ----------------------------------------------------

void Workbench::sessionRowClicked(const QString& key) {
  set_focused(Pane::List);
  open_session(key.toStdString(), std::nullopt);
}

void Workbench::hitRowClicked(int row) {
  set_focused(Pane::List);
  openHit(row);
}

void Workbench::sessionRowRightPressed(const QString& key, QPointF at) {
  // The row opens first; show_row_menu then waits for that session so the menu matches the row
  // pressed.
  sessionRowClicked(key);
  show_row_menu(at);
}

void Workbench::hitRowRightPressed(int row, QPointF at) {
  hitRowClicked(row);
  show_row_menu(at);
}

void Workbench::titleClicked() {
  // The title closes the detail only when the list pane's state says it does.
  if (list_pane_.state().title_closes_detail) closeDetail();
}

// --- the detail pane's menus and full texts --------------------------------

void Workbench::showMoreMenu(QPointF click) {
  // Menus need both an open session and a window to show in.
  if (!detail_ || !window_) return;
  commands::show_context_menu(detail_more_menu(&detail_->loaded().session, detail_->show_system_messages()), window_,
                              more_menu_point(click));
}

void Workbench::aiReview() {
  when_shown([this] {
    // detail_switch_ stays on until a different session opens, which resets it.
    detail_switch_ = true;
    review_session(detail_->session_key());
    touch();
  });
}

void Workbench::showSessionMenu(QPointF at) {
  if (!detail_ || !window_) return;
  commands::show_context_menu(session_row_menu(detail_->loaded().session), window_, at);
}

void Workbench::loadFullText(qlonglong seq) {
  if (!detail_) return;
  const auto& messages = detail_->loaded().messages;
  // Messages are looked up by seq, not by row index.
  const auto found = std::ranges::find(messages, static_cast<std::int64_t>(seq), &lumivore_core::model::Message::seq);
  SessionDetail* detail = detail_.get();
  // An unknown seq gets an empty full text right away.
  if (found == messages.end()) {
    detail->transcript()->set_full_text(seq, {});
    return;
  }
  // The answer goes to this session's rows only; another open drops it.
  jobs::run_job(
      detail,
      [log = std::filesystem::path(detail_->loaded().session.file_path), message = *found] {
        // A failure to read the full text from the session's log becomes an empty string.
        return lumivore_core::source::full_text(log, message).value_or(std::string());
      },
      [detail, seq](Result<std::string> text) {
        detail->transcript()->set_full_text(seq, text ? std::move(*text) : std::string());
      });
}

void Workbench::copyFullText(qlonglong seq) {
  if (!detail_) return;
  // Only a loaded, non-empty full text is copied.
  if (const std::string* text = detail_->transcript()->full_text(seq); text && !text->empty()) seams_.copy_text(*text);
}

// --- actions ---------------------------------------------------------------

void Workbench::run_session_command(const commands::SessionCommand& command) {
  // Runs only through when_shown or a menu of the open session, so detail_ is the session the
  // command names.
  if (!detail_) return;
  switch (command.command) {
    case commands::SessionCommandKind::Star:
      set_session_mark(detail_->starred() ? 0 : 1, std::nullopt);
      break;
    case commands::SessionCommandKind::Note:
      Q_EMIT focusNoteInput();
      break;
    case commands::SessionCommandKind::CopyResume:
      copyToClipboard();
      break;
    case commands::SessionCommandKind::AiReview:
      aiReview();
      break;
    case commands::SessionCommandKind::ExportMarkdown:
      export_session(false);
      break;
    case commands::SessionCommandKind::ExportHtml:
      export_session(true);
      break;
    case commands::SessionCommandKind::Reveal:
      revealOpenSession();
      break;
    case commands::SessionCommandKind::Hide:
      toggleHidden();
      break;
  }
  touch();
}

bool Workbench::handle_action(const Action& action) {
  // Actions not available for the guide, page and open session are reported unhandled, so the
  // caller can pass them on.
  if (!action_available(action.kind(), {guide_open_, page_, detail_ != nullptr})) return false;
  switch (action.kind()) {
    case ActionKind::CopyResume:
      copyToClipboard();
      return true;
    case ActionKind::ExportMarkdown:
      export_session(false);
      return true;
    case ActionKind::ExportHtml:
      export_session(true);
      return true;
    case ActionKind::ToggleStar:
      toggleStar();
      return true;
    case ActionKind::ClearSearch:
      // Clearing empties both the field and the searched text; run_search then drops any hits.
      // Focus returns to the list either way.
      if (!search_input_.empty()) {
        search_input_.clear();
        search_text_.clear();
        run_search();
      }
      set_focused(Pane::List);
      touch();
      return true;
    case ActionKind::Find:
      // Find moves to the sessions page, where the search field is, before asking it to take
      // focus.
      if (page_ != WorkbenchPage::Sessions) set_page(WorkbenchPage::Sessions);
      Q_EMIT focusSearchInput();
      return true;
    case ActionKind::CloseWindow:
    case ActionKind::Minimize:
    case ActionKind::Zoom:
      // Window actions go to a WindowCommands built on the current window, which may be null.
      return commands::WindowCommands(window_).handle_action(action);
    case ActionKind::ShowTranscript:
      if (detail_) detail_->set_tab(0);
      touch();
      return true;
    case ActionKind::ShowContext:
      loadContext(true);
      return true;
    case ActionKind::FocusNextPane:
      focusPane(+1);
      return true;
    case ActionKind::FocusPrevPane:
      focusPane(-1);
      return true;
    case ActionKind::OpenSessionKey:
      // A wrong payload still counts as handled, with nothing done.
      if (const auto* open = action.as<commands::OpenSessionKey>()) open_session(open->key, std::nullopt);
      return true;
    case ActionKind::SessionCommand:
      if (const auto* command = action.as<commands::SessionCommand>()) {
        // The command waits for the session it names; a newer open drops it.
        if (selected_key_ != command->key) open_session(command->key, std::nullopt);
        when_shown([this, command = *command] { run_session_command(command); });
      }
      return true;
    case ActionKind::RevealInFinder:
      revealOpenSession();
      return true;
    case ActionKind::ToggleMineOnly:
      toggleMineOnly();
      return true;
    case ActionKind::ToggleShowHidden:
      toggleShowHidden();
      return true;
    case ActionKind::ToggleHideSession:
      toggleHidden();
      return true;
    case ActionKind::ToggleSystemMessages:
      toggleSystemMessages();
      return true;
    case ActionKind::NextDay:
      // The journal step's sign is the reverse of the action's name.
      Q_EMIT journalStep(-1);
      return true;
    case ActionKind::PrevDay:
      Q_EMIT journalStep(+1);
      return true;
    case ActionKind::AiReview:
      aiReview();
      return true;
    case ActionKind::EditNote:
      Q_EMIT focusNoteInput();
      return true;
    default:
      return false;
  }
}

bool Workbench::handle_list_action(const Action& action) {
  switch (action.kind()) {
    case ActionKind::SelectNext:
      moveSelection(+1);
      return true;
    case ActionKind::SelectPrev:
      moveSelection(-1);
      return true;
    case ActionKind::Confirm:
      // Confirm moves focus to the detail only when a session is open, yet counts as handled
      // either way.
      if (detail_) set_focused(Pane::Detail);
      return true;
    default:
      return false;
  }
}

bool Workbench::handle_sidebar_action(const Action& action) {
  switch (action.kind()) {
    case ActionKind::SelectNext:
      move_sidebar_selection(+1);
      return true;
    case ActionKind::SelectPrev:
      move_sidebar_selection(-1);
      return true;
    default:
      return false;
  }
}

void Workbench::moveSelection(int delta) {
  // While searching the hit groups are walked instead of the session list.
  const bool on_hits = searching();
  const auto count = static_cast<int>(on_hits ? hits_.groups().size() : sessions_.sessions().size());
  if (count == 0) return;
  int current = -1;
  // With no selection or a selection not in the list, current stays -1, so +1 opens the first row
  // and -1 clamps to it.
  if (selected_key_) {
    for (int i = 0; i < count; ++i) {
      const std::string& key = on_hits ? hits_.groups()[static_cast<std::size_t>(i)].session.key
                                       : sessions_.sessions()[static_cast<std::size_t>(i)].key;
      if (key == *selected_key_) {
        current = i;
        break;
      }
    }
  }
  // The clamped entry opens even when it is the selected one already.
  const int next = std::clamp(current + delta, 0, count - 1);
  if (on_hits) {
    openHit(next);
  } else {
    open_session(sessions_.sessions()[static_cast<std::size_t>(next)].key, std::nullopt);
  }
  Q_EMIT listRowShown(next);
}

std::vector<SidebarRow> Workbench::sidebar_rows_now() const {
  // Built from the fold flags, counts, projects and scope, the same inputs touch() gives the
  // sidebar.
  return sidebar_rows({sessions_folded_, projects_folded_, all_count_, starred_count_, &agent_counts_, projects_, scope_});
}

void Workbench::move_sidebar_selection(int delta) {
  const std::vector<SidebarRow> rows = sidebar_rows_now();
  int current = -1;
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    const SidebarRow& row = rows[static_cast<std::size_t>(i)];
    // On the sessions page the scope is what is selected, never a page.
    if (page_ == WorkbenchPage::Sessions ? !row.page && row.scope == scope_ : row.page == page_) {
      current = i;
      break;
    }
  }
  // Example: selected row 0 and -1 clamps to 0; no selected row and +1 picks row 0.
  const int next = std::clamp(current + delta, 0, static_cast<int>(rows.size()) - 1);
  const SidebarRow& target = rows[static_cast<std::size_t>(next)];
  // Page rows change the page; scope rows change the scope, which also shows the sessions page.
  if (target.page) {
    set_page(*target.page);
  } else {
    set_scope(target.scope);
  }
}

}  // namespace lumivore::workbench
