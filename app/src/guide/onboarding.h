// The first-run guide's view model: three steps and a closing page over a
// working copy of the settings that every kept choice saves whole. Which
// agents were found is decided once; the session counts (once per store
// generation), the login probe and the quota snapshot are jobs whose late
// results are dropped with the guide. `finished` tells the window to show
// the workbench.
#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ai/ai_step.h"
#include "model/agent.h"
#include "model/settings.h"
#include "store/store.h"
#include "store/tray_status.h"
#include "views/view_model.h"

namespace lumivore::onboarding {

using lumivore_core::model::Agent;

struct FoundAgent {
  std::vector<std::filesystem::path> dirs;
  Agent agent;
};

// The existing roots of each adapter, merged per agent in adapter order,
// and the agents none of whose roots exist.
struct FoundAgents {
  std::vector<FoundAgent> found;
  std::vector<Agent> missing;
};
FoundAgents find_agents(const std::vector<std::pair<Agent, std::vector<std::filesystem::path>>>& roots);
FoundAgents find_agents();

struct SessionCounts {
  std::vector<std::pair<Agent, std::int64_t>> per_agent;  // in the order of `found`
  std::int64_t total = 0;
};
// Failed counts count 0; no index counts 0.
SessionCounts count_sessions(const std::vector<Agent>& agents, const std::filesystem::path& index_path);

struct GuideHooks {
  std::function<std::vector<Agent>()> logins;  // agents with a quota login, Codex, Claude, Grok order
  std::function<std::filesystem::path()> index_path;
  std::function<void(const QString&)> copy;  // to the clipboard
  std::function<FoundAgents()> find;

  static GuideHooks real();
};

class OnboardingView : public views::ViewModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the workbench")
  Q_PROPERTY(int step READ step NOTIFY changed)
  Q_PROPERTY(QString stepText READ step_text NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
  Q_PROPERTY(int illustration READ illustration NOTIFY changed)
  Q_PROPERTY(QString primaryLabel READ primary_label NOTIFY changed)
  Q_PROPERTY(bool primaryDisabled READ primary_disabled NOTIFY changed)
  Q_PROPERTY(bool primaryBusy READ primary_busy NOTIFY changed)
  Q_PROPERTY(QString error READ error NOTIFY changed)
  Q_PROPERTY(QVariantList agents READ agents NOTIFY changed)
  Q_PROPERTY(QString missingText READ missing_text NOTIFY changed)
  Q_PROPERTY(QVariantMap preview READ preview NOTIFY changed)
  Q_PROPERTY(bool loginsKnown READ logins_known NOTIFY changed)
  Q_PROPERTY(QVariantList platforms READ platforms NOTIFY changed)
  Q_PROPERTY(bool keychainPending READ keychain_pending NOTIFY changed)
  Q_PROPERTY(bool claudeRenew READ claude_renew NOTIFY changed)
  Q_PROPERTY(bool aiNow READ ai_now NOTIFY changed)
  // 0 the engine list is loading or unknown, 1 loaded with agents, 2 loaded empty.
  Q_PROPERTY(int engines READ engines NOTIFY changed)
  Q_PROPERTY(bool formShown READ form_shown NOTIFY changed)
  Q_PROPERTY(bool daily READ daily_on NOTIFY changed)
  Q_PROPERTY(bool dailyEnabled READ daily_enabled NOTIFY changed)
  Q_PROPERTY(QString copyLabel READ copy_label NOTIFY changed)
  Q_PROPERTY(QString installCommand READ install_command CONSTANT)
  Q_PROPERTY(QStringList closingLines READ closing_lines NOTIFY changed)
  Q_PROPERTY(bool stripShown READ strip_shown NOTIFY changed)
  Q_PROPERTY(double stripFraction READ strip_fraction NOTIFY changed)
  Q_PROPERTY(QString stripText READ strip_text NOTIFY changed)

 public:
  OnboardingView(store::Store* store, GuideHooks hooks, QObject* parent = nullptr);

  // The AI step's form and the AI entity; without them the step offers
  // only "先不用".
  void set_ai(settings_view::AiEnginePort* engine, settings_view::AiFormPort* form);
  // The form's change events: 0 the choice changed, 1 a test ended.
  void form_changed(std::uint8_t kind);

  const lumivore_core::settings::Settings& working() const { return settings_; }
  const std::vector<FoundAgent>& found() const { return found_; }
  const std::vector<Agent>& missing() const { return missing_; }
  const std::optional<SessionCounts>& counts() const { return counts_; }
  bool copied() const { return copied_; }

  void save_settings();
  void set_agent_enabled(Agent agent, bool enabled);
  void set_quota_source(Agent agent, bool on);
  void confirm_ai_step();

  int step() const { return step_; }
  QString step_text() const;
  QString title() const;
  QString subtitle() const;
  int illustration() const;
  QString primary_label() const;
  bool primary_disabled() const;
  bool primary_busy() const;
  QString error() const;
  QVariantList agents() const;
  QString missing_text() const;
  QVariantMap preview() const;
  bool logins_known() const { return logins_.has_value(); }
  QVariantList platforms() const;
  bool keychain_pending() const { return keychain_pending_; }
  bool claude_renew() const { return settings_.claude_auto_renew; }
  bool ai_now() const { return ai_now_; }
  int engines() const;
  bool form_shown() const;
  bool daily_on() const;
  bool daily_enabled() const;
  QString copy_label() const;
  QString install_command() const;
  QStringList closing_lines() const;
  bool strip_shown() const;
  double strip_fraction() const;
  QString strip_text() const;

  Q_INVOKABLE void setAgentEnabled(int index, bool enabled);
  Q_INVOKABLE void setQuotaSource(const QString& agent_id, bool on);
  Q_INVOKABLE void keychainGo();
  Q_INVOKABLE void setRenew(bool on);
  Q_INVOKABLE void chooseLater();
  Q_INVOKABLE void chooseNow();
  Q_INVOKABLE void setDaily(bool on);
  Q_INVOKABLE void copyCommand();
  Q_INVOKABLE void recheck();
  Q_INVOKABLE void skip();
  Q_INVOKABLE void back();
  Q_INVOKABLE void next();

 Q_SIGNALS:
  // The guide has ended; the window shows the workbench.
  void finished();

 private:
  void on_store_changed();
  void start_login_probe();
  void refresh_counts();
  void request_snapshot();
  // Saves with `onboarded` set and ends unless the save failed.
  void finish();
  bool test_passed() const;

  store::Store* store_;
  GuideHooks hooks_;
  lumivore_core::settings::Settings settings_;
  std::vector<FoundAgent> found_;
  std::vector<Agent> missing_;
  std::optional<std::vector<Agent>> logins_;
  std::optional<SessionCounts> counts_;
  std::optional<std::uint64_t> counts_generation_;
  bool counts_running_ = false;
  std::optional<store::TrayStatus> snapshot_;
  std::uint64_t quota_generation_ = 0;
  bool quota_loading_ = false;
  std::optional<std::string> error_;
  settings_view::AiEnginePort* engine_ = nullptr;
  settings_view::AiFormPort* form_ = nullptr;
  bool keychain_pending_ = false;
  bool ai_now_ = false;
  bool daily_ = false;
  bool copied_ = false;
  bool last_save_failed_ = false;
  int step_ = 0;
};

}  // namespace lumivore::onboarding
