// The Kimi Code adapter. Kimi Code keeps each session in a directory of its
// own, <root>/<group>/<session id>/, with the session's metadata in
// state.json and one wire log per agent in agents/<agent id>/wire.jsonl;
// agent "main" is the session itself, every other agent a sub-agent keyed
// under it ("kimi:<session>/<agent>").
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "adapters/adapter.h"

namespace lumivore_core::adapters::kimi {

class Kimi final : public Adapter {
 public:
  // "sessions" below KIMI_CODE_HOME, else below ~/.kimi-code.
  Kimi();

  model::Agent agent() const override { return model::Agent::Kimi; }
  std::vector<FileRef> discover() const override;
  using Adapter::parse;
  Result<model::FileDelta> parse(const FileRef& file, std::uint64_t start, ParseState state,
                                 const LineSource& lines) const override;
  std::vector<std::filesystem::path> roots() const override { return {root_}; }

 private:
  std::filesystem::path root_;
};

}  // namespace lumivore_core::adapters::kimi
