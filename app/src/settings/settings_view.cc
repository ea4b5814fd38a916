/*
 * SettingsView is the settings page's view model: it keeps a copy of the store's Settings, edits
 * that copy from QML calls, and writes it back through update_settings. It builds its rows and
 * texts as QVariant lists and strings using the quota_rows and settings_texts helpers. Store
 * changes arrive through on_store_changed, and sync_from_store re-reads the settings only when the
 * store's settings version has moved. Background work (source counts, archive size, recent AI
 * inputs, the quota snapshot) starts only while the page is shown, with flags that stop each job
 * from running twice at once. SettingsHooks wraps the platform calls so tests can replace them one
 * by one.
 */
#include "settings/settings_view.h"

#include <limits>
#include <utility>

#include "adapters/adapter.h"
#include "analysis/store.h"
#include "app_state/archive_size_job.h"
#include "base/paths.h"
#include "format/clock.h"
#include "index/path.h"
#include "jobs/run_job.h"
#include "settings/quota_rows.h"
#include "settings/settings_texts.h"
#include "tray/autostart.h"
#include "version/version.h"
#include "workbench/file_reveal.h"

namespace lumivore::settings_view {

using lumivore_core::settings::Settings;

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

// These are the names the QML side matches on; Muted, and any value outside the enum, both give
// "muted".
const char* tone_name(StatusTone tone) {
  switch (tone) {
    case StatusTone::Success:
      return "success";
    case StatusTone::Warning:
      return "warning";
    case StatusTone::Muted:
      break;
  }
  return "muted";
}

// None gives an empty name, meaning no icon.
const char* icon_name(StatusIcon icon) {
  switch (icon) {
    case StatusIcon::CircleCheck:
      return "circle-check";
    case StatusIcon::TriangleAlert:
      return "triangle-alert";
    case StatusIcon::None:
      break;
  }
  return "";
}

}  // namespace

// Puts the caller's lead text in front of the error's own text.
std::string failure_line(std::string_view lead, const lumivore_core::Error& error) {
  return std::string(lead) + error.to_string();
}

// The production hooks; each wraps a platform or store call, and tests replace single members.
SettingsHooks SettingsHooks::real() {
  SettingsHooks hooks;
  hooks.launch_at_login_enabled = [] { return autostart::enabled(); };
  // Returns the executable lookup's error when the program path is unknown, before autostart is
  // touched.
  hooks.set_launch_at_login = [](bool on) -> lumivore_core::Result<void> {
    auto exe = autostart::current_executable();
    if (!exe) return lumivore_core::fail(std::move(exe).error());
    return autostart::set_enabled(on, *exe);
  };
  hooks.program = [] {
    auto exe = autostart::current_executable();
    // An unknown executable gives an empty string, which launch_at_login_description treats as no
    // program.
    return exe ? std::move(*exe) : std::string();
  };
  hooks.reveal = [](const std::filesystem::path& dir) { workbench::open_directory(dir.string()); };
  hooks.data_dir = [] { return lumivore_core::paths::data_dir(); };
  hooks.index_path = [] { return lumivore_core::index::default_path(); };
  // Failing to open or to read the analysis store gives an empty list rather than an error.
  hooks.recent_inputs = []() -> std::vector<std::int64_t> {
    auto store = lumivore_core::analysis::AnalysisStore::open(lumivore_core::analysis::AnalysisStore::default_path());
    if (!store) return {};
    auto inputs = store->recent_inputs("day:", 7);
    return inputs ? std::move(*inputs) : std::vector<std::int64_t>{};
  };
  hooks.archive_size = [] { return app_state::archive_size_job(); };
  return hooks;
}

SettingsView::SettingsView(store::Store* store, SettingsHooks hooks, QObject* parent)
    : views::ViewModel(parent), store_(store), hooks_(std::move(hooks)) {
  // Records the settings together with their version, so a later store change that keeps that
  // version is ignored.
  settings_ = store_->settings();
  settings_seen_ = store_->settings_version();
  sources_ = collect_data_sources(lumivore_core::adapters::adapters());
  // Without a launch-at-login hook the switch starts off.
  launch_at_login_ = hooks_.launch_at_login_enabled ? hooks_.launch_at_login_enabled() : false;
  connect(store_, &store::Store::changed, this, &SettingsView::on_store_changed);
}

