// Renders views of the catalogue offscreen into PNG files, once their jobs
// are done, failing on any warning.
#pragma once

#include <filesystem>

#include "base/error.h"
#include "testing/view_catalogue.h"

namespace lumivore::testing {

// Writes <out_dir>/<name>-light.png or -dark.png and returns its path.
lumivore_core::Result<std::filesystem::path> render_view(const ViewEntry& entry, bool dark,
                                                         const std::filesystem::path& data_dir,
                                                         const std::filesystem::path& out_dir);

}  // namespace lumivore::testing
