// The shell line that resumes a session in its agent's own tool. The id
// comes from the logs, so it goes in as one quoted shell word.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/queries.h"

namespace lumivore_core::model {

// A shell word: as is when made only of safe characters, else single-quoted
// with every ' written as '\''.
std::string shell_quote(std::string_view text);
// Always single-quoted, ' written as '\''.
std::string shell_single_quoted(std::string_view text);

// The agent's resume command with the session's native id quoted; none
// when the agent has none. A sub-agent resumes its parent, the only id
// agents accept.
std::optional<std::string> resume_command(const SessionInfo& session);

}  // namespace lumivore_core::model