void SettingsView::set_ai(AiEnginePort* engine, AiFormPort* primary, AiFormPort* fallback) {
  engine_ = engine;
  form_ = primary;
  fallback_form_ = fallback;
  // Attaching forms while both the page and the AI section are shown starts loading at once;
  // otherwise loading waits for set_shown or openAi.
  if (shown_ && ai_shown()) start_ai_section();
  notify();
}

void SettingsView::on_store_changed() {
  sync_from_store();
  // Counts taken during the first scan were of a half-built index: the
  // scan's end counts again, now or when the page next shows.
  if (counts_started_ && !counted_scanned_ && store_->scan_status().first_scan_done) {
    counts_started_ = false;
    if (shown_) start_counts();
  }
  // Every store change while the page is shown refreshes the archive size and may request a
  // snapshot; both calls guard against overlapping runs.
  if (shown_) {
    start_archive_size();
    request_snapshot();
  }
  notify();
}

void SettingsView::set_shown(bool shown) {
  // A repeated value does nothing, so the jobs start only when the page goes from hidden to shown.
  if (shown == shown_) return;
  shown_ = shown;
  if (shown_) {
    sync_from_store();
    // The walk of the log folders waits until the page is first shown.
    start_counts();
    start_archive_size();
    request_snapshot();
    if (ai_shown()) start_ai_section();
  }
  notify();
}

void SettingsView::sync_from_store() {
  // The cheap version check comes first; after a re-read, settings equal to the local copy return
  // without notify.
  if (store_->settings_version() == settings_seen_) return;
  settings_seen_ = store_->settings_version();
  Settings fresh = store_->settings();
  if (fresh == settings_) return;
  // Only a change to either AI choice reloads the forms, so changes to other settings leave the
  // forms as they are.
  const bool ai_moved = fresh.ai != settings_.ai || fresh.fallback_ai != settings_.fallback_ai;
  settings_ = std::move(fresh);
  if (ai_moved) {
    if (form_) form_->load_choice(settings_.ai);
    if (fallback_form_) fallback_form_->load_choice(settings_.fallback_ai);
    if (shown_ && ai_shown()) start_ai_section();
  }
  notify();
}

void SettingsView::update_settings() {
  // Saves the whole local copy; on failure the copy keeps the edit and error_ carries the message.
  auto saved = store_->set_settings(settings_);
  if (saved) {
    error_.reset();
    // The save was ours: nothing to pick up from it.
    settings_seen_ = store_->settings_version();
  } else {
    error_ = failure_line("保存失败：", saved.error());
  }
  // Setting the generation to its maximum makes request_snapshot's generation check fail, so the
  // next request fetches a snapshot reflecting the new settings.
  quota_generation_ = std::numeric_limits<std::uint64_t>::max();
  if (engine_) engine_->reload_settings();
  if (shown_) request_snapshot();
  notify();
}

void SettingsView::move_quota_row(std::size_t from, std::size_t to) {
  const std::size_t n = settings_.quota.size();
  // Equal or out-of-range indices are ignored; the move is an erase followed by an insert at to,
  // so moving 0 to 2 in [a, b, c] gives [b, c, a].
  if (from == to || from >= n || to >= n) return;
  auto entry = std::move(settings_.quota[from]);
  settings_.quota.erase(settings_.quota.begin() + static_cast<std::ptrdiff_t>(from));
  settings_.quota.insert(settings_.quota.begin() + static_cast<std::ptrdiff_t>(to), std::move(entry));
  update_settings();
}

void SettingsView::set_agent_included(Agent agent, bool included) {
  set_agent_off(settings_.agents_off, agent, included);
  update_settings();
}

