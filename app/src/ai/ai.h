// The application's one AI entity: the engine choice built from the
// settings, the running AI jobs with their last failures, the options the
// AI forms offer, and the automatic daily and weekly reports. Every run and
// every database read is a job; the entity itself lives on the UI thread
// and shows nothing: views watch it (AiWatch) and re-read on `changed`.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ai/ai_jobs.h"
#include "ai/ai_purpose.h"
#include "analysis/days.h"
#include "base/error.h"
#include "engine/models.h"
#include "engine/runner.h"
#include "model/settings.h"
#include "views/view_model.h"

namespace lumivore::store {
class Store;
}

namespace lumivore::ai {

// What the entity reaches outside itself, replaceable in tests.
struct AiSeams {
  std::function<RunnerOutcome()> load_runner = ai::load_runner;  // on a pool thread
  std::function<lumivore_core::Result<lumivore_core::engine::RunnerReply>(
      const lumivore_core::engine::AiRunner&, std::string_view system, std::string_view prompt)>
      run;                                                       // on the runs' pool; the runner's own by default
  std::function<std::vector<lumivore_core::engine::AgentOption>()> load_options;  // on a pool thread
  std::function<lumivore_core::settings::Settings()> settings;  // the Store's copy; settings.json without a Store
  std::function<bool()> scan_done;                              // a scan finished since start-up
  std::function<std::int64_t()> now_ms;                         // wall clock, epoch ms
  std::function<std::chrono::steady_clock::time_point()> monotonic;
  std::filesystem::path index_path;     // the index's default path when empty
  std::filesystem::path analyses_path;  // analyses.db's default path when empty
};

class Ai : public views::ViewModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made at launch")
  Q_PROPERTY(bool optionsLoaded READ options_loaded NOTIFY changed)

 public:
  static constexpr std::chrono::seconds kRetry{3600};
  static constexpr std::chrono::seconds kTick{60};

  // Opens analyses.db once to make sure it can be, then starts the load of
  // the engine choice and the minute tick. `store` may be null (tests).
  static lumivore_core::Result<std::unique_ptr<Ai>> create(store::Store* store, AiSeams seams = {},
                                                           QObject* parent = nullptr);
  ~Ai() override;

  // An `ai` choice in the settings, or AI_MODEL set under either prefix,
  // even empty.
  bool ai_configured() const;
  // Not configured: emits the purpose and answers true.
  bool needs_setup(const AiPurpose& purpose);

  void run_ai_job(const std::string& id, std::string_view system, std::string prompt, std::int64_t basis);
  // The callback gets a copy of the loaded choice, or the error text, on a
  // later turn.
  void with_runner(std::function<void(const RunnerOutcome&)> callback);
  void daily_report(lumivore_core::analysis::Date date);
  void weekly_report(lumivore_core::analysis::Date monday);
  void review_session(const std::string& key);
  Q_INVOKABLE void reviewSession(const QString& key) { review_session(key.toStdString()); }

  void ensure_loaded(bool force);
  void reload_settings();
  std::string model_label() const;
  // The dates of the stored daily reports, read by a job; `receiver` gone:
  // nothing.
  void report_days(QObject* receiver, std::function<void(std::vector<std::string>)> reply);
  // The stored row of `id`, read by a job.
  void stored_row(QObject* receiver, const std::string& id,
                  std::function<void(std::optional<lumivore_core::analysis::Analysis>)> reply);

  // `then` runs when no daily report was started (the weekly check).
  void auto_daily_report(std::function<void()> then = {});
  void minute_tick();
  // At quit, before any pool is waited for: every agent process stops.
  void stop_all();

  bool options_loaded() const { return options_.has_value(); }
  const std::optional<std::vector<lumivore_core::engine::AgentOption>>& options() const { return options_; }
  const RunnerState& runner() const { return runner_; }
  bool running(const std::string& id) const { return running_.contains(id); }
  bool any_running() const { return !running_.empty(); }
  std::optional<std::string> failure(const std::string& id) const;
  bool loading() const { return loading_; }
  bool checking() const { return checking_; }
  std::uint64_t generation() const { return generation_; }
  bool auto_daily() const { return auto_daily_; }

 Q_SIGNALS:
  void needsSetup(const lumivore::ai::AiPurpose& purpose);

 private:
  Ai(store::Store* store, AiSeams seams, QObject* parent);
  void start_runner_load(std::uint64_t generation, bool then_auto_check);
  void set_runner(RunnerState state);
  void finish_job(const std::string& id, std::optional<std::string> failure);
  void fail_job(const std::string& id, std::string text);
  // Builds a prompt off the UI thread with the id marked running, then runs it.
  void prepare_and_run(const std::string& id,
                       std::function<lumivore_core::Result<lumivore_core::review::ReviewPrompt>()> build);
  bool choice_loaded() const { return std::holds_alternative<lumivore_core::engine::AiRunner>(runner_); }
  bool auto_ready() const;
  lumivore_core::analysis::Date today() const;
  bool tried_recently(const std::optional<std::pair<lumivore_core::analysis::Date,
                                                    std::chrono::steady_clock::time_point>>& attempt,
                      lumivore_core::analysis::Date target) const;
  void weekly_check();

  store::Store* store_;
  AiSeams seams_;
  std::vector<std::function<void(const RunnerState&)>> pending_;
  std::optional<std::vector<lumivore_core::engine::AgentOption>> options_;
  RunnerState runner_;
  std::optional<std::pair<lumivore_core::analysis::Date, std::chrono::steady_clock::time_point>> daily_try_;
  std::optional<std::pair<lumivore_core::analysis::Date, std::chrono::steady_clock::time_point>> weekly_try_;
  std::unordered_set<std::string> running_;
  std::unordered_map<std::string, std::string> failures_;
  std::uint64_t generation_ = 0;
  bool loading_ = false;
  bool auto_daily_ = true;
  bool checking_ = false;  // one automatic check job at a time
  QTimer tick_;
};

// One id's state as a view shows it: running, the last failure, the stored
// row. Follows the entity's changes; the row is re-read by a job.
class AiWatch : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by views")
  Q_PROPERTY(bool running READ running NOTIFY changed)
  Q_PROPERTY(QString failure READ failure NOTIFY changed)
  Q_PROPERTY(bool hasRow READ has_row NOTIFY changed)
  Q_PROPERTY(QString content READ content NOTIFY changed)
  Q_PROPERTY(QString model READ model NOTIFY changed)

 public:
  AiWatch(Ai* ai, std::string id, QObject* parent = nullptr);

  bool running() const { return running_; }
  QString failure() const { return failure_; }
  bool has_row() const { return row_.has_value(); }
  QString content() const;
  QString model() const;
  const std::optional<lumivore_core::analysis::Analysis>& row() const { return row_; }

 Q_SIGNALS:
  void changed();

 private:
  void follow();

  QPointer<Ai> ai_;
  std::string id_;
  bool running_ = false;
  QString failure_;
  std::optional<lumivore_core::analysis::Analysis> row_;
};

}  // namespace lumivore::ai
