// The command-line tool's entry: argument helpers, dispatch and the
// rendering of a failed run.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "error.h"

namespace lumivore_cli {

using Args = std::vector<std::string>;

// True when any argument (the subcommand included) equals `name` exactly.
bool has_flag(const Args& args, std::string_view name);
// The argument right after the first one equal to `name`, taken unchanged.
std::optional<std::string> option_value(const Args& args, std::string_view name);

// "Error: " rendering of a failed run, without the trailing line feed.
std::string render_error(const lumivore_core::Error& error);

// Runs one subcommand; `args` excludes the program name.
lumivore_core::Result<void> run(const Args& args);

}  // namespace lumivore_cli
