/*
 * Keeps, on the UI thread, the AI engine choice, the running report jobs with their last failures,
 * and the automatic daily and weekly reports. The engine choice loads in a job at construction.
 * Until it arrives, runner_ holds monostate, and jobs or callbacks that need it wait in pending_,
 * which set_runner drains by posting each one. A report request marks its id running, builds the
 * prompt in a job, then runs the engine on a pool of its own and stores the answer there,
 * reporting back through finish_job. A one-minute timer first tries yesterday's daily report and,
 * only when none was started, the previous week's report; AiWatch follows one id through the
 * changed signal.
 */
#include "ai/ai.h"

#include <QThreadPool>

#include "analysis/store.h"
#include "base/env.h"
#include "engine/call.h"
#include "format/clock.h"
#include "index/path.h"
#include "jobs/post.h"
#include "jobs/run_job.h"
#include "store/store.h"

namespace lumivore::ai {

namespace analysis = lumivore_core::analysis;
namespace engine = lumivore_core::engine;
using lumivore_core::Result;
using SteadyClock = std::chrono::steady_clock;

namespace {

// AI runs hold their thread for up to ten minutes: a pool of their own, so
// the short jobs never wait behind them. No run touches its entity, so the
// pool may outlive every one.
QThreadPool& runs_pool() {
  // These are function-local statics: the pool is built on first call and the lambda runs once, so
  // the cap of 8 threads is set a single time however many runs ask for the pool.
  static QThreadPool pool;
  static const bool sized = [] {
    pool.setMaxThreadCount(8);
    return true;
  }();
  static_cast<void>(sized);
  return pool;
}

// Folds a load result into the three-way state: a failed job and a loaded error text both become
// the string alternative, so waiters see one kind of failure.
RunnerState to_state(Result<RunnerOutcome> loaded) {
  if (!loaded) return error_text(loaded.error());
  if (auto* text = std::get_if<std::string>(&*loaded)) return std::move(*text);
  return std::get<engine::AiRunner>(std::move(*loaded));
}

// This is the reverse mapping for callbacks; any other alternative, that is monostate, maps to an
// empty text.
RunnerOutcome to_outcome(const RunnerState& state) {
  if (const auto* runner = std::get_if<engine::AiRunner>(&state)) return *runner;
  if (const auto* text = std::get_if<std::string>(&state)) return *text;
  return std::string();
}

}  // namespace

Result<std::unique_ptr<Ai>> Ai::create(store::Store* store, AiSeams seams, QObject* parent) {
  // The empty path is replaced before the open, so the check below and the constructed Ai use the
  // same file.
  if (seams.analyses_path.empty()) seams.analyses_path = analysis::AnalysisStore::default_path();
  // The opened store is dropped at once; the open only proves that the file opens, and a failure
  // returns from create before any Ai exists.
  LV_TRY(analysis::AnalysisStore opened, analysis::AnalysisStore::open(seams.analyses_path));
  static_cast<void>(opened);
  return std::unique_ptr<Ai>(new Ai(store, std::move(seams), parent));
}

Ai::Ai(store::Store* store, AiSeams seams, QObject* parent)
    : views::ViewModel(parent), store_(store), seams_(std::move(seams)) {
  // Each seam left empty gets its default here; the defaults capture paths and the store pointer
  // by value, and jobs copy the seam they need.
  if (seams_.index_path.empty()) seams_.index_path = lumivore_core::index::default_path();
  if (!seams_.run) {
    seams_.run = [](const engine::AiRunner& runner, std::string_view system, std::string_view prompt) {
      return runner.run(system, prompt);
    };
  }
  if (!seams_.load_options) {
    seams_.load_options = [path = seams_.index_path] { return ai::load_options(path, ui::now_ms()); };
  }
  if (!seams_.settings) {
    // Without a store, the settings are loaded fresh on every call.
    seams_.settings = [store] { return store ? store->settings() : lumivore_core::settings::Settings::load(); };
  }
  // With no store the scan counts as done, so the automatic reports are not held back.
  if (!seams_.scan_done) seams_.scan_done = [store] { return store == nullptr || store->scan_status().first_scan_done; };
  // The application's one clock: a pinned clock stamps the stored rows too.
  if (!seams_.now_ms) seams_.now_ms = [] { return ui::now_ms(); };
  if (!seams_.monotonic) seams_.monotonic = [] { return SteadyClock::now(); };
  // This reads the settings file directly, not through the settings seam; reload_settings reads it
  // the same way.
  auto_daily_ = lumivore_core::settings::Settings::load().auto_daily;
  tick_.setInterval(kTick);
  connect(&tick_, &QTimer::timeout, this, [this] { minute_tick(); });
  tick_.start();
  // Generation 0 equals generation_'s starting value, so this first load lands unless
  // reload_settings has bumped it first; true runs the automatic daily check once the choice
  // arrives.
  start_runner_load(0, true);
}

Ai::~Ai() = default;

void Ai::start_runner_load(std::uint64_t generation, bool then_auto_check) {
  jobs::run_job(
      this, [load = seams_.load_runner] { return load(); },
      [this, generation, then_auto_check](Result<RunnerOutcome> loaded) {
        // A stale load, one started before a reload_settings, is dropped, but a requested auto
        // check still runs.
        if (generation_ == generation) set_runner(to_state(std::move(loaded)));
        if (then_auto_check) auto_daily_report();
      });
}

void Ai::set_runner(RunnerState state) {
  runner_ = std::move(state);
  // The waiters are swapped out first, so the list is empty again before any of them runs. Each is
  // posted rather than called, so it runs on a later turn with its own copy of the new state.
  auto queued = std::exchange(pending_, {});
  for (auto& entry : queued) {
    jobs::post(this, [entry = std::move(entry), state = runner_]() mutable { entry(state); });
  }
  notify();
}

bool Ai::ai_configured() const {
  if (seams_.settings().ai) return true;
  // Presence, not value, counts: a variable set to an empty string still makes AI count as
  // configured.
  return lumivore_core::getenv_present("LUMIVORE_AI_MODEL") || lumivore_core::getenv_present("QW_AI_MODEL");
}

bool Ai::needs_setup(const AiPurpose& purpose) {
  if (ai_configured()) return false;
  Q_EMIT needsSetup(purpose);
  return true;
}

std::optional<std::string> Ai::failure(const std::string& id) const {
  const auto found = failures_.find(id);
  if (found == failures_.end()) return std::nullopt;
  return found->second;
}

void Ai::fail_job(const std::string& id, std::string text) {
  failures_[id] = std::move(text);
  notify();
}

void Ai::run_ai_job(const std::string& id, std::string_view system, std::string prompt, std::int64_t basis) {
  // A second request for an id that is already running is ignored, so the same report never runs
  // twice at once.
  if (running_.contains(id)) return;
  // A load that ended in error text fails the job at once with that text, without ever marking it
  // running.
  if (const auto* error = std::get_if<std::string>(&runner_)) {
    fail_job(id, *error);
    return;
  }
  failures_.erase(id);
  running_.insert(id);
  notify();
  // While the choice is still loading, the id stays marked running and the job waits in pending_;
  // the waiter clears the mark before re-entering, so the duplicate check does not refuse it.
  if (std::holds_alternative<std::monostate>(runner_)) {
    pending_.push_back([this, id, system, prompt = std::move(prompt), basis](const RunnerState&) mutable {
      running_.erase(id);
      run_ai_job(id, system, std::move(prompt), basis);
    });
    return;
  }
  // The runner is copied into the job, so a reload that replaces runner_ mid-run does not affect a
  // run in flight.
  const auto& runner = std::get<engine::AiRunner>(runner_);
  jobs::run_job_on(
      runs_pool(), this,
      [run = seams_.run, now = seams_.now_ms, runner, system = std::string(system), prompt = std::move(prompt), id,
       analyses = seams_.analyses_path, basis]() -> std::optional<std::string> {
        // This runs on the runs pool. An engine error becomes the failure text; otherwise
        // store_answer's optional result goes back, and finish_job records it as the failure when
        // present.
        auto reply = run(runner, system, prompt);
        if (!reply) return error_text(reply.error());
        return store_answer(analyses, id, *reply, runner.primary.model, basis, now());
      },
      [this, id](Result<std::optional<std::string>> outcome) {
        // An error from the job itself is turned into failure text as well, so every ending
        // reaches finish_job.
        finish_job(id, outcome ? std::move(*outcome) : std::optional<std::string>(error_text(outcome.error())));
      });
}

void Ai::finish_job(const std::string& id, std::optional<std::string> failure) {
  running_.erase(id);
  // Success adds no entry; run_ai_job already erased the id's old failure before starting.
  if (failure) failures_[id] = std::move(*failure);
  notify();
}

void Ai::with_runner(std::function<void(const RunnerOutcome&)> callback) {
  if (std::holds_alternative<std::monostate>(runner_)) {
    // The callback waits in the queue and then sees the state that set_runner publishes.
    pending_.push_back([callback = std::move(callback)](const RunnerState& state) { callback(to_outcome(state)); });
    return;
  }
  // The outcome is copied now and the callback is posted, so the callback is always called on a
  // later turn, never from inside with_runner.
  jobs::post(this, [callback = std::move(callback), outcome = to_outcome(runner_)] { callback(outcome); });
}

void Ai::prepare_and_run(const std::string& id, std::function<Result<lumivore_core::review::ReviewPrompt>()> build) {
  // The id is marked running during the prompt build too, so a repeat request during the build is
  // refused. The mark is dropped before run_ai_job, which would otherwise refuse its own id.
  if (running_.contains(id)) return;
  failures_.erase(id);
  running_.insert(id);
  notify();
  jobs::run_job(this, std::move(build), [this, id](Result<lumivore_core::review::ReviewPrompt> built) {
    running_.erase(id);
    if (!built) {
      fail_job(id, error_text(built.error()));
      return;
    }
    run_ai_job(id, built->system, std::move(built->prompt), built->basis);
  });
}

void Ai::daily_report(analysis::Date date) {
  if (needs_setup(AiPurpose::day(date))) return;
  prepare_and_run(analysis::day_id(date), [index = seams_.index_path, date] { return day_input(index, date); });
}

void Ai::weekly_report(analysis::Date monday) {
  if (running_.contains(analysis::week_id(monday))) return;
  if (needs_setup(AiPurpose::week(monday))) return;
  prepare_and_run(analysis::week_id(monday),
                  [index = seams_.index_path, analyses = seams_.analyses_path, monday, now = seams_.now_ms] {
                    return week_input(index, analyses, monday, now());
                  });
}

void Ai::review_session(const std::string& key) {
  if (needs_setup(AiPurpose::session(key))) return;
  prepare_and_run(analysis::session_id(key), [index = seams_.index_path, key] { return session_input(index, key); });
}

void Ai::ensure_loaded(bool force) {
  // Only one load runs at a time; without force, a list that is already loaded is kept.
  if (loading_) return;
  if (!force && options_) return;
  loading_ = true;
  jobs::run_job(this, [load = seams_.load_options] { return load(); },
                [this](Result<std::vector<engine::AgentOption>> loaded) {
                  loading_ = false;
                  // A failed load still sets options_, to an empty list, so options_loaded turns
                  // true and a forced recheck can fill the picker later.
                  options_ = loaded ? std::move(*loaded) : std::vector<engine::AgentOption>{};
                  notify();
                });
}

void Ai::reload_settings() {
  auto_daily_ = lumivore_core::settings::Settings::load().auto_daily;
  // Dropping to monostate makes new jobs and callbacks queue until the fresh load lands; the
  // bumped generation makes any load still in flight discard its result.
  runner_ = std::monostate{};
  ++generation_;
  start_runner_load(generation_, false);
  notify();
}

std::string Ai::model_label() const {
  // The loaded choice's model comes first; while loading or after an error, the model named in the
  // settings is shown instead.
  if (const auto* runner = std::get_if<engine::AiRunner>(&runner_)) return runner->primary.model;
  if (const auto settings = seams_.settings(); settings.ai) return settings.ai->model;
  return {};
}

void Ai::report_days(QObject* receiver, std::function<void(std::vector<std::string>)> reply) {
  jobs::run_job(
      receiver,
      [path = seams_.analyses_path]() -> Result<std::vector<std::string>> {
        // Each read opens the store on a pool thread; an open or read error gives the reply an
        // empty list, the same as having no reports.
        LV_TRY(analysis::AnalysisStore store, analysis::AnalysisStore::open(path));
        return store.report_days();
      },
      [reply = std::move(reply)](Result<std::vector<std::string>> days) {
        reply(days ? std::move(*days) : std::vector<std::string>{});
      });
}

void Ai::stored_row(QObject* receiver, const std::string& id,
                    std::function<void(std::optional<analysis::Analysis>)> reply) {
  jobs::run_job(
      receiver,
      [path = seams_.analyses_path, id]() -> Result<std::optional<analysis::Analysis>> {
        LV_TRY(analysis::AnalysisStore store, analysis::AnalysisStore::open(path));
        return store.get(id);
      },
      [reply = std::move(reply)](Result<std::optional<analysis::Analysis>> row) {
        // Errors arrive as nullopt, exactly as a missing row does.
        reply(row ? std::move(*row) : std::nullopt);
      });
}

// Automatic reports need the setting on, a finished scan and a loaded choice; an error text or a
// load still in progress holds them back.
bool Ai::auto_ready() const { return auto_daily_ && seams_.scan_done() && choice_loaded(); }

analysis::Date Ai::today() const { return analysis::local_date(seams_.now_ms()); }

bool Ai::tried_recently(const std::optional<std::pair<analysis::Date, SteadyClock::time_point>>& attempt,
                        analysis::Date target) const {
  // True only for an attempt at the same date less than kRetry (one hour) ago on the steady clock:
  // a try for the 5th blocks the 5th for an hour, but not the 6th.
  return attempt && attempt->first == target && seams_.monotonic() - attempt->second < kRetry;
}

void Ai::auto_daily_report(std::function<void()> then) {
  if (checking_) return;
  // Yesterday is taken by the local date of the wall-clock seam: at any time on the 6th, the
  // target is the 5th.
  const analysis::Date yesterday = analysis::add_days(today(), -1);
  const std::string id = analysis::day_id(yesterday);
  // When not ready, already running, or tried within the hour, this goes straight to `then`, so
  // the weekly check still gets its turn.
  if (!auto_ready() || running_.contains(id) || tried_recently(daily_try_, yesterday)) {
    if (then) then();
    return;
  }
  // checking_ also blocks weekly_check, so the daily and weekly due-checks never overlap.
  checking_ = true;
  jobs::run_job(
      this,
      [index = seams_.index_path, analyses = seams_.analyses_path, yesterday] {
        return day_report_due(index, analyses, yesterday);
      },
      [this, yesterday, id, then = std::move(then)](Result<bool> due) {
        checking_ = false;
        // The state may have moved while the check ran.
        if (due && *due && auto_ready() && !running_.contains(id) && !tried_recently(daily_try_, yesterday)) {
          // The try is stamped before the report starts, so a report that keeps failing is retried
          // at most once an hour.
          daily_try_ = {yesterday, seams_.monotonic()};
          daily_report(yesterday);
          return;  // the weekly report waits for a tick with nothing running
        }
        if (then) then();
      });
}

void Ai::minute_tick() {
  // The weekly check runs only as the `then` of the daily one, that is, on ticks where no daily
  // report was started.
  auto_daily_report([this] { weekly_check(); });
}

void Ai::weekly_check() {
  // Any running job holds the weekly check back, not only a weekly one.
  if (checking_ || !auto_ready() || !running_.empty()) return;
  // This goes seven days back and then takes week_start of that date, so any day of a week targets
  // the week before it.
  const analysis::Date monday = analysis::week_start(analysis::add_days(today(), -7));
  if (tried_recently(weekly_try_, monday)) return;
  checking_ = true;
  jobs::run_job(
      this,
      [index = seams_.index_path, analyses = seams_.analyses_path, monday] {
        return week_report_due(index, analyses, monday);
      },
      [this, monday](Result<bool> due) {
        checking_ = false;
        if (!due || !*due) return;
        // These are rechecked after the job, since a report may have started or the choice
        // reloaded while the check ran.
        if (!auto_ready() || !running_.empty() || tried_recently(weekly_try_, monday)) return;
        weekly_try_ = {monday, seams_.monotonic()};
        weekly_report(monday);
      });
}

void Ai::stop_all() { engine::stop_all(); }

AiWatch::AiWatch(Ai* ai, std::string id, QObject* parent) : QObject(parent), ai_(ai), id_(std::move(id)) {
  // With a null Ai, nothing is connected and follow returns at once, so the watch stays empty.
  if (ai_) connect(ai_, &Ai::changed, this, &AiWatch::follow);
  follow();
}

void AiWatch::follow() {
  if (!ai_) return;
  // ai_ is a QPointer, so it reads null once the Ai is destroyed, and follow then does nothing.
  running_ = ai_->running(id_);
  failure_ = QString::fromStdString(ai_->failure(id_).value_or(std::string()));
  Q_EMIT changed();
  // While the id is running, the previous row stays shown; every change after that starts a fresh
  // read, including the one that finishes the job.
  if (running_) return;
  // Several reads may be in flight at once; each reply overwrites row_ and emits changed.
  ai_->stored_row(this, id_, [this](std::optional<analysis::Analysis> row) {
    row_ = std::move(row);
    Q_EMIT changed();
  });
}

QString AiWatch::content() const { return row_ ? QString::fromStdString(row_->content) : QString(); }
QString AiWatch::model() const { return row_ ? QString::fromStdString(row_->model) : QString(); }

}  // namespace lumivore::ai
