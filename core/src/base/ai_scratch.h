// The scratch directory in which the agent runner starts agent command-line
// tools for the program's own AI calls. The index recognises the sessions
// those runs leave behind by this directory, so the runner and the index must
// take the path from here.
#pragma once

#include <filesystem>
#include <vector>

#include "base/error.h"

namespace lumivore_core::ai_scratch {

// The system temporary directory: $TMPDIR, or /tmp when it is unset or empty.
std::filesystem::path temp_dir();

// <temp_dir()>/lumivore-ai-<uid>. One per user, so users sharing /tmp do not
// share (or squat on) each other's directory. Only the path; nothing is
// created or checked.
std::filesystem::path dir();

// dir() as the runs may record it: plain, and with the temporary directory
// resolved (the plain form again when it cannot be). The index recognises
// the own runs' sessions by these.
std::vector<std::filesystem::path> dirs();

// dir(), created (with any missing parents) when it does not exist, and
// checked: it must be a directory, not a link, and owned by the user; its
// mode is made 0700 when group or others had any access. Agent tools run
// in it and prompt files are written to it, so a directory someone else
// planted there is refused, never used.
Result<std::filesystem::path> ensure();

}  // namespace lumivore_core::ai_scratch
