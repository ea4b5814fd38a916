/*
 * Builds the workbench view model the catalogue shows for one scene. make picks the index file and
 * scan status; the constructor puts the status into a store::Shared, wraps it in a SampleStore
 * over that index, and builds a Workbench on the store. Every scene but FirstScan reads the demo
 * folder's index.db with the list scope set to all, and Hits and NoHits also run a search.
 * FirstScan points at an index inside a temporary directory that the sample owns.
 */
#include "testing/workbench_sample.h"

#include <cstdio>
#include <string>
#include <utility>

namespace lumivore::testing {

namespace {

// The demo folder's analyses stay untouched: marks would go beside a
// directory that does not exist.
std::filesystem::path no_analyses(const std::filesystem::path& index) {
  // For an index at "/data/index.db" this gives "/data/workbench-sample-none/analyses.db".
  return index.parent_path() / "workbench-sample-none" / "analyses.db";
}

}  // namespace

std::unique_ptr<QObject> WorkbenchSample::make(const std::filesystem::path& data_dir, WorkbenchScene scene) {
  store::ScanStatus scan;
  scan.first_scan_done = true;
  if (scene != WorkbenchScene::FirstScan) {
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
  auto sample = std::make_unique<WorkbenchSample>(index, scan);
  // The directory moves into the sample so it outlives this function. empty_ is declared first, so
  // it is destroyed last, after the store that reads the index inside it.
  sample->empty_ = std::move(empty);
  sample->workbench()->set_scope(workbench::ListScope::all());
  return sample;
}

WorkbenchSample::WorkbenchSample(const std::filesystem::path& index, store::ScanStatus scan) {
  lumivore_core::settings::Settings settings;
  settings.onboarded = true;
  auto shared =
      std::make_shared<store::Shared>(std::move(settings), std::vector<lumivore_core::quota::claude::Reading>{});
  // The status is written before the store is built over this state, so the store starts with it.
  shared->scan.with([&](store::ScanStatus& status) { status = std::move(scan); });
  back_ = std::make_unique<SampleStore>(
      std::move(shared), index, [](const std::string& line) { std::fprintf(stderr, "[workbench-sample] %s\n", line.c_str()); },
      store::StoreTiming{.poll = std::chrono::hours(1), .delayed_trim = std::chrono::hours(1)});
  // Reads the index once now; the hour-long poll and delayed-trim timings above leave this as the
  // only read a capture sees.
  back_->store()->refresh(std::chrono::steady_clock::now());
  workbench::WorkbenchSeams seams;
  seams.search_time = std::chrono::microseconds(12'600);  // what a search takes varies
  workbench_ = std::make_unique<workbench::Workbench>(back_->store(), nullptr, workbench::StartState{},
                                                      no_analyses(index), std::move(seams));
}

WorkbenchSample::~WorkbenchSample() {
  // The workbench was built over back_'s store, so it is released before that store.
  workbench_.reset();
  back_.reset();
}

}  // namespace lumivore::testing
