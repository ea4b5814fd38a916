// Log targets through files: see log_read.h.
#include "harness/log_read.h"

namespace lumivore_fuzz {

void read_log(std::span<const LogForm> forms, std::string_view bytes) {
  for (const LogForm& form : forms) scan_in_two(form, bytes);
}

bool reads_files() { return true; }

void write_beside(const std::filesystem::path& path, std::string_view bytes) { write_file(path, bytes); }

}  // namespace lumivore_fuzz