void SettingsView::set_quota_read(Agent agent, bool on) {
  // Turning Claude on only raises keychain_pending_ and waits for confirm_keychain, leaving
  // entry.read as it was; turning it off clears the pending flag and then saves.
  if (agent == Agent::Claude) {
    keychain_pending_ = on;
    if (on) {
      notify();
      return;
    }
  }
  for (auto& entry : settings_.quota) {
    if (entry.agent == agent.id()) {
      entry.read = on;
      update_settings();
      return;
    }
  }
  // No quota entry matched, so only the pending flag may have changed.
  notify();
}

void SettingsView::set_quota_menubar(Agent agent, bool on) {
  for (auto& entry : settings_.quota) {
    if (entry.agent == agent.id()) {
      entry.menubar = on;
      update_settings();
      return;
    }
  }
}

void SettingsView::confirm_keychain() {
  keychain_pending_ = false;
  // Sets read on the entry whose id is exactly "claude" and saves; with no such entry, only the
  // cleared pending flag is announced.
  for (auto& entry : settings_.quota) {
    if (entry.agent == "claude") {
      entry.read = true;
      update_settings();
      return;
    }
  }
  notify();
}

void SettingsView::primary_form_changed(std::uint8_t kind) {
  if (!form_) return;
  // Kind 0 saves the form's choice; any other kind is handled as a test update and saved only when
  // the test passed, stamped with the current time.
  if (kind == 0) {
    settings_.ai = form_->choice();
    update_settings();
    return;
  }
  const AiTestState test = form_->test();
  if (test.kind != AiTestState::Kind::Passed) return;
  const std::int64_t now_ms = ui::now_ms();
  settings_.ai_last_test = lumivore_core::settings::AiTest{now_ms, test.secs, test.tokens};
  update_settings();
}

void SettingsView::fallback_form_changed(std::uint8_t kind) {
  // The fallback form saves only on kind 0; its test results are never recorded.
  if (!fallback_form_ || kind != 0) return;
  settings_.fallback_ai = fallback_form_->choice();
  update_settings();
}

void SettingsView::start_counts() {
  // Runs once until on_store_changed resets the flag; counted_scanned_ records whether the first
  // scan had already finished when counting began.
  if (counts_started_) return;
  counts_started_ = true;
  counted_scanned_ = store_->scan_status().first_scan_done;
  auto requests = found_source_roots(sources_);
  const std::filesystem::path index = hooks_.index_path ? hooks_.index_path() : std::filesystem::path();
  // The job gets its own copies of the roots and the index path. Its completion writes sessions
  // and bytes into each DataSource with a matching agent, and a failed job leaves the old counts
  // in place.
  jobs::run_job(
      this, [requests = std::move(requests), index] { return source_counts_job(requests, index); },
      [this](lumivore_core::Result<std::vector<CountResult>> results) {
        if (!results) return;
        for (const CountResult& r : *results) {
          for (DataSource& s : sources_) {
            if (s.agent == r.agent) {
              // What the index holds now, during a first scan too.
              s.sessions = r.sessions;
              s.bytes = r.bytes;
            }
          }
        }
        notify();
      });
}

void SettingsView::start_archive_size() {
  if (!hooks_.archive_size) return;
  // A request made while a measure is running is remembered, and the completion starts one more
  // run if the page is still shown, so only one job runs and the last request is not lost.
  if (archive_job_running_) {
    archive_job_again_ = true;
    return;
  }
  archive_job_running_ = true;
  jobs::run_job(this, [measure = hooks_.archive_size] { return measure(); },
                [this](lumivore_core::Result<std::optional<lumivore_core::archive::ArchiveSize>> size) {
                  archive_job_running_ = false;
                  // A failed measure clears the size, which then shows as not yet built.
                  archive_ = size ? *size : std::nullopt;
                  notify();
                  if (archive_job_again_) {
                    archive_job_again_ = false;
                    if (shown_) start_archive_size();
                  }
                });
}

