// The demo data directory behind the screenshot tool and the UI benchmark:
// the real fixture logs in the repository, scanned by the core scanner, a
// few days of quota readings and three stored AI reports (a day, its week,
// one session's review), all below one folder with its own home, so
// nothing of the user's is read. Later views extend this builder rather
// than bring data of their own.
#pragma once

#include <filesystem>

#include "base/error.h"

namespace lumivore::testing {

struct DemoData {
  std::filesystem::path root;
  std::filesystem::path data_dir;
};

// Points this process's environment at the demo folder: HOME, the XDG
// directories, LUMIVORE_DATA_DIR and the agents' log roots.
void use_demo_environment(const std::filesystem::path& root);

// Builds the folder below `root` once (a finished build leaves a marker, so
// later runs reuse it) from the fixture logs in `fixtures`, and points the
// environment at it.
lumivore_core::Result<DemoData> build_demo_data(const std::filesystem::path& root,
                                                const std::filesystem::path& fixtures);

}  // namespace lumivore::testing
