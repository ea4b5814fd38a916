/*
 * Names the per-user scratch directory lumivore-ai-<uid>, placed under $TMPDIR, or under /tmp when
 * TMPDIR is unset or empty.
 */
#include "ai_scratch.h"

#include <unistd.h>

#include <string>

#include "env.h"

namespace lumivore_core::ai_scratch {

std::filesystem::path temp_dir() {
  auto tmp = getenv_str("TMPDIR");
  if (!tmp || tmp->empty()) return "/tmp";
  return *tmp;
}

std::filesystem::path dir() { return temp_dir() / ("lumivore-ai-" + std::to_string(::getuid())); }

}  // namespace lumivore_core::ai_scratch
