// A Store over one index for the catalogue's samples, with the query
// thread it needs; the scan and quota wakes go nowhere.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "store/channel.h"
#include "store/store.h"

namespace lumivore::testing {

class SampleStore {
 public:
  using Log = std::function<void(const std::string&)>;

  // A bare data directory gets an empty index first. `log` hears the query
  // thread's lines and a failure to open the index, which leaves no Store.
  SampleStore(std::shared_ptr<store::Shared> shared, const std::filesystem::path& index, Log log = {},
              store::StoreTiming timing = {});
  // The Store holds the query thread's only sender: with it gone the loop ends.
  ~SampleStore();
  SampleStore(const SampleStore&) = delete;
  SampleStore& operator=(const SampleStore&) = delete;

  store::Store* store() const { return store_.get(); }
  const std::shared_ptr<store::Shared>& shared() const { return shared_; }

 private:
  std::shared_ptr<store::Shared> shared_;
  std::optional<shell::Receiver<shell::Wake>> scan_rx_, quota_rx_;
  std::unique_ptr<store::Store> store_;
  std::thread queries_;
};

}  // namespace lumivore::testing
