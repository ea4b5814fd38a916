/*
 * Builds the registry of log adapters. The Pi adapter is built three times and the CodeBuddy
 * adapter twice, each from a different factory value, which gives twelve entries.
 */
#include "adapters/adapter.h"

#include "adapters/claude.h"
#include "adapters/codebuddy.h"
#include "adapters/codex.h"
#include "adapters/cursor.h"
#include "adapters/dsh.h"
#include "adapters/grok.h"
#include "adapters/kimi.h"
#include "adapters/opencode.h"
#include "adapters/pi.h"

namespace lumivore_core::adapters {

// In Agent order, so an adapter's position is its agent's ordinal.
std::vector<std::unique_ptr<Adapter>> adapters() {
  // Push order must follow the Agent enumeration. Inserting an adapter anywhere else moves every
  // later one off its agent's ordinal, and the registry test checks that order.
  std::vector<std::unique_ptr<Adapter>> list;
  list.push_back(std::make_unique<claude::Claude>());
  list.push_back(std::make_unique<codex::Codex>());
  list.push_back(std::make_unique<cursor::Cursor>());
  list.push_back(std::make_unique<kimi::Kimi>());
  list.push_back(std::make_unique<opencode::OpenCode>());
  list.push_back(std::make_unique<pi::Pi>(pi::Pi::omp()));
  list.push_back(std::make_unique<pi::Pi>(pi::Pi::pi()));
  list.push_back(std::make_unique<pi::Pi>(pi::Pi::popagent()));
  list.push_back(std::make_unique<grok::Grok>());
  list.push_back(std::make_unique<dsh::Dsh>());
  list.push_back(std::make_unique<codebuddy::CodeBuddy>(codebuddy::CodeBuddy::codebuddy()));
  list.push_back(std::make_unique<codebuddy::CodeBuddy>(codebuddy::CodeBuddy::workbuddy()));
  return list;
}

}  // namespace lumivore_core::adapters
