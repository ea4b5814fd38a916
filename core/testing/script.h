// Small executable shell scripts that stand in for external programs
// (curl, a login shell) in tests.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "testing/temp_env.h"

namespace lumivore_core::testing {

// Writes "#!/bin/sh" and `body` to `path`, executable by its owner.
inline std::filesystem::path write_script(const std::filesystem::path& path, std::string_view body) {
  write_file(path, "#!/bin/sh\n" + std::string(body));
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return path;
}

}  // namespace lumivore_core::testing
