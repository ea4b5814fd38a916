#include "testing/workbench_sample.h"

#include <cstdio>
#include <string>
#include <utility>

#include "index/reader.h"
#include "index/writer.h"
#include "shell/query_thread.h"

namespace lumivore::testing {

namespace {

// The demo folder's analyses stay untouched: marks would go beside a
// directory that does not exist.
std::filesystem::path no_analyses(const std::filesystem::path& index) {
  return index.parent_path() / "workbench-sample-none" / "analyses.db";
}

}  // namespace

std::unique_ptr<QObject> WorkbenchSample::make(const std::filesystem::path& data_dir, WorkbenchScene scene) {
  store::ScanStatus scan;
  scan.first_scan_done = true;
  if (scene != WorkbenchScene::FirstScan) {
    // Over a data directory without an index the sample shows an empty one.
    if (!std::filesystem::exists(data_dir / "index.db")) {
      std::filesystem::create_directories(data_dir);
      if (auto made = lumivore_core::index::Writer::open(data_dir / "index.db"); !made) {
        std::fprintf(stderr, "[workbench-sample] %s\n", made.error().to_string().c_str());
      }
    }
    auto sample = std::make_unique<WorkbenchSample>(data_dir / "index.db", scan);
    workbench::Workbench& bench = *sample->workbench();
    bench.set_scope(workbench::ListScope::all());
    if (scene == WorkbenchScene::Hits) {
      bench.setSearchInput(QStringLiteral("error"));
      bench.set_search("error");
    }
    if (scene == WorkbenchScene::NoHits) {
      // Within a week nothing matches: the pane offers all time.
      bench.setSearchRange(7);
      bench.setSearchInput(QStringLiteral("zzqx"));
      bench.set_search("zzqx");
    }
    return sample;
  }
  // An index with nothing in it yet, while the first scan reads the logs.
  scan = {std::nullopt, std::nullopt, 120, 480, true, false};
  auto empty = std::make_optional<QTemporaryDir>();
  const std::filesystem::path index = std::filesystem::path(empty->path().toStdString()) / "index.db";
  if (auto made = lumivore_core::index::Writer::open(index); !made) {
    std::fprintf(stderr, "[workbench-sample] %s\n", made.error().to_string().c_str());
  }
  auto sample = std::make_unique<WorkbenchSample>(index, scan);
  sample->empty_ = std::move(empty);
  sample->workbench()->set_scope(workbench::ListScope::all());
  return sample;
}

WorkbenchSample::WorkbenchSample(const std::filesystem::path& index, store::ScanStatus scan) {
  lumivore_core::settings::Settings settings;
  settings.onboarded = true;
  shared_ = std::make_shared<store::Shared>(std::move(settings), std::vector<lumivore_core::quota::claude::Reading>{});
  shared_->scan.with([&](store::ScanStatus& status) { status = std::move(scan); });
  auto [scan_tx, scan_rx] = shell::make_channel<shell::Wake>();
  auto [quota_tx, quota_rx] = shell::make_channel<shell::Wake>();
  auto [query_tx, query_rx] = shell::make_channel<store::QueryJob>();
  scan_rx_.emplace(std::move(scan_rx));
  quota_rx_.emplace(std::move(quota_rx));
  queries_ = std::thread([jobs = std::move(query_rx), index]() mutable {
    shell::ui_queries_loop<lumivore_core::index::Reader>(
        jobs, [&index] { return lumivore_core::index::Reader::open(index); },
        [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
  });
  auto db = lumivore_core::index::Reader::open(index);
  if (!db) std::fprintf(stderr, "[workbench-sample] %s\n", db.error().to_string().c_str());
  store_ = std::make_unique<store::Store>(std::move(db).value(), shared_,
                                          store::Store::Senders{std::move(scan_tx), std::move(quota_tx),
                                                                std::move(query_tx)},
                                          store::StoreTiming{.poll = std::chrono::hours(1),
                                                             .delayed_trim = std::chrono::hours(1)});
  store_->refresh(std::chrono::steady_clock::now());
  workbench::WorkbenchSeams seams;
  seams.search_time = std::chrono::microseconds(12'600);  // what a search takes varies
  workbench_ = std::make_unique<workbench::Workbench>(store_.get(), nullptr, workbench::StartState{},
                                                      no_analyses(index), std::move(seams));
}

WorkbenchSample::~WorkbenchSample() {
  workbench_.reset();
  // The Store holds the thread's only sender: with it gone the loop ends.
  store_.reset();
  if (queries_.joinable()) queries_.join();
}

}  // namespace lumivore::testing
