// The untruncated text of a stored message, read again from the log line it
// came from (or from the archived copy of that line when the log is gone).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "model/queries.h"

namespace lumivore_core::source {

// The longest text of the message's source line that begins with the
// message's stored text (its "…" dropped, cut to 400 characters); for a
// tool call, with its detail. None for sessions kept in other applications'
// stores, for a line that cannot be read or is not JSON, and when no text of
// the line matches.
std::optional<std::string> full_text(const std::filesystem::path& log, const model::Message& message);

}  // namespace lumivore_core::source
