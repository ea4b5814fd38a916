// Tests' workbench: a Store whose "ui-queries" jobs the test runs itself,
// in the order it chooses, on a connection to the given index; every seam
// recorded. Test-only; included by the workbench's tests.
#pragma once

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app_state/navigation_requests.h"
#include "index/reader.h"
#include "store/channel.h"
#include "store/store.h"
#include "workbench/workbench.h"

namespace lumivore::workbench::testing {

using namespace std::chrono_literals;

struct Bench {
  std::shared_ptr<store::Shared> shared;
  std::optional<shell::Receiver<shell::Wake>> scan_rx, quota_rx;
  std::optional<shell::Receiver<store::QueryJob>> queries;
  std::unique_ptr<store::Store> store;
  app_state::NavigationRequests requests;
  std::optional<lumivore_core::index::Reader> thread_db;  // the "ui-queries" thread's connection
  std::unique_ptr<Workbench> wb;

  std::vector<std::string> log;
  std::vector<std::string> copied_texts;
  std::vector<std::string> revealed;
  std::vector<std::string> opened_dirs;
  // The copy timers, fired by the test: the delay and the callback.
  std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> timers;
  std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
  std::int64_t now_ms = 1704067200000 + 40LL * 86'400'000;

  Bench(const std::filesystem::path& index, const std::filesystem::path& analyses, StartState start = {},
        ExportWriter writer = write_all, lumivore_core::settings::Settings settings = {})
      : shared(std::make_shared<store::Shared>(std::move(settings),
                                               std::vector<lumivore_core::quota::claude::Reading>{})) {
    auto [scan_tx, scan] = shell::make_channel<shell::Wake>();
    auto [quota_tx, quota] = shell::make_channel<shell::Wake>();
    auto [query_tx, query_rx] = shell::make_channel<store::QueryJob>();
    scan_rx.emplace(std::move(scan));
    quota_rx.emplace(std::move(quota));
    queries.emplace(std::move(query_rx));
    thread_db.emplace(lumivore_core::index::Reader::open(index).value());
    store = std::make_unique<store::Store>(
        lumivore_core::index::Reader::open(index).value(), shared,
        store::Store::Senders{std::move(scan_tx), std::move(quota_tx), std::move(query_tx)},
        store::StoreTiming{.poll = std::chrono::hours(1), .delayed_trim = std::chrono::hours(1)});
    store->refresh(now);
    WorkbenchSeams seams;
    seams.single_shot = [this](std::chrono::milliseconds delay, std::function<void()> callback) {
      timers.emplace_back(delay, std::move(callback));
    };
    seams.copy_text = [this](const std::string& text) { copied_texts.push_back(text); };
    seams.reveal_file = [this](const std::filesystem::path& path) { revealed.push_back(path.string()); };
    seams.open_directory = [this](const std::string& path) {
      opened_dirs.push_back(path);
      return true;
    };
    seams.export_writer = std::move(writer);
    seams.log = [this](const std::string& line) { log.push_back(line); };
    seams.now_ms = [this] { return now_ms; };
    wb = std::make_unique<Workbench>(store.get(), &requests, std::move(start), analyses, std::move(seams));
  }
  ~Bench() {
    wb.reset();
    // What is left still answers, to nobody.
    run(take());
  }

  // The jobs sent and not yet run, oldest first.
  std::vector<store::QueryJob> take() {
    std::vector<store::QueryJob> jobs;
    while (auto job = queries->try_receive()) jobs.push_back(std::move(*job));
    return jobs;
  }
  // Runs them in the given order and hands the answers over.
  void run(std::vector<store::QueryJob> jobs) {
    for (auto& job : jobs) job(&*thread_db);
    deliver();
  }
  static void deliver() {
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents();
    }
  }
  // Everything, until nothing more is sent.
  void settle() {
    for (int round = 0; round < 20; ++round) {
      auto jobs = take();
      if (jobs.empty()) {
        deliver();
        if (auto more = take(); !more.empty()) {
          run(std::move(more));
          continue;
        }
        return;
      }
      run(std::move(jobs));
    }
  }
  // A store change with a new generation.
  void index_changed() {
    shared->bump();
    now += 3s;
    store->refresh(now);
  }
};

}  // namespace lumivore::workbench::testing
