// From a line appended to a Claude Code log to the Store's `changed()`:
// the application launched as the status item alone (no window) over a
// corpus and a data directory that already holds its index, then rounds of
// one appended user prompt each, timed until the notification that follows
// the scan which took the line in. The watcher's wake-up, the scan loop's
// drain, the incremental scan and the Store's poll all count.
//
//   lumivore-store-notify <corpus dir> <data dir> [rounds]
//
// The data directory is used as it is (its settings are rewritten with no
// quota source read); the appended lines are cut off again at the end.
#include <stdlib.h>
#include <time.h>

#include <QApplication>
#include <QEventLoop>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "index/path.h"
#include "index/reader.h"
#include "jobs/pending.h"
#include "model/settings.h"
#include "shell/launch.h"
#include "shell/startup.h"
#include "testing/temp_env.h"

#include "app_env.h"
#include "event_wait.h"
#include "log_append.h"

Q_IMPORT_QML_PLUGIN(LumivorePlugin)

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using lumivore_bench::wait_for;
using namespace std::chrono_literals;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void idle_for(Clock::duration span) {
  wait_for([] { return false; }, span);
}

std::string round_text(int round) { return "store notify round " + std::to_string(round); }

std::int64_t rows_with_text(const fs::path& index, const std::string& text) {
  auto db = lumivore_core::index::Reader::open(index);
  if (!db) return -1;
  auto conn = db->conn();
  if (!conn) return -1;
  auto value = (*conn)->query_i64("SELECT count(*) FROM messages WHERE text = '" + text + "'");
  return value && *value ? **value : -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: lumivore-store-notify <corpus dir> <data dir> [rounds]\n");
    return 2;
  }
  const fs::path corpus = fs::absolute(argv[1]);
  const fs::path data_dir = fs::absolute(argv[2]);
  const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 10;

  lumivore_core::testing::TempDir root;
  if (auto isolated = lumivore_bench::isolate_app(root.path(), corpus, data_dir); !isolated) {
    std::fprintf(stderr, "store-notify: %s\n", isolated.error().to_string().c_str());
    return 1;
  }
  const auto target = lumivore_bench::find_append_target(corpus);
  if (!target) {
    std::fprintf(stderr, "store-notify: no Claude Code session log with a user prompt in %s\n", corpus.c_str());
    return 1;
  }
  const auto original_size = fs::file_size(target->log);

  QApplication app(argc, argv);
  lumivore::shell::prepare_application();

  const auto launch_start = Clock::now();
  auto launched = lumivore::shell::launch({.tray_only = true, .install_theme = false});
  if (auto* stop = std::get_if<lumivore::shell::Stop>(&launched)) {
    std::fprintf(stderr, "store-notify: %s\n", stop->text.c_str());
    return 1;
  }
  if (!std::holds_alternative<std::unique_ptr<lumivore::shell::Running>>(launched)) {
    std::fprintf(stderr, "store-notify: another instance is running\n");
    return 1;
  }
  auto running = std::move(std::get<std::unique_ptr<lumivore::shell::Running>>(launched));
  lumivore::store::Store& store = running->store();

  int status = 0;
  std::vector<double> latencies;
  if (!wait_for([&] { return store.scan_status().first_scan_done; }, 30min)) {
    std::fprintf(stderr, "store-notify: the first scan did not finish\n");
    status = 1;
  } else {
    std::printf("first scan done %.0f ms after launch\n", ms_since(launch_start));
    // The first archive sync of the whole corpus would share the machine
    // with every round; the rounds measure the steady state after it.
    const auto archive_start = Clock::now();
    if (wait_for([&] { return store.archive_status().last_sync_ms != 0 && !store.archive_status().running; }, 30min)) {
      std::printf("first archive sync done %.0f ms later\n", ms_since(archive_start));
    }
    idle_for(2500ms);

    bool notified = false;
    QObject::connect(&store, &lumivore::store::Store::changed, [&] { notified = true; });
    for (int round = 0; round < rounds && status == 0; ++round) {
      const auto stats_before = store.scan_status().stats;
      notified = false;
      const auto start = Clock::now();
      lumivore_bench::append_prompt(*target, "8000", round, round_text(round));
      // The notification that reports a scan finished after the append.
      const bool seen = wait_for(
          [&] {
            if (!notified) return false;
            notified = false;
            const auto& scan = store.scan_status();
            return !scan.scanning && scan.stats && scan.stats != stats_before && scan.stats->messages > 0;
          },
          60s);
      if (!seen) {
        std::fprintf(stderr, "store-notify: round %d: no notification within 60 s\n", round);
        status = 1;
        break;
      }
      latencies.push_back(ms_since(start));
      if (rows_with_text(lumivore_core::index::default_path(), round_text(round)) != 1) {
        std::fprintf(stderr, "store-notify: round %d: the notified scan missed the line\n", round);
        status = 1;
        break;
      }
      // Past the Store's notification gap, so rounds do not queue behind it.
      idle_for(2500ms);
    }
  }

  running->stop_workers();
  running.reset();
  lumivore::jobs::wait_until_idle(10s);
  fs::resize_file(target->log, original_size);

  if (!latencies.empty()) {
    std::vector<double> sorted = latencies;
    std::sort(sorted.begin(), sorted.end());
    std::printf("append -> changed(): %zu rounds, min %.0f ms, median %.0f ms, max %.0f ms\n", sorted.size(),
                sorted.front(), sorted[sorted.size() / 2], sorted.back());
  }
  return status;
}
