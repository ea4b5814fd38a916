/*
 * Measures the size of the archive database by opening it read-only. It returns none when the
 * archive cannot be opened or measured.
 */
#include "app_state/archive_size_job.h"

namespace lumivore::app_state {

std::optional<lumivore_core::archive::ArchiveSize> measure_archive(const std::filesystem::path& path) {
  auto archive = lumivore_core::archive::Archive::open_ro(path);
  // Both the open and the size query fail quietly here: the error is dropped and nothing is
  // printed.
  if (!archive) return std::nullopt;
  auto size = archive->size();
  if (!size) return std::nullopt;
  return *size;
}

std::optional<lumivore_core::archive::ArchiveSize> archive_size_job() {
  return measure_archive(lumivore_core::archive::default_path());
}

}  // namespace lumivore::app_state
