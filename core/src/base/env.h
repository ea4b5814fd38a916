// Settings read from the environment: "LUMIVORE_" + name, then the legacy
// "QW_" + name. A variable set to the empty text counts as unset: an empty
// folder or file variable would otherwise mean the working directory.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumivore_core {

std::optional<std::string> env(std::string_view name);

// A plain environment variable (no prefixes); none when empty.
std::optional<std::string> getenv_str(std::string_view name);

// A plain environment variable as set, the empty text included: for
// switches whose mere presence counts.
std::optional<std::string> getenv_present(std::string_view name);

}  // namespace lumivore_core
