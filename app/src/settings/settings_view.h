// The settings page's view model: a working copy of the settings that
// every edit changes and saves whole, the data-source records with their
// counts, the archive's size, a quota snapshot and the AI section's rows.
// Counts, sizes, recent inputs and the snapshot come from jobs off the UI
// thread; a job that ends after the page is gone is dropped.
#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ai/ai_step.h"
#include "archive/archive.h"
#include "base/error.h"
#include "model/settings.h"
#include "settings/data_sources.h"
#include "store/store.h"
#include "store/tray_status.h"
#include "views/view_model.h"

namespace lumivore::settings_view {

// What the page does outside itself; each has a real default.
struct SettingsHooks {
  std::function<bool()> launch_at_login_enabled;
  std::function<lumivore_core::Result<void>(bool)> set_launch_at_login;
  // The program launch at login starts: this one.
  std::function<std::string()> program;
  // Shows a folder in the file manager.
  std::function<void(const std::filesystem::path&)> reveal;
  std::function<std::filesystem::path()> data_dir;
  std::function<std::filesystem::path()> index_path;
  std::function<std::vector<std::int64_t>()> recent_inputs;
  std::function<std::optional<lumivore_core::archive::ArchiveSize>()> archive_size;

  static SettingsHooks real();
};

class SettingsView : public views::ViewModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the workbench")
  Q_PROPERTY(QString error READ error NOTIFY changed)
  Q_PROPERTY(QString aboutTitle READ about_title CONSTANT)
  Q_PROPERTY(bool launchAtLogin READ launch_at_login NOTIFY changed)
  Q_PROPERTY(QString launchAtLoginDescription READ launch_at_login_description CONSTANT)
  Q_PROPERTY(QVariantList sources READ sources NOTIFY changed)
  Q_PROPERTY(QString missingText READ missing_text NOTIFY changed)
  Q_PROPERTY(bool missingExpanded READ missing_expanded NOTIFY changed)
  Q_PROPERTY(QVariantList missingSources READ missing_list NOTIFY changed)
  Q_PROPERTY(bool menubarTokens READ menubar_tokens NOTIFY changed)
  Q_PROPERTY(bool claudeRenew READ claude_renew NOTIFY changed)
  Q_PROPERTY(bool keychainPending READ keychain_pending NOTIFY changed)
  Q_PROPERTY(QVariantList quotaRows READ quota_rows NOTIFY changed)
  Q_PROPERTY(QVariantMap preview READ preview NOTIFY changed)
  Q_PROPERTY(bool aiSet READ ai_set NOTIFY changed)
  Q_PROPERTY(bool aiShown READ ai_shown NOTIFY changed)
  Q_PROPERTY(bool autoDaily READ auto_daily NOTIFY changed)
  Q_PROPERTY(QString aiWarning READ ai_warning NOTIFY changed)
  Q_PROPERTY(QString testLine READ test_line NOTIFY changed)
  Q_PROPERTY(QString testLabel READ test_label NOTIFY changed)
  // The primary form's test line shows under "测试" in place of the last test.
  Q_PROPERTY(bool formTestShown READ form_test_shown NOTIFY changed)
  Q_PROPERTY(bool testBusy READ test_busy NOTIFY changed)
  Q_PROPERTY(bool testDisabled READ test_disabled NOTIFY changed)
  Q_PROPERTY(QString modelNote READ model_note NOTIFY changed)
  Q_PROPERTY(QString archiveSize READ archive_size_text NOTIFY changed)
  Q_PROPERTY(QString archiveSync READ archive_sync_text NOTIFY changed)
  Q_PROPERTY(bool archiveRunning READ archive_running NOTIFY changed)
  Q_PROPERTY(QString archiveError READ archive_error NOTIFY changed)
  Q_PROPERTY(QString dataDir READ data_dir_text NOTIFY changed)
  // While the page is on screen: the archive follows the Store and the
  // quota snapshot is asked for.
  Q_PROPERTY(bool shown READ shown WRITE set_shown NOTIFY changed)

 public:
  SettingsView(store::Store* store, SettingsHooks hooks, QObject* parent = nullptr);

  // The AI section's forms and entity; without them the section shows its
  // not-set row and switch only.
  void set_ai(AiEnginePort* engine, AiFormPort* primary, AiFormPort* fallback);
  // The forms' change events: 0 the choice changed, 1 a test ended.
  void primary_form_changed(std::uint8_t kind);
  void fallback_form_changed(std::uint8_t kind);

