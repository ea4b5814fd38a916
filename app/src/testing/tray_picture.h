// The status item's menu and tooltip as one picture, as the ticker builds
// them from the demo data: its title line, the running sessions and the
// tooltip's figures. The tray draws its own menu, so the picture shows it
// in the theme's colours of each mode.
#pragma once

#include <QImage>

#include <filesystem>

#include "base/error.h"

namespace lumivore::testing {

// Over the index in `data_dir` (none: an empty status) and the stored
// settings and Claude readings, at the application clock's now.
lumivore_core::Result<QImage> render_tray_picture(const std::filesystem::path& data_dir, bool dark);

}  // namespace lumivore::testing
