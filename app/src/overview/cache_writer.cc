#include "overview/cache_writer.h"

#include <utility>

#include "jobs/run_job.h"

namespace lumivore::overview {

CacheWriter::CacheWriter(std::filesystem::path path, QObject* parent) : QObject(parent), path_(std::move(path)) {}

void CacheWriter::write(CacheFile snapshot) {
  if (busy_) {
    queued_ = std::move(snapshot);
    return;
  }
  start(std::move(snapshot));
}

void CacheWriter::start(CacheFile snapshot) {
  busy_ = true;
  jobs::run_job(
      this,
      // Failures stay silent: the next load writes the whole file again.
      [path = path_, snapshot = std::move(snapshot)] { write_cache_file(path, cache_text(snapshot)); },
      [this](lumivore_core::Result<void>) {
        busy_ = false;
        if (queued_) {
          CacheFile next = std::move(*queued_);
          queued_.reset();
          start(std::move(next));
        }
      });
}

}  // namespace lumivore::overview
