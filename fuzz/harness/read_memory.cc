// Log targets in memory: see log_read.h.
#include <optional>

#include "harness/log_read.h"
#include "harness/memory_log.h"

namespace lumivore_fuzz {

void read_log(std::span<const LogForm> forms, std::string_view bytes) {
  // Kept outside the lambda so each MemoryLog outlives the parse that reads it. Each emplace
  // replaces the one before.
  std::optional<MemoryLog> log;
  // Only the single form that form_of picks is read, not all of them.
  parse_in_two(forms[form_of(bytes, forms.size())], bytes, split_point(bytes),
               [&](std::string_view now) -> const lumivore_core::adapters::LineSource& { return log.emplace(now); });
}

bool reads_files() { return false; }

void write_beside(const std::filesystem::path& /*path*/, std::string_view /*bytes*/) {}

}  // namespace lumivore_fuzz
