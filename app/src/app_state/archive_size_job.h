// The settings page's archive size, measured off the UI thread: the body of
// the job the page hands to the Store's query thread at each Store change.
#pragma once

#include <filesystem>
#include <optional>

#include "archive/archive.h"

namespace lumivore::app_state {

// Opens the archive read-only and measures it; none, silently, when it
// cannot be opened or measured (no archive yet, busy, damaged).
std::optional<lumivore_core::archive::ArchiveSize> measure_archive(const std::filesystem::path& path);

// The same at the archive's default place.
std::optional<lumivore_core::archive::ArchiveSize> archive_size_job();

}  // namespace lumivore::app_state
