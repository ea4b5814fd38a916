/*
 * Runs the first-run guide: steps 0 to 2 count as three steps, and step 3 closes with summary
 * lines. The constructor finds agent folders, starts a background login probe and a session count,
 * and connects to the store's changed signal. Every action edits the local settings_ copy and
 * writes it back through save_settings. Background results are stamped with the store's
 * seen_generation, so a count or quota snapshot taken before the data moved is fetched again. The
 * getters derive each shown text from this state, and notify is called after each change.
 */
#include "guide/onboarding.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <limits>
#include <utility>

#include "adapters/adapter.h"
#include "ai/ai_form.h"
#include "format/clock.h"
#include "guide/onboarding_texts.h"
#include "index/path.h"
#include "index/reader.h"
#include "jobs/run_job.h"
#include "quota/claude.h"
#include "quota/codex.h"
#include "quota/grok.h"
#include "settings/data_sources.h"
#include "settings/quota_rows.h"
#include "format/numbers.h"
#include "settings/settings_view.h"

namespace lumivore::onboarding {

namespace fs = std::filesystem;
using lumivore_core::settings::Settings;

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// Only roots that exist are kept. An agent with none goes to missing, and repeated entries for one
// agent merge their dirs into a single FoundAgent. At the end, any agent that one entry found is
// removed from missing, so no agent is in both lists.
FoundAgents find_agents(const std::vector<std::pair<Agent, std::vector<fs::path>>>& roots) {
  FoundAgents out;
  for (const auto& [agent, paths] : roots) {
    std::vector<fs::path> existing;
    for (const fs::path& path : paths) {
      if (settings_view::root_exists(path)) existing.push_back(path);
    }
    if (existing.empty()) {
      out.missing.push_back(agent);
      continue;
    }
    auto it = std::ranges::find_if(out.found, [&](const FoundAgent& f) { return f.agent == agent; });
    if (it != out.found.end()) {
      it->dirs.insert(it->dirs.end(), existing.begin(), existing.end());
    } else {
      out.found.push_back({std::move(existing), agent});
    }
  }
  std::erase_if(out.missing, [&](Agent a) {
    return std::ranges::any_of(out.found, [&](const FoundAgent& f) { return f.agent == a; });
  });
  return out;
}

FoundAgents find_agents() {
  std::vector<std::pair<Agent, std::vector<fs::path>>> roots;
  for (const auto& adapter : lumivore_core::adapters::adapters()) roots.emplace_back(adapter->agent(), adapter->roots());
  return find_agents(roots);
}

// The index is opened only when the file exists. With no index, or a failed open or query, each
// agent still gets a row with 0, and total keeps whatever value SessionCounts starts with.
SessionCounts count_sessions(const std::vector<Agent>& agents, const fs::path& index_path) {
  SessionCounts counts;
  std::error_code ec;
  std::optional<lumivore_core::index::Reader> db;
  if (fs::exists(index_path, ec)) {
    if (auto opened = lumivore_core::index::Reader::open(index_path)) db.emplace(std::move(*opened));
  }
  for (Agent agent : agents) {
    std::int64_t n = 0;
    if (db) {
      if (auto count = db->indexed_session_count(agent)) n = *count;
    }
    counts.per_agent.emplace_back(agent, n);
  }
  if (db) {
    if (auto total = db->session_count(std::nullopt)) counts.total = *total;
  }
  return counts;
}

// The logins hook asks each of the three quota providers whether a login exists. Copy writes to
// the clipboard only when the application has one.
GuideHooks GuideHooks::real() {
  GuideHooks hooks;
  hooks.logins = [] {
    std::vector<Agent> out;
    if (lumivore_core::quota::codex::has_login()) out.push_back(Agent::Codex);
    if (lumivore_core::quota::claude::has_login()) out.push_back(Agent::Claude);
    if (lumivore_core::quota::grok::has_login()) out.push_back(Agent::Grok);
    return out;
  };
  hooks.index_path = [] { return lumivore_core::index::default_path(); };
  hooks.copy = [](const QString& text) {
    if (auto* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
  };
  hooks.find = [] { return find_agents(); };
  return hooks;
}

// settings_ is a copy that every action edits and save_settings writes back. Without a find hook
// the real adapters are scanned, and daily_ starts from the saved auto_daily.
OnboardingView::OnboardingView(store::Store* store, GuideHooks hooks, QObject* parent)
    : views::ViewModel(parent), store_(store), hooks_(std::move(hooks)) {
  settings_ = store_->settings();
  FoundAgents agents = hooks_.find ? hooks_.find() : find_agents();
  found_ = std::move(agents.found);
  missing_ = std::move(agents.missing);
  daily_ = settings_.auto_daily;
  connect(store_, &store::Store::changed, this, &OnboardingView::on_store_changed);
  start_login_probe();
  refresh_counts();
}

void OnboardingView::set_ai(settings_view::AiEnginePort* engine, settings_view::AiFormPort* form) {
  engine_ = engine;
  form_ = form;
  if (form_) form_->load_choice(settings_.ai);
  notify();
}

void OnboardingView::form_changed(std::uint8_t kind) {
  if (kind == 0) daily_ = false;
  notify();
}

// A store change can alter the session counts and, while step 1 is showing, the menubar preview
// snapshot.
void OnboardingView::on_store_changed() {
  refresh_counts();
  if (step_ == 1) request_snapshot();
  notify();
}

// Without a logins hook, logins_ becomes an empty list at once, so platforms() shows no rows
// instead of waiting. A failed probe also gives an empty list.
void OnboardingView::start_login_probe() {
  if (!hooks_.logins) {
    logins_.emplace();
    return;
  }
  jobs::run_job(this, [probe = hooks_.logins] { return probe(); },
                [this](lumivore_core::Result<std::vector<Agent>> agents) {
                  logins_ = agents ? std::move(*agents) : std::vector<Agent>{};
                  notify();
                });
}

// At most one count runs at a time, and none starts when the counts already match the store's
// generation. The generation is captured before counting. If the store moved on meanwhile, the
// completion starts another round, which is why counts_running_ is cleared first.
void OnboardingView::refresh_counts() {
  const std::uint64_t generation = store_->seen_generation();
  if (counts_running_ || counts_generation_ == generation) return;
  counts_running_ = true;
  std::vector<Agent> agents;
  for (const FoundAgent& f : found_) agents.push_back(f.agent);
  const fs::path index = hooks_.index_path ? hooks_.index_path() : fs::path();
  jobs::run_job(
      this, [agents = std::move(agents), index] { return count_sessions(agents, index); },
      [this, generation](lumivore_core::Result<SessionCounts> counts) {
        counts_running_ = false;
        counts_generation_ = generation;
        if (counts) counts_ = std::move(*counts);
        notify();
        // The data moved while counting: count again.
        if (store_->seen_generation() != generation) refresh_counts();
      });
}

// A failed or empty reply keeps the old snapshot and leaves quota_generation_ as it was, so the
// next request tries again.
void OnboardingView::request_snapshot() {
  if (quota_loading_) return;
  if (snapshot_ && quota_generation_ == store_->seen_generation()) return;
  quota_loading_ = true;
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

// A failure shows an error line and sets last_save_failed_, which finish checks. Setting
// quota_generation_ to the maximum marks the snapshot stale, so the next request refetches it
// under the new settings even when the store's generation has not moved.
void OnboardingView::save_settings() {
  auto saved = store_->set_settings(settings_);
  last_save_failed_ = !saved;
  if (saved) {
    error_.reset();
  } else {
    std::cerr << "[onboarding] " << saved.error().to_string() << std::endl;
    error_ = settings_view::failure_line("保存失败：", saved.error());
  }
  quota_generation_ = std::numeric_limits<std::uint64_t>::max();
  if (engine_) engine_->reload_settings();
  if (step_ == 1) request_snapshot();
  notify();
}

void OnboardingView::set_agent_enabled(Agent agent, bool enabled) {
  settings_view::set_agent_off(settings_.agents_off, agent, enabled);
  save_settings();
}

// Turning Claude on only sets keychain_pending_ and waits for keychainGo to set the read flag and
// save. Turning it off clears the mark and saves at once. An agent with no quota entry changes
// nothing but still saves.
void OnboardingView::set_quota_source(Agent agent, bool on) {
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
      break;
    }
  }
  save_settings();
}

bool OnboardingView::test_passed() const {
  return form_ && form_->test().kind == settings_view::AiTestState::Kind::Passed;
}

// Engines count as empty only when engines_empty is known true, so an unknown answer counts as
// present. With "now" chosen, engines present and a form, a running test ignores the press, and
// any state other than passed starts a test and stays on the step. A passed test stores the
// choice, the test time, seconds and tokens, and the daily flag. Otherwise the guide goes straight
// to step 3 without saving.
void OnboardingView::confirm_ai_step() {
  const bool engines_empty = !engine_ || engine_->engines_empty() == true;
  if (ai_now_ && !engines_empty && form_) {
    const settings_view::AiTestState test = form_->test();
    if (test.kind == settings_view::AiTestState::Kind::Running) return;
    if (test.kind != settings_view::AiTestState::Kind::Passed) {
      form_->start_test();
      notify();
      return;
    }
    settings_.ai = form_->choice();
    const std::int64_t now_ms = ui::now_ms();
    settings_.ai_last_test = lumivore_core::settings::AiTest{now_ms, test.secs, test.tokens};
    settings_.auto_daily = daily_;
    save_settings();
  }
  step_ = 3;
  notify();
}

// finished is emitted only when the save that sets onboarded succeeded, so a failed save keeps the
// guide open with its error shown.
void OnboardingView::finish() {
  settings_.onboarded = true;
  save_settings();
  if (last_save_failed_) return;
  Q_EMIT finished();
}

QString OnboardingView::step_text() const {
  return step_ < 3 ? q("第 " + std::to_string(step_ + 1) + " 步，共 3 步") : QString();
}

QString OnboardingView::title() const { return q(step_texts(step_).title); }
QString OnboardingView::subtitle() const { return q(step_texts(step_).subtitle); }
int OnboardingView::illustration() const { return step_illustration(step_); }

QString OnboardingView::primary_label() const {
  return q(onboarding::primary_label(
      {step_, ai_now_, engine_ ? engine_->engines_empty() : std::optional<bool>(true), test_passed()}));
}

// The button is disabled only on step 2 with "now" chosen and engines not known to be empty. There
// it stays disabled until the form has a choice with both an agent and a model.
bool OnboardingView::primary_disabled() const {
  if (step_ != 2 || !ai_now_) return false;
  if (!engine_ || engine_->engines_empty() == true) return false;
  if (!form_) return true;
  const auto choice = form_->choice();
  return !choice || choice->agent.empty() || choice->model.empty();
}

bool OnboardingView::primary_busy() const {
  return step_ == 2 && form_ && form_->test().kind == settings_view::AiTestState::Kind::Running;
}

QString OnboardingView::error() const { return error_ ? q(*error_) : QString(); }

QVariantList OnboardingView::agents() const {
  QVariantList out;
  int index = 0;
  for (const FoundAgent& f : found_) {
    std::int64_t n = 0;
    if (counts_) {
      for (const auto& [agent, count] : counts_->per_agent) {
        if (agent == f.agent) n = count;
      }
    }
    // front() relies on each found agent having at least one dir, as find_agents provides.
    const std::string location = settings_view::places_text(settings_view::display_path(f.dirs.front()), f.dirs.size());
    out.push_back(QVariantMap{{"index", index++},
                              {"agent", q(std::string(f.agent.id()))},
                              {"ordinal", static_cast<int>(f.agent.ordinal())},
                              {"name", q(std::string(f.agent.display_name()))},
                              {"included", settings_.includes(f.agent)},
                              {"location", q(location)},
                              {"count", q(ui::format_thousands(n) + " 个会话")}});
  }
  return out;
}

QString OnboardingView::missing_text() const {
  if (missing_.empty()) return {};
  std::vector<std::string> names;
  for (Agent a : missing_) names.emplace_back(a.display_name());
  return q("没有找到：" + settings_view::join_names(names));
}

QVariantMap OnboardingView::preview() const {
  QVariantList pills;
  for (const auto& pill : settings_view::menubar_pills(snapshot_, settings_)) {
    pills.push_back(QVariantMap{{"ordinal", static_cast<int>(pill.agent.ordinal())},
                                {"text", q(pill.text)},
                                {"danger", pill.danger},
                                {"dimmed", pill.dimmed}});
  }
  const auto tokens = settings_view::menubar_tokens_text(snapshot_, settings_);
  return QVariantMap{{"showTokens", tokens.has_value()}, {"tokens", tokens ? q(*tokens) : QString()}, {"pills", pills}};
}

QVariantList OnboardingView::platforms() const {
  QVariantList out;
  if (!logins_) return out;
  struct Row {
    Agent agent;
    const char* name;
    const char* description;
  };
  static const Row rows[] = {
      {Agent::Codex, "Codex", "从 Codex 的日志读额度；另外每小时用 Codex 的登录信息问一次 ChatGPT 的用量接口，以便及时发现重置"},
      {Agent::Claude, "Claude", "用 Claude Code 保存在本机的登录信息，问 Anthropic 的用量接口"},
      {Agent::Grok, "Grok", "用 Grok CLI 保存的登录信息，问 xAI 的账单接口"},
  };
  for (const Row& row : rows) {
    if (std::ranges::find(*logins_, row.agent) == logins_->end()) continue;
    const bool claude = row.agent == Agent::Claude;
    // Claude shows as on while its keychain confirmation is pending, before the settings record
    // it.
    const bool on = settings_.reads_quota(row.agent) || (claude && keychain_pending_);
    out.push_back(QVariantMap{{"agent", q(std::string(row.agent.id()))},
                              {"ordinal", static_cast<int>(row.agent.ordinal())},
                              {"name", QString::fromUtf8(row.name)},
                              {"description", QString::fromUtf8(row.description)},
                              {"on", on},
                              {"claude", claude}});
  }
  return out;
}

// Returns 0 while the engine list is unknown (nullopt), 1 when engines exist, and 2 when there are
// none or no engine port is set.
int OnboardingView::engines() const {
  if (!engine_) return 2;
  const auto empty = engine_->engines_empty();
  if (!empty) return 0;
  return *empty ? 2 : 1;
}

bool OnboardingView::form_shown() const { return ai_now_ && engines() != 2 && form_ != nullptr; }

// The daily option can be changed only after a passed test, and it reads off until then whatever
// daily_ holds.
bool OnboardingView::daily_on() const { return test_passed() && daily_; }
bool OnboardingView::daily_enabled() const { return test_passed(); }

QString OnboardingView::copy_label() const { return ai::copy_label(copied_); }

QString OnboardingView::install_command() const { return QString::fromUtf8(ai::kPiInstallCommand); }

QStringList OnboardingView::closing_lines() const {
  std::size_t included = 0;
  for (const FoundAgent& f : found_) {
    if (settings_.includes(f.agent)) ++included;
  }
  const std::int64_t total = counts_ ? counts_->total : 0;
  return {q(sessions_line(included, total, store_->scan_status().first_scan_done)), q(menubar_line(settings_)),
          q(ai_line(settings_))};
}

bool OnboardingView::strip_shown() const {
  const auto& scan = store_->scan_status();
  return scan.scanning && scan.total > 0 && step_ != 3;
}

double OnboardingView::strip_fraction() const {
  const auto& scan = store_->scan_status();
  if (scan.total == 0) return 0;
  // done is capped at total, so the fraction never exceeds 1.
  return static_cast<double>(std::min(scan.done, scan.total)) / static_cast<double>(scan.total);
}

QString OnboardingView::strip_text() const {
  const auto& scan = store_->scan_status();
  return q(onboarding::strip_text(scan.done, scan.total, counts_ ? counts_->total : 0));
}

void OnboardingView::setAgentEnabled(int index, bool enabled) {
  // index is a row position from agents(), which follows found_ order, so it is checked against
  // found_ before use.
  if (index < 0 || static_cast<std::size_t>(index) >= found_.size()) return;
  set_agent_enabled(found_[static_cast<std::size_t>(index)].agent, enabled);
}

void OnboardingView::setQuotaSource(const QString& agent_id, bool on) {
  if (const auto agent = Agent::parse(agent_id.toStdString())) set_quota_source(*agent, on);
}

// Completes the Claude confirmation begun in set_quota_source: it clears the pending mark and sets
// the read flag on Claude's quota entry.
void OnboardingView::keychainGo() {
  keychain_pending_ = false;
  for (auto& entry : settings_.quota) {
    if (entry.agent == "claude") {
      entry.read = true;
      break;
    }
  }
  save_settings();
}

void OnboardingView::setRenew(bool on) {
  settings_.claude_auto_renew = on;
  save_settings();
}

void OnboardingView::chooseLater() {
  ai_now_ = false;
  notify();
}

void OnboardingView::chooseNow() {
  ai_now_ = true;
  if (engine_) engine_->ensure_loaded(false);
  notify();
}

void OnboardingView::setDaily(bool on) {
  daily_ = on;
  notify();
}

void OnboardingView::copyCommand() {
  if (hooks_.copy) hooks_.copy(install_command());
  copied_ = true;
  notify();
}

void OnboardingView::recheck() {
  if (engine_) engine_->ensure_loaded(true);
}

void OnboardingView::skip() { finish(); }

void OnboardingView::back() {
  // Step 2 goes back to 1, and every other step, 3 included, goes to 0.
  step_ = step_ == 2 ? 1 : 0;
  if (step_ == 1) request_snapshot();
  notify();
}

// Entering step 1 fetches the preview. Step 2 moves on only through confirm_ai_step, and next on
// step 3 finishes.
void OnboardingView::next() {
  switch (step_) {
    case 0:
      step_ = 1;
      request_snapshot();
      notify();
      return;
    case 1:
      step_ = 2;
      notify();
      return;
    case 2:
      confirm_ai_step();
      return;
    default:
      finish();
  }
}

}  // namespace lumivore::onboarding
