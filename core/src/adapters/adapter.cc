#include "adapters/adapter.h"

#include "adapters/claude.h"
#include "adapters/cursor.h"
#include "adapters/kimi.h"

namespace lumivore_core::adapters {

std::vector<std::unique_ptr<Adapter>> adapters() {
  std::vector<std::unique_ptr<Adapter>> list;
  list.push_back(std::make_unique<claude::Claude>());
  list.push_back(std::make_unique<cursor::Cursor>());
  list.push_back(std::make_unique<kimi::Kimi>());
  return list;
}

}  // namespace lumivore_core::adapters
