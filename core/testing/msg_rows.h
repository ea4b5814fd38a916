// Test helper: a delta's messages as one line each, for comparing whole
// transcripts at a glance.
#pragma once

#include <string>
#include <vector>

#include "model/model.h"

namespace lumivore_core::testing {

struct RowParts {
  bool detail = false;  // " {detail}" when there is one
  bool offset = false;  // "#offset" after the time
};

// "kind [name] text {detail} ! @ts#offset": the name, the detail and " !"
// (an error) only when present; "@-" for a message without a time.
inline std::vector<std::string> describe_rows(const model::FileDelta& d, RowParts with = {}) {
  std::vector<std::string> out;
  for (const model::MsgRow& m : d.messages) {
    std::string s(model::to_text(m.kind));
    if (m.name) s += " [" + *m.name + "]";
    s += " " + m.text;
    if (with.detail && m.detail) s += " {" + *m.detail + "}";
    if (m.is_error) s += " !";
    s += " @" + (m.ts ? std::to_string(*m.ts) : std::string("-"));
    if (with.offset) s += "#" + std::to_string(m.offset);
    out.push_back(s);
  }
  return out;
}

}  // namespace lumivore_core::testing
