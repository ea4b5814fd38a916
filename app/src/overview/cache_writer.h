// Writes overview.json off the UI thread, one write at a time: writes share
// the temporary sibling, so two at once could rename a torn file into
// place. A snapshot that arrives during a write waits, and a newer one
// replaces it.
#pragma once

#include <QObject>

#include <filesystem>
#include <optional>

#include "overview/overview_cache.h"

namespace lumivore::overview {

class CacheWriter : public QObject {
  Q_OBJECT

 public:
  CacheWriter(std::filesystem::path path, QObject* parent = nullptr);

  void write(CacheFile snapshot);
  bool busy() const { return busy_; }

 private:
  void start(CacheFile snapshot);

  std::filesystem::path path_;
  bool busy_ = false;
  std::optional<CacheFile> queued_;
};

}  // namespace lumivore::overview
