/*
 * Store runs on the UI thread: its timer polls the shared record through store::refresh and emits
 * changed when the rule says so, its accessors copy single fields out under their own locks, and
 * queries and quota status go as jobs to the ui-queries thread, with replies coming back on the UI
 * thread. Settings changes and memory trims also pass through here.
 */
#include "store/store.h"

#include "base/memory.h"
#include "format/clock.h"
#include "store/query_jobs.h"
#include "store/settings_change.h"

namespace lumivore::store {

using lumivore_core::Result;

Store::Store(lumivore_core::index::Reader db, std::shared_ptr<Shared> shared, Senders senders, StoreTiming timing,
             QObject* parent)
    : QObject(parent),
      db_(std::move(db)),
      shared_(std::move(shared)),
      senders_(std::move(senders)),
      timing_(timing),
      state_(RefreshState::created_at(std::chrono::steady_clock::now())),
      poll_(this) {
  // Each tick passes the monotonic clock, which the notify rule's two-second gap is measured
  // against.
  connect(&poll_, &QTimer::timeout, this, [this] { refresh(std::chrono::steady_clock::now()); });
  poll_.start(timing_.poll);
}

void Store::refresh(std::chrono::steady_clock::time_point now) {
  // The callback runs only when a scan has just gone from scanning to not scanning.
  const bool notify = store::refresh(*shared_, state_, now, [this] {
    // A scan just ended: its garbage is ours to return too.
    lumivore_core::memory::release_free_memory();
    db_.shrink();
  });
  if (notify) Q_EMIT changed();
}

lumivore_core::settings::Settings Store::settings() const { return shared_->settings.copy(); }

Result<void> Store::set_settings(lumivore_core::settings::Settings next) {
  return store::set_settings({*shared_, senders_.scan_wake, senders_.quota_wake, settings_version_}, std::move(next));
}

QuotaReads Store::quota_reads() const {
  using lumivore_core::model::Agent;
  return shared_->settings.read([](const lumivore_core::settings::Settings& s) {
    // Reads the three flags under one shared lock, so they come from the same settings.
    return QuotaReads{s.reads_quota(Agent::Codex), s.reads_quota(Agent::Claude), s.reads_quota(Agent::Grok)};
  });
}

std::optional<lumivore_core::model::Quota> Store::codex_quota() const { return shared_->codex.copy(); }

GrokQuota Store::grok_quota() const {
  const GrokRecord grok = shared_->grok.copy();
  return {grok.reading, grok.failed};
}

bool Store::codex_failed() const { return shared_->codex_failed.load(); }

ClaudeSince Store::claude_since(std::int64_t since_ms) const { return store::claude_since(shared_->claude, since_ms); }

ClaudeLatest Store::claude_latest() const { return store::claude_latest(shared_->claude); }

ArchiveStatus Store::archive_status() const { return shared_->archive.copy(); }

void Store::sync_archive_now() { store::sync_archive_now(*shared_); }

// Each part is copied under its own lock, so the parts can come from slightly different moments.
QuotaSnapshot Store::snapshot(std::int64_t now_ms) const {
  const QuotaReads reads = quota_reads();
  // Keeps the Claude readings at or after kSnapshotClaudeMs before now_ms; with readings 9, 8, 7
  // and 1 days old, the 8-day-old one is the first kept.
  ClaudeSince claude = claude_since(now_ms - kSnapshotClaudeMs);
  GrokQuota grok = grok_quota();
  return {.reads_codex = reads.codex,
          .reads_claude = reads.claude,
          .reads_grok = reads.grok,
          .claude = std::move(claude.readings),
          .claude_status = std::move(claude.status),
          .grok = std::move(grok.reading),
          .grok_failed = grok.failed,
          .codex = codex_quota()};
}

void Store::send_quota_status(QObject* receiver, std::int64_t window_ms,
                              std::function<void(std::optional<Result<TrayStatus>>)> reply) {
  // The snapshot and the time are taken here on the UI thread and captured into the job, which
  // carries them to the query thread.
  query<TrayStatus>(
      receiver,
      // The application's one clock, which the ticker's texts read too.
      [window_ms, now = ui::now_ms(), snapshot = snapshot(ui::now_ms())](lumivore_core::index::Reader& db) {
        return load_tray_status(db, window_ms, snapshot, now);
      },
      std::move(reply));
}

void Store::quota_snapshot(QObject* receiver, std::function<void(std::optional<Result<TrayStatus>>)> reply) {
  send_quota_status(receiver, kQuotaStatusWindowMs, std::move(reply));
}

void Store::tray_status(QObject* receiver, std::function<void(std::optional<Result<TrayStatus>>)> reply) {
  send_quota_status(receiver, kTrayStatusWindowMs, std::move(reply));
}

void Store::trim() {
  db_.shrink();
  // The query thread shrinks its own connection through trim_job; the empty reply ignores both the
  // result and a cancellation.
  query<void>(this, trim_job, [](std::optional<Result<void>>) {});
  lumivore_core::memory::release_free_memory();
}

void Store::main_window_closed() {
  trim();
  // The second trim is bound to this object as its context, so it is dropped if the Store is
  // destroyed first.
  QTimer::singleShot(timing_.delayed_trim, this, [this] { trim(); });
}

}  // namespace lumivore::store
