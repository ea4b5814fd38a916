// The analyses leave out the sessions that the program's own AI runs
// produced: the scope their time-range queries run in.
#pragma once

#include "base/ai_scratch.h"
#include "index/fragments.h"

namespace lumivore_core::analysis {

inline constexpr index::sql::Scope kWithoutOwnRuns{ai_scratch::dirs};

}  // namespace lumivore_core::analysis
