/*
 * Builds a Store over one index file for the catalogue's samples. The constructor makes an empty
 * index if none exists and creates three channels, keeping the scan and quota receivers unread. It
 * starts the query thread over the query receiver, then opens a Reader and hands it, with all
 * three senders, to the Store. The destructor drops the Store before joining the thread.
 */
#include "testing/sample_store.h"

#include <utility>

#include "index/reader.h"
#include "index/writer.h"
#include "store/query_thread.h"

namespace lumivore::testing {

using lumivore_core::index::Reader;

SampleStore::SampleStore(std::shared_ptr<store::Shared> shared, const std::filesystem::path& index, Log log,
                         store::StoreTiming timing)
    : shared_(std::move(shared)) {
  // A failed Writer::open is only logged; the Reader::open further down then decides whether a
  // Store is made.
  if (!std::filesystem::exists(index)) {
    std::filesystem::create_directories(index.parent_path());
    if (auto made = lumivore_core::index::Writer::open(index); !made && log) log(made.error().to_string());
  }
  auto [scan_tx, scan_rx] = shell::make_channel<shell::Wake>();
  auto [quota_tx, quota_rx] = shell::make_channel<shell::Wake>();
  auto [query_tx, query_rx] = shell::make_channel<store::QueryJob>();
  // Held for the object's lifetime but never read from.
  scan_rx_.emplace(std::move(scan_rx));
  quota_rx_.emplace(std::move(quota_rx));
  // The thread gets copies of the index path and log, so it does not depend on the constructor's
  // locals.
  queries_ = std::thread([jobs = std::move(query_rx), index, log]() mutable {
    shell::ui_queries_loop<Reader>(
        jobs, [&index] { return Reader::open(index); },
        [&log](const std::string& line) {
          if (log) log(line);
        });
  });
  auto reader = Reader::open(index);
  if (!reader) {
    if (log) log(reader.error().to_string());
    // query_tx goes out of scope with this return, so the thread's only sender is gone and the
    // destructor's join can still finish.
    return;
  }
  store_ = std::make_unique<store::Store>(std::move(reader).value(), shared_,
                                          store::Store::Senders{std::move(scan_tx), std::move(quota_tx),
                                                                std::move(query_tx)},
                                          timing);
}

SampleStore::~SampleStore() {
  // The Store goes first, taking the last query sender with it; only then can the join return.
  store_.reset();
  if (queries_.joinable()) queries_.join();
}

}  // namespace lumivore::testing