void SettingsView::start_recent_inputs() {
  // Runs once per view: emplacing an empty list marks the read as started, so later calls return
  // even before it finishes; a failed read leaves the list empty.
  if (recent_inputs_ || !hooks_.recent_inputs) return;
  recent_inputs_.emplace();
  jobs::run_job(this, [read = hooks_.recent_inputs] { return read(); },
                [this](lumivore_core::Result<std::vector<std::int64_t>> inputs) {
                  recent_inputs_ = inputs ? std::move(*inputs) : std::vector<std::int64_t>{};
                  notify();
                });
}

void SettingsView::start_ai_section() {
  if (engine_) engine_->ensure_loaded(false);
  start_recent_inputs();
}

void SettingsView::request_snapshot() {
  // Skips while a request is in flight, and when the held snapshot already belongs to the store's
  // current generation.
  if (quota_loading_) return;
  if (snapshot_ && quota_generation_ == store_->seen_generation()) return;
  quota_loading_ = true;
  // The generation is captured before asking, so a reply is tagged with the generation it was
  // requested for; a missing or failed reply keeps the older snapshot and its generation.
  const std::uint64_t generation = store_->seen_generation();
  store_->quota_snapshot(this, [this, generation](std::optional<lumivore_core::Result<store::TrayStatus>> reply) {
    quota_loading_ = false;
    if (reply && *reply) {
      snapshot_ = std::move(**reply);
      quota_generation_ = generation;
      notify();
    }
  });
}

QString SettingsView::error() const { return error_ ? q(*error_) : QString(); }

QString SettingsView::about_title() const { return q(std::string("Lumivore ") + version::kVersion); }

// index counts only found sources, matching the indices that setSourceIncluded and toggleSource
// take; the tooltip is filled only for rows with fewer than two roots, because expandable rows
// list their roots instead.
QVariantList SettingsView::sources() const {
  QVariantList out;
  int index = 0;
  for (const DataSource* s : found_sources(sources_)) {
    const auto roots = s->existing_roots();
    QStringList paths;
    for (const SourceRoot* root : roots) paths << q(display_path(root->path));
    const bool expandable = roots.size() >= 2;
    const std::string location = location_text(*s);
    out.push_back(QVariantMap{
        {"index", index++},
        {"agent", q(std::string(s->agent.id()))},
        {"ordinal", static_cast<int>(s->agent.ordinal())},
        {"name", q(std::string(s->agent.display_name()))},
        {"included", settings_.includes(s->agent)},
        {"sessions", q(session_count_text(s->sessions))},
        {"bytes", s->bytes ? q(byte_size_text(*s->bytes)) : QString()},
        {"location", q(location)},
        {"tooltip", expandable ? QString() : q(location)},
        {"expandable", expandable},
        {"expanded", expanded_.contains(s->agent)},
        {"roots", paths},
    });
  }
  return out;
}

QString SettingsView::missing_text() const {
  std::vector<std::string> names;
  for (const DataSource* s : missing_sources(sources_)) names.emplace_back(s->agent.display_name());
  // Empty when every source was found.
  if (names.empty()) return {};
  return q("没有找到：" + join_names(names));
}

QVariantList SettingsView::missing_list() const {
  QVariantList out;
  for (const DataSource* s : missing_sources(sources_)) {
    out.push_back(QVariantMap{{"name", q(std::string(s->agent.display_name()))},
                              {"paths", q(join_names(roots_display_paths(s->roots)))}});
  }
  return out;
}

