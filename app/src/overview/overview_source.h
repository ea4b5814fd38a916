// What the overview view reads of the application: the Store's seen
// generation, the switched-off agents, a load of one range on its own
// read-only connection, and the data directory holding overview.json.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/error.h"
#include "overview/cache_writer.h"
#include "overview/overview_cache.h"

namespace lumivore::store {
class Store;
}

namespace lumivore::overview {

struct OverviewSource {
  std::function<std::uint64_t()> generation;
  std::function<std::vector<std::string>()> agents_off;
  // Runs on the pool, so it opens its own connection and shares nothing.
  std::function<lumivore_core::Result<Document>(std::int64_t days)> load;
  std::filesystem::path data_dir;
  // Writes overview.json; one for the run, shared by every window's view, so
  // that a closed window's last snapshot is still written and two views
  // never write at once. None: the view writes through one of its own.
  std::shared_ptr<CacheWriter> cache{};
};

// Loads over Reader::open(`index_path`) as of the application clock.
std::function<lumivore_core::Result<Document>(std::int64_t)> index_loader(std::filesystem::path index_path);

// The application's: the Store's generation, the process-wide switched-off
// set, the default index and data directory.
OverviewSource store_source(const store::Store& store, std::shared_ptr<CacheWriter> cache = nullptr);

}  // namespace lumivore::overview
