// A log held in memory as a parse's line source, so a target reaches the
// adapters' readers without writing a file for every input.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "adapters/line_reader.h"

namespace lumivore_fuzz {

// The bytes a log file holds now, read as for_each_line reads the file:
// every complete line from `start` on, a last line without a line feed left
// unconsumed. Any path names these bytes. `bytes` must outlive it.
class MemoryLog final : public lumivore_core::adapters::LineSource {
 public:
  explicit MemoryLog(std::string_view bytes) : bytes_(bytes) {}
  lumivore_core::Result<lumivore_core::adapters::LinesRead> lines(
      const std::filesystem::path& path, std::uint64_t start,
      lumivore_core::adapters::LineCallback callback) const override;

 private:
  std::string_view bytes_;
};

}  // namespace lumivore_fuzz
