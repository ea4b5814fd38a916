// Test helper: a delta's messages as readable lines, so a test compares
// what a parse wrote in one expectation.
#pragma once

#include <string>
#include <vector>

#include "model/model.h"

namespace lumivore_core::testing {

struct Describe {
  bool offset = false;  // "<offset> " first
  bool detail = false;  // " | <detail>" after the text
  bool ts = true;       // " @<ts>", or " @-" without a time
};

// One line per message: "kind [name] text", " !" for an error, with the
// parts that `what` asks for.
inline std::vector<std::string> describe_messages(const model::FileDelta& d, Describe what = {}) {
  std::vector<std::string> out;
  for (const model::MsgRow& m : d.messages) {
    std::string s;
    if (what.offset) s += std::to_string(m.offset) + " ";
    s += model::to_text(m.kind);
    if (m.name) s += " [" + *m.name + "]";
    s += " " + m.text;
    if (what.detail && m.detail) s += " | " + *m.detail;
    if (m.is_error) s += " !";
    if (what.ts) s += " @" + (m.ts ? std::to_string(*m.ts) : std::string("-"));
    out.push_back(std::move(s));
  }
  return out;
}

}  // namespace lumivore_core::testing
