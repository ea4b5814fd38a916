// Tests only: a Store over an empty index in a temporary home and data
// directory, agent roots below it, no worker threads. The quota queries the
// views send stay queued, so a test can count them.
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ai/ai_step.h"
#include "jobs/pending.h"
#include "model/settings.h"
#include "store/channel.h"
#include "store/store.h"
#include "testing/temp_env.h"
#include "testing/test_index.h"

namespace lumivore::settings_view::testing {

// A form and an AI entity whose state the test sets.
struct FakeForm : AiFormPort {
  // The choice `choice()` reports; `load_choice` replaces it and counts the call in `loads`.
  std::optional<lumivore_core::settings::AiChoice> held;
  // What `test()` reports; `start_test` sets only its kind to Running and keeps the other fields
  // as the test set them.
  AiTestState state;
  // Passed through by `found_agents` as set, an empty optional included.
  std::optional<std::vector<std::string>> found;
  int tests_started = 0;
  int loads = 0;
  std::optional<lumivore_core::settings::AiChoice> choice() const override { return held; }
  AiTestState test() const override { return state; }
  void start_test() override {
    ++tests_started;
    state.kind = AiTestState::Kind::Running;
  }
  void load_choice(std::optional<lumivore_core::settings::AiChoice> c) override {
    ++loads;
    held = std::move(c);
  }
  std::optional<std::vector<std::string>> found_agents() const override { return found; }
};

// An engine port that records calls instead of loading anything; `engines_empty` returns `empty`
// as the test set it.
struct FakeEngine : AiEnginePort {
  std::optional<bool> empty;
  int loads = 0;
  int forced = 0;
  int reloads = 0;
  std::optional<bool> engines_empty() const override { return empty; }
  // Forced and plain loads are counted apart: `ensure_loaded(true)` twice and
  // `ensure_loaded(false)` once leave `forced` at 2 and `loads` at 1.
  void ensure_loaded(bool force) override { force ? ++forced : ++loads; }
  void reload_settings() override { ++reloads; }
};

class StoreRig {
 public:
  // Points every home, data and agent directory at the temporary root and builds a Store whose
  // three senders lead to receivers kept here, which no thread reads.
  explicit StoreRig(lumivore_core::settings::Settings settings = lumivore_core::settings::Settings::first_run()) {
    namespace fs = std::filesystem;
    const fs::path root = dir_.path();
    env_.set("HOME", (root / "home").string())
        .set("XDG_CONFIG_HOME", (root / "config").string())
        .set("XDG_DATA_HOME", (root / "share").string())
        .set("LUMIVORE_DATA_DIR", (root / "data").string())
        .set("CLAUDE_CONFIG_DIR", (root / "agents/claude").string())
        .set("CODEX_HOME", (root / "agents/codex").string())
        .set("PI_CODING_AGENT_DIR", (root / "agents/pi/agent").string())
        .set("KIMI_CODE_HOME", (root / "agents/kimi").string())
        .set("DSH_HOME", (root / "agents/dsh").string());
    // Removed so that values in the outer environment do not stay set during the test.
    for (const char* name : {"LUMIVORE_DB", "QW_DB", "QW_DATA_DIR", "LUMIVORE_HOME", "CLAUDE_HOME",
                             "PI_CODING_AGENT_SESSION_DIR"}) {
      env_.unset(name);
    }
    fs::create_directories(root / "home");
    fs::create_directories(root / "data");
    // The index file is made here first, because the Store's reader opens this same path below.
    index_.emplace(root / "data/index.db");
    // The shared record starts from the given settings and no stored Claude readings.
    shared_ = std::make_shared<store::Shared>(settings, std::vector<lumivore_core::quota::claude::Reading>{});
    auto [scan_tx, scan] = shell::make_channel<shell::Wake>();
    auto [quota_tx, quota] = shell::make_channel<shell::Wake>();
    auto [query_tx, queries] = shell::make_channel<store::QueryJob>();
    // The receivers stay alive, so what the Store sends waits in their queues.
    scan_rx_.emplace(std::move(scan));
    quota_rx_.emplace(std::move(quota));
    query_rx_.emplace(std::move(queries));
    store_ = std::make_unique<store::Store>(
        lumivore_core::index::Reader::open(root / "data/index.db").value(), shared_,
        store::Store::Senders{std::move(scan_tx), std::move(quota_tx), std::move(query_tx)});
  }
  // The query receiver goes first, so its queued queries leave with it; jobs are then awaited
  // while the Store still exists, and the Store goes last.
  ~StoreRig() {
    query_rx_.reset();
    jobs::wait_until_idle();
    store_.reset();
  }

  store::Store& store() { return *store_; }
  store::Shared& shared() { return *shared_; }
  const std::filesystem::path& root() const { return dir_.path(); }
  std::filesystem::path data_dir() const { return dir_.path() / "data"; }
  // Runs the event loop until every job is done but the queued quota
  // queries, which nothing here answers.
  bool settle() {
    // The second argument is how many pending jobs may remain; with 2 queries queued, the wait
    // ends once only 2 jobs are left.
    return jobs::wait_until_idle(std::chrono::seconds(10), static_cast<int>(query_rx_->queued()));
  }
  // Quota snapshot requests sent since the last call.
  std::size_t queries() { return query_rx_->drain(); }
  // Reads root/data/settings.json, whatever the data directory variable holds now.
  lumivore_core::settings::Settings saved() const {
    return lumivore_core::settings::Settings::parse(
        lumivore_core::testing::read_file(dir_.path() / "data/settings.json"));
  }
  // Later saves fail: the data directory's place is below a plain file.
  void break_data_dir() {
    // The file "blocker" stands where the new data directory's parent must be, so creating that
    // directory fails.
    lumivore_core::testing::write_file(dir_.path() / "blocker", "x");
    env_.set("LUMIVORE_DATA_DIR", (dir_.path() / "blocker/data").string());
  }
  // Points the data directory back at root/data, the place `saved()` reads.
  void mend_data_dir() { env_.set("LUMIVORE_DATA_DIR", (dir_.path() / "data").string()); }

 private:
  // Declared first, so it is destroyed last: the Store, the receivers, the index and the
  // environment go before the directory does.
  lumivore_core::testing::TempDir dir_;
  lumivore_core::testing::ScopedEnv env_;
  // Optional, so that it can be made after the data directory exists.
  std::optional<lumivore_core::testing::TestIndex> index_;
  std::shared_ptr<store::Shared> shared_;
  std::optional<shell::Receiver<shell::Wake>> scan_rx_, quota_rx_;
  std::optional<shell::Receiver<store::QueryJob>> query_rx_;
  std::unique_ptr<store::Store> store_;
};

}  // namespace lumivore::settings_view::testing
