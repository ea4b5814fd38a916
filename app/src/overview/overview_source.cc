/*
 * Connects the overview view to the application. A loader closure opens a fresh index reader on
 * each call and loads one day range at the application clock. It is bundled with the Store's
 * generation, the switched-off agents, the data directory and the cache writer.
 */
#include "overview/overview_source.h"

#include "base/paths.h"
#include "format/clock.h"
#include "index/agents_off.h"
#include "index/path.h"
#include "index/reader.h"
#include "store/store.h"

namespace lumivore::overview {

std::function<lumivore_core::Result<Document>(std::int64_t)> index_loader(std::filesystem::path index_path) {
  return [path = std::move(index_path)](std::int64_t days) -> lumivore_core::Result<Document> {
    LV_TRY(lumivore_core::index::Reader db, lumivore_core::index::Reader::open(path).context("open index"));
    // The application's one clock, so a pinned clock pins the ranges too.
    return lumivore_core::overview::load_at(db, days, ui::now_ms());
  };
}

OverviewSource store_source(const store::Store& store, std::shared_ptr<CacheWriter> cache) {
  return OverviewSource{
      [&store] { return store.seen_generation(); },
      [] { return lumivore_core::index::agents_off(); },
      index_loader(lumivore_core::index::default_path()),
      lumivore_core::paths::data_dir(),
      std::move(cache),
  };
}

}  // namespace lumivore::overview