QVariantList SettingsView::quota_rows() const {
  // The states are rebuilt on every call from the snapshot and from the store's latest Codex,
  // Claude and Grok readings.
  QuotaStates states;
  if (snapshot_) states.codex_at = snapshot_->codex_at;
  states.codex_failed = store_->codex_failed();
  const store::ClaudeLatest claude = store_->claude_latest();
  states.claude_at = claude.ts;
  states.claude_state = claude_state_number(claude.status);
  const store::GrokQuota grok = store_->grok_quota();
  if (grok.reading) states.grok_at = grok.reading->ts;
  states.grok_failed = grok.failed;

  QVariantList out;
  // row counts every entry, unparsable ones included, so index stays the position in
  // settings_.quota that setQuotaRead and moveQuotaRow expect, even where a skipped entry leaves a
  // gap.
  int n = 0;
  for (const auto& entry : settings_.quota) {
    const int row = n++;
    const auto agent = Agent::parse(entry.agent);
    if (!agent) continue;
    const RowStatus status = quota_row_status(*agent, entry.read, states);
    const bool claude_row = *agent == Agent::Claude;
    // The Claude read switch shows on while the keychain confirmation is pending; the menu-bar box
    // is checked and enabled only while reading is on.
    out.push_back(QVariantMap{
        {"index", row},
        {"agent", q(entry.agent)},
        {"ordinal", static_cast<int>(agent->ordinal())},
        {"name", q(short_name(*agent))},
        {"description", q(source_description(*agent))},
        {"statusText", q(status.text)},
        {"statusIcon", QString::fromLatin1(icon_name(status.icon))},
        {"statusTone", QString::fromLatin1(tone_name(status.tone))},
        {"readOn", entry.read || (claude_row && keychain_pending_)},
        {"menubarChecked", entry.read && entry.menubar},
        {"menubarEnabled", entry.read},
        {"claude", claude_row},
    });
  }
  return out;
}

QVariantMap SettingsView::preview() const {
  QVariantList pills;
  for (const Pill& pill : menubar_pills(snapshot_, settings_)) {
    pills.push_back(QVariantMap{{"ordinal", static_cast<int>(pill.agent.ordinal())},
                                {"text", q(pill.text)},
                                {"danger", pill.danger},
                                {"dimmed", pill.dimmed}});
  }
  const auto tokens = menubar_tokens_text(snapshot_, settings_);
  // showTokens follows the menu-bar token switch; the text is empty when there is no snapshot.
  return QVariantMap{{"showTokens", tokens.has_value()}, {"tokens", tokens ? q(*tokens) : QString()}, {"pills", pills}};
}

QString SettingsView::ai_warning() const {
  if (!form_) return {};
  const auto warning = path_warning(form_->choice(), form_->found_agents());
  return warning ? q(*warning) : QString();
}

QString SettingsView::test_line() const {
  if (!settings_.ai_last_test) return {};
  const std::vector<std::int64_t> none;
  // Until the recent inputs arrive, the estimate uses an empty sample list.
  const auto& inputs = recent_inputs_ ? *recent_inputs_ : none;
  return q(last_test_line(*settings_.ai_last_test, settings_.ai, inputs));
}

QString SettingsView::test_label() const {
  return settings_.ai_last_test ? QStringLiteral("再测一次") : QStringLiteral("测试");
}

bool SettingsView::form_test_shown() const {
  return form_ && form_->test().kind != AiTestState::Kind::Idle;
}

bool SettingsView::test_busy() const { return form_ && form_->test().kind == AiTestState::Kind::Running; }

// Disabled without a form, without a choice, or with an empty model.
bool SettingsView::test_disabled() const {
  if (!form_) return true;
  const auto choice = form_->choice();
  return !choice || choice->model.empty();
}

QString SettingsView::model_note() const {
  return q(ai_model_note(form_ ? form_->choice() : std::nullopt));
}

QString SettingsView::archive_size_text() const { return q(archive_size_line(archive_)); }

QString SettingsView::archive_sync_text() const {
  const store::ArchiveStatus status = store_->archive_status();
  return q(archive_sync_line(status.running, status.last_sync_ms, archive_));
}

bool SettingsView::archive_running() const { return store_->archive_status().running; }

QString SettingsView::archive_error() const {
  const store::ArchiveStatus status = store_->archive_status();
  return status.error ? q(*status.error) : QString();
}

QString SettingsView::data_dir_text() const {
  return hooks_.data_dir ? q(display_path(hooks_.data_dir())) : QString();
}

