#include "adapters/adapter.h"

#include "adapters/claude.h"
#include "adapters/dsh.h"
#include "adapters/grok.h"
#include "adapters/opencode.h"

namespace lumivore_core::adapters {

std::vector<std::unique_ptr<Adapter>> adapters() {
  std::vector<std::unique_ptr<Adapter>> list;
  list.push_back(std::make_unique<claude::Claude>());
  list.push_back(std::make_unique<opencode::OpenCode>());
  list.push_back(std::make_unique<grok::Grok>());
  list.push_back(std::make_unique<dsh::Dsh>());
  return list;
}

}  // namespace lumivore_core::adapters
