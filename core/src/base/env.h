// Settings read from the environment: "LUMIVORE_" + name, then the legacy
// "QW_" + name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumivore_core {

// The first of the two that is set, the empty text included: an empty
// LUMIVORE_X hides QW_X.
std::optional<std::string> env(std::string_view name);

// The same for a folder or file: an empty variable counts as unset, since
// it would otherwise mean the working directory.
std::optional<std::string> env_path(std::string_view name);

// A plain environment variable (no prefixes); none when empty.
std::optional<std::string> getenv_str(std::string_view name);

// A plain environment variable as set, the empty text included: for
// switches whose mere presence counts.
std::optional<std::string> getenv_present(std::string_view name);

}  // namespace lumivore_core
