// The agents the user switched off. Their rows stay in the index, but no
// reader may show them: every read-only connection hides them behind
// temporary views named like the tables they filter, so the queries filter
// without knowing about the set. The scanner's connection never filters.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/agent.h"
#include "base/error.h"
#include "base/sqlite.h"

namespace lumivore_core::index {

// Replaces the process-wide set: ids that name no agent (exact, case-
// sensitive) are dropped, the rest sorted and deduplicated. The generation
// advances only when the content changes. Any thread may call these three.
void set_agents_off(const std::vector<std::string>& ids);
// A copy of the set, sorted by bytes.
std::vector<std::string> agents_off();
bool is_off(model::Agent agent);

// Raised by one on every change of the set; read without the lock.
std::uint64_t agents_off_generation();

// The state of one read-only connection's filtered views. Belongs to the
// connection's thread, like the connection.
class FilteredViews {
 public:
  // Rebuilds the views when the set changed since they were last built: one
  // atomic read and a comparison otherwise. With an empty set the views are
  // dropped and the main tables show through again.
  //
  // When the rebuild fails, the views may be half gone, so the error is
  // returned (the caller's query must not show switched-off agents) and the
  // generation is kept, so the next call tries again. The failure is printed
  // to stderr once per generation.
  Result<void> sync(sqlite::Connection& conn);

 private:
  // The largest value matches no real generation: the first use builds.
  std::uint64_t generation_ = UINT64_MAX;
  std::optional<std::uint64_t> reported_;
};

}  // namespace lumivore_core::index
