// Test helper: a session's messages of the given kinds at positions 0, 1, …
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "model/queries.h"

namespace lumivore::testing {

inline std::vector<lumivore_core::model::Message> message_rows(
    std::initializer_list<lumivore_core::model::MsgKind> kinds) {
  std::vector<lumivore_core::model::Message> out;
  std::int64_t seq = 0;
  for (lumivore_core::model::MsgKind kind : kinds) {
    lumivore_core::model::Message m;
    m.seq = seq++;
    m.kind = kind;
    out.push_back(std::move(m));
  }
  return out;
}

}  // namespace lumivore::testing
