// The command-line tool's entry: argument helpers, dispatch and the
// rendering of a failed run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/json.h"

namespace lumivore_cli {

using Args = std::vector<std::string>;

// What every subcommand is handed: the argument list (element 0 is the
// subcommand), the program name, the index path resolved once at start-up,
// and the "--json" switch.
struct Invocation {
  Args args;
  std::string program;  // as the process was started, argv[0]
  std::filesystem::path index_path;
  bool json = false;
};

// True when any argument (the subcommand included) equals `name` exactly.
bool has_flag(const Args& args, std::string_view name);
// The argument right after the first one equal to `name`, taken unchanged;
// none when the option is absent or has nothing after it.
std::optional<std::string> option_value(const Args& args, std::string_view name);
// The same, except that an option given without its value is the error
// "{name} needs a value".
lumivore_core::Result<std::optional<std::string>> option_arg(const Args& args, std::string_view name);

// Decimal integers: an optional "+" or "-" (none for the unsigned form) and
// digits only. Failures carry the texts "cannot parse integer from empty
// string", "invalid digit found in string", "number too large to fit in
// target type" and "number too small to fit in target type".
lumivore_core::Result<std::int64_t> parse_i64(std::string_view text);
lumivore_core::Result<std::size_t> parse_usize(std::string_view text);
// The option's value parsed, or `fallback` when the option is absent. A
// missing value, a value that does not parse and one below `min` are errors
// that name the option and the value.
lumivore_core::Result<std::int64_t> i64_option(const Args& args, std::string_view name, std::int64_t fallback,
                                               std::int64_t min = INT64_MIN);
lumivore_core::Result<std::size_t> usize_option(const Args& args, std::string_view name, std::size_t fallback);

// Writes the value pretty-printed (two-space indentation, the document's own
// key order) and a line feed to `out` under one lock; a failed write is the
// error.
lumivore_core::Result<void> print_json(const lumivore_core::json::Json& value, std::FILE* out = stdout);

// "Error: " rendering of a failed run, without the trailing line feed.
std::string render_error(const lumivore_core::Error& error);

// The four usage lines, the last naming the index.
std::string usage_text(const std::filesystem::path& index_path);

// "lumivore-cli {version}".
std::string version_text();

// The subcommand closest to a mistyped one (letter case ignored, a swap of
// two neighbours counting as one edit), when it is close enough to be what
// was meant.
std::optional<std::string_view> closest_subcommand(std::string_view typed);

// Runs one subcommand; `args` excludes the program name. "help", "--help"
// and any subcommand given "--help" print the usage text; an unknown
// subcommand is an error.
lumivore_core::Result<void> run(const Args& args, std::string program = {});

// The program's entry around `run`: the version, the error rendering, the
// end of standard output (see output.h). Returns the exit status: 0, 1 for a
// failed run, 2 for an unknown subcommand (its message on stderr).
int main_entry(const Args& args, std::string program);

}  // namespace lumivore_cli
