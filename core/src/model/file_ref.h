// One parseable unit that an adapter's discovery found: a log file, or a
// session kept in another application's SQLite store (a virtual path
// "{db}#{id}").
#pragma once

#include <cstdint>
#include <filesystem>

#include "model/agent.h"

namespace lumivore_core::adapters {

struct FileRef {
  std::filesystem::path path;
  // A log's length; for a store-kept session a change marker of its adapter.
  std::uint64_t size = 0;
  // Epoch ms; 0 when unknown.
  std::int64_t mtime = 0;
  model::Agent agent = model::Agent::Claude;

  friend bool operator==(const FileRef&, const FileRef&) = default;
};

}  // namespace lumivore_core::adapters