QString SettingsView::launch_at_login_description() const {
  QString text = QStringLiteral("开机后只在菜单栏运行，打开窗口前几乎不占资源");
  const std::string program = hooks_.program ? hooks_.program() : std::string();
  // The build-tree note is added only when the program path is known and autostart::build_tree_of
  // accepts it.
  if (!program.empty() && autostart::build_tree_of(program)) {
    text += QStringLiteral("\n此程序从构建目录运行，登录时启动的是这份构建：") + QString::fromStdString(program);
  }
  return text;
}

void SettingsView::setLaunchAtLogin(bool on) {
  if (!hooks_.set_launch_at_login) return;
  // The stored flag changes only when the hook succeeds; on failure error_ is set and the flag
  // keeps its old value.
  if (auto done = hooks_.set_launch_at_login(on)) {
    launch_at_login_ = on;
  } else {
    error_ = failure_line("设置登录启动失败：", done.error());
  }
  notify();
}

void SettingsView::setSourceIncluded(int found_index, bool included) {
  const auto found = found_sources(sources_);
  // found_index counts found sources, as in sources(); negative or out-of-range values are
  // ignored.
  if (found_index < 0 || static_cast<std::size_t>(found_index) >= found.size()) return;
  set_agent_included(found[static_cast<std::size_t>(found_index)]->agent, included);
}

void SettingsView::toggleSource(int found_index) {
  const auto found = found_sources(sources_);
  if (found_index < 0 || static_cast<std::size_t>(found_index) >= found.size()) return;
  const DataSource& s = *found[static_cast<std::size_t>(found_index)];
  // Rows with fewer than two existing roots never expand; when erase removes nothing the row was
  // folded, so it is inserted to unfold it.
  if (s.existing_roots().size() < 2) return;
  if (!expanded_.erase(s.agent)) expanded_.insert(s.agent);
  notify();
}

void SettingsView::toggleMissing() {
  sources_expanded_ = !sources_expanded_;
  notify();
}

void SettingsView::setMenubarTokens(bool on) {
  settings_.menubar_tokens = on;
  update_settings();
}

std::optional<Agent> SettingsView::quota_agent(int row) const {
  // Rows are positions in settings_.quota; an out-of-range row or an id that does not parse gives
  // nullopt, and the setters then do nothing.
  if (row < 0 || static_cast<std::size_t>(row) >= settings_.quota.size()) return std::nullopt;
  return Agent::parse(settings_.quota[static_cast<std::size_t>(row)].agent);
}

void SettingsView::setQuotaRead(int row, bool on) {
  if (const auto agent = quota_agent(row)) set_quota_read(*agent, on);
}

void SettingsView::setQuotaMenubar(int row, bool on) {
  if (const auto agent = quota_agent(row)) set_quota_menubar(*agent, on);
}

void SettingsView::setClaudeRenew(bool on) {
  settings_.claude_auto_renew = on;
  update_settings();
}

void SettingsView::moveQuotaRow(int from, int to) {
  // Negative indices are rejected here before the unsigned cast; move_quota_row checks the upper
  // bound.
  if (from < 0 || to < 0) return;
  move_quota_row(static_cast<std::size_t>(from), static_cast<std::size_t>(to));
}

void SettingsView::openAi() {
  // Marks the section open and starts loading, whether or not the page is shown.
  ai_open_ = true;
  start_ai_section();
  notify();
}

void SettingsView::setAutoDaily(bool on) {
  settings_.auto_daily = on;
  update_settings();
}

void SettingsView::startTest() {
  if (form_) form_->start_test();
}

void SettingsView::syncArchiveNow() {
  // Only starts the store's sync; the running state and any error are read back later through
  // store_->archive_status().
  store_->sync_archive_now();
  notify();
}

void SettingsView::revealData() {
  // Needs both hooks, and reveals the data directory.
  if (hooks_.reveal && hooks_.data_dir) hooks_.reveal(hooks_.data_dir());
}

}  // namespace lumivore::settings_view