  const lumivore_core::settings::Settings& working() const { return settings_; }
  const std::vector<DataSource>& data_sources() const { return sources_; }
  const std::optional<store::TrayStatus>& snapshot() const { return snapshot_; }

  void update_settings();
  void move_quota_row(std::size_t from, std::size_t to);
  void set_agent_included(Agent agent, bool included);
  void set_quota_read(Agent agent, bool on);
  void set_quota_menubar(Agent agent, bool on);
  void confirm_keychain();
  // At every store change and before reading: picks up settings saved
  // elsewhere, field by field.
  void sync_from_store();

  QString error() const;
  QString about_title() const;
  bool launch_at_login() const { return launch_at_login_; }
  // Says so when the program runs from a build tree: launch at login then
  // starts that build's copy, not an installed one.
  QString launch_at_login_description() const;
  QVariantList sources() const;
  QString missing_text() const;
  bool missing_expanded() const { return sources_expanded_; }
  QVariantList missing_list() const;
  bool menubar_tokens() const { return settings_.menubar_tokens; }
  bool claude_renew() const { return settings_.claude_auto_renew; }
  bool keychain_pending() const { return keychain_pending_; }
  QVariantList quota_rows() const;
  QVariantMap preview() const;
  bool ai_set() const { return settings_.ai.has_value(); }
  bool ai_shown() const { return settings_.ai.has_value() || ai_open_; }
  bool auto_daily() const { return settings_.auto_daily; }
  QString ai_warning() const;
  QString test_line() const;
  QString test_label() const;
  bool form_test_shown() const;
  bool test_busy() const;
  bool test_disabled() const;
  QString model_note() const;
  QString archive_size_text() const;
  QString archive_sync_text() const;
  bool archive_running() const;
  QString archive_error() const;
  QString data_dir_text() const;
  bool shown() const { return shown_; }
  void set_shown(bool shown);

  Q_INVOKABLE void setLaunchAtLogin(bool on);
  Q_INVOKABLE void reopenGuide() { Q_EMIT reopenOnboarding(); }
  Q_INVOKABLE void setSourceIncluded(int found_index, bool included);
  Q_INVOKABLE void toggleSource(int found_index);
  Q_INVOKABLE void toggleMissing();
  Q_INVOKABLE void setMenubarTokens(bool on);
  Q_INVOKABLE void setQuotaRead(int row, bool on);
  Q_INVOKABLE void setQuotaMenubar(int row, bool on);
  Q_INVOKABLE void confirmKeychain() { confirm_keychain(); }
  Q_INVOKABLE void setClaudeRenew(bool on);
  Q_INVOKABLE void moveQuotaRow(int from, int to);
  Q_INVOKABLE void openAi();
  Q_INVOKABLE void setAutoDaily(bool on);
  Q_INVOKABLE void startTest();
  Q_INVOKABLE void syncArchiveNow();
  Q_INVOKABLE void revealData();

 Q_SIGNALS:
  void reopenOnboarding();

 private:
  void start_counts();
  void start_archive_size();
  void start_recent_inputs();
  // What the AI section needs once it shows its rows: the engine list and
  // the recent inputs.
  void start_ai_section();
  void request_snapshot();
  void on_store_changed();
  std::optional<Agent> quota_agent(int row) const;

  store::Store* store_;
  SettingsHooks hooks_;
  lumivore_core::settings::Settings settings_;
  std::vector<DataSource> sources_;
  std::set<Agent::Value> expanded_;
  std::optional<lumivore_core::archive::ArchiveSize> archive_;
  std::optional<store::TrayStatus> snapshot_;
  std::optional<std::vector<std::int64_t>> recent_inputs_;
  std::optional<std::string> error_;
  AiEnginePort* engine_ = nullptr;
  AiFormPort* form_ = nullptr;
  AiFormPort* fallback_form_ = nullptr;
  std::uint64_t quota_generation_ = 0;
  std::uint64_t settings_seen_ = 0;
  bool launch_at_login_ = false;
  bool ai_open_ = false;
  bool counts_started_ = false;
  bool counted_scanned_ = false;  // the last count started after the first scan
  bool sources_expanded_ = false;
  bool quota_loading_ = false;
  bool keychain_pending_ = false;
  bool shown_ = false;
  bool archive_job_running_ = false;
  bool archive_job_again_ = false;
};

// "保存失败：" / "设置登录启动失败：" + the error with its causes.
std::string failure_line(std::string_view lead, const lumivore_core::Error& error);

}  // namespace lumivore::settings_view
