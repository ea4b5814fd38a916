// The record the worker threads publish into and the Store reads: each
// group of fields has its own lock, held only to copy or replace small
// values, and no two of them are ever held together.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <utility>
#include <vector>

#include "archive/archive.h"
#include "model/model.h"
#include "model/settings.h"
#include "quota/claude.h"
#include "scan/job.h"

namespace lumivore::store {

// A value behind its own mutex.
template <class T>
class Guarded {
 public:
  Guarded() = default;
  explicit Guarded(T value) : value_(std::move(value)) {}

  template <class F>
  decltype(auto) with(F&& f) {
    std::lock_guard lock(mu_);
    return std::forward<F>(f)(value_);
  }
  T copy() const {
    std::lock_guard lock(mu_);
    return value_;
  }

 private:
  mutable std::mutex mu_;
  T value_{};
};

struct ScanStatus {
  std::optional<std::string> error;  // the last failure with its whole chain
  std::optional<lumivore_core::scan::ScanStats> stats;
  std::uint64_t done = 0;
  std::uint64_t total = 0;
  bool scanning = false;
  bool first_scan_done = false;

  friend bool operator==(const ScanStatus&, const ScanStatus&) = default;
};

struct ArchiveStatus {
  bool running = false;
  std::int64_t last_sync_ms = 0;
  std::optional<lumivore_core::archive::SyncStats> stats;
  std::optional<std::string> error;
};

// The outcome of the last Claude quota fetch. Only Throttled and Failed
// carry a text, so two statuses differ exactly when the views would show
// something else.
struct ClaudeStatus {
  enum class Kind { Ok, NoLogin, Throttled, Failed };
  Kind kind = Kind::Ok;
  std::string text;

  static ClaudeStatus ok() { return {}; }
  static ClaudeStatus no_login() { return {Kind::NoLogin, {}}; }
  static ClaudeStatus throttled(std::string text) { return {Kind::Throttled, std::move(text)}; }
  static ClaudeStatus failed() { return {Kind::Failed, "读取失败，稍后再试"}; }

  friend bool operator==(const ClaudeStatus&, const ClaudeStatus&) = default;
};

struct ClaudeRecord {
  std::vector<lumivore_core::quota::claude::Reading> readings;  // ascending by the week window's time
  ClaudeStatus status;
};

struct GrokRecord {
  std::optional<lumivore_core::model::Quota> reading;
  bool failed = false;
};

class SharedSettings {
 public:
  explicit SharedSettings(lumivore_core::settings::Settings settings) : settings_(std::move(settings)) {}

  template <class F>
  decltype(auto) read(F&& f) const {
    std::shared_lock lock(mu_);
    return std::forward<F>(f)(settings_);
  }
  lumivore_core::settings::Settings copy() const {
    std::shared_lock lock(mu_);
    return settings_;
  }
  void replace(lumivore_core::settings::Settings settings) {
    std::unique_lock lock(mu_);
    settings_ = std::move(settings);
  }

 private:
  mutable std::shared_mutex mu_;
  lumivore_core::settings::Settings settings_;
};

struct Shared {
  Shared(lumivore_core::settings::Settings loaded, std::vector<lumivore_core::quota::claude::Reading> claude_readings)
      : settings(std::move(loaded)), claude(ClaudeRecord{std::move(claude_readings), {}}) {}

  SharedSettings settings;
  Guarded<std::optional<lumivore_core::model::Quota>> codex;
  std::atomic<std::uint64_t> generation{1};
  Guarded<ScanStatus> scan;
  Guarded<ArchiveStatus> archive;
  Guarded<ClaudeRecord> claude;
  Guarded<GrokRecord> grok;
  std::atomic<bool> sync_now{false};
  std::atomic<bool> codex_failed{false};

  void bump() { generation.fetch_add(1); }
};

}  // namespace lumivore::store
