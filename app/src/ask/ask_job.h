// The ask page's background body: its own read-only index connection and,
// when it opens, its own analyses connection, then the history pipeline.
// Both close when it returns.
#pragma once

#include <filesystem>
#include <string>

#include "analysis/history.h"
#include "base/error.h"
#include "engine/runner.h"

namespace lumivore::ask {

struct AskInput {
  std::filesystem::path index_path;
  std::filesystem::path analyses_path;
  lumivore_core::engine::AiRunner runner;
  std::string question;
};

// Blocks for both agent runs; call it on a pool thread.
lumivore_core::Result<lumivore_core::history::Answer> run_ask_pipeline(const AskInput& input);

}  // namespace lumivore::ask
