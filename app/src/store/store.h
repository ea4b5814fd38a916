// The UI thread's one entity over the worker threads: it holds the shared
// record, the senders that reach the threads and a read-only index
// connection that is only ever shrunk. Once a second it looks at the
// record and, by the notification rule, emits `changed()`; views read it
// through the accessors and ask the "ui-queries" thread through `query`.
#pragma once

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "base/error.h"
#include "index/reader.h"
#include "model/model.h"
#include "model/settings.h"
#include "store/channel.h"
#include "store/claude_since.h"
#include "store/query_thread.h"
#include "store/shared.h"
#include "store/store_refresh.h"
#include "store/tray_status.h"

namespace lumivore::store {

using QueryJob = shell::QueryJob<lumivore_core::index::Reader>;

struct StoreTiming {
  std::chrono::milliseconds poll{1000};
  std::chrono::milliseconds delayed_trim{3000};  // after the main window closed
};

struct QuotaReads {
  bool codex = false;
  bool claude = false;
  bool grok = false;
};

struct GrokQuota {
  std::optional<lumivore_core::model::Quota> reading;
  bool failed = false;
};

class Store : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made at launch")

 public:
  struct Senders {
    shell::Sender<shell::Wake> scan_wake;
    shell::Sender<shell::Wake> quota_wake;
    shell::Sender<QueryJob> queries;
  };

  // `db` is the UI's read-only connection. The poll starts at once.
  Store(lumivore_core::index::Reader db, std::shared_ptr<Shared> shared, Senders senders, StoreTiming timing = {},
        QObject* parent = nullptr);

  // One look at the record (the poll's body); `now` is monotonic.
  void refresh(std::chrono::steady_clock::time_point now);

  lumivore_core::settings::Settings settings() const;
  // Saves first: a failed save changes nothing and is returned.
  lumivore_core::Result<void> set_settings(lumivore_core::settings::Settings next);
  std::uint64_t settings_version() const { return settings_version_; }
  std::uint64_t seen_generation() const { return state_.seen_generation; }
  const ScanStatus& scan_status() const { return state_.scan; }

  QuotaReads quota_reads() const;
  std::optional<lumivore_core::model::Quota> codex_quota() const;
  GrokQuota grok_quota() const;
  bool codex_failed() const;
  ClaudeSince claude_since(std::int64_t since_ms) const;
  ClaudeLatest claude_latest() const;
  ArchiveStatus archive_status() const;
  void sync_archive_now();

  // The quota jobs' input, with the Claude readings of the last 8 days.
  QuotaSnapshot snapshot(std::int64_t now_ms) const;

  // Sends `job` to "ui-queries"; `reply` gets its value on the UI thread,
  // or no value when the job was cancelled, and never runs once `receiver`
  // is gone. Never blocks.
  template <class T>
  void query(QObject* receiver, std::function<lumivore_core::Result<T>(lumivore_core::index::Reader&)> job,
             std::function<void(std::optional<lumivore_core::Result<T>>)> reply) {
    shell::query<lumivore_core::index::Reader, T>(senders_.queries, receiver, std::move(job), std::move(reply));
  }

  // The dashboard's and settings' quota status (60 s window).
  void quota_snapshot(QObject* receiver, std::function<void(std::optional<lumivore_core::Result<TrayStatus>>)> reply);
  // The status item's (180 s window).
  void tray_status(QObject* receiver, std::function<void(std::optional<lumivore_core::Result<TrayStatus>>)> reply);

  // Memory back: this connection, the query thread's, the allocator's.
  void trim();
  // The main window closed: trim now and once more a little later.
  void main_window_closed();

  Shared& shared() { return *shared_; }

 Q_SIGNALS:
  void changed();

 private:
  void send_quota_status(QObject* receiver, std::int64_t window_ms,
                         std::function<void(std::optional<lumivore_core::Result<TrayStatus>>)> reply);

  lumivore_core::index::Reader db_;
  std::shared_ptr<Shared> shared_;
  Senders senders_;
  StoreTiming timing_;
  RefreshState state_;
  std::uint64_t settings_version_ = 0;
  QTimer poll_;
};

}  // namespace lumivore::store
