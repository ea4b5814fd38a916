// The Grok adapter. Grok writes one directory per session below
// ~/.grok/sessions/<project>/<session>/: an event log updates.jsonl that
// streams messages in chunks, a summary.json rewritten as the session goes,
// and subagents/<id>/meta.json for each sub-agent session it started.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "adapters/adapter.h"

namespace lumivore_core::adapters::grok {

class Grok final : public Adapter {
 public:
  Grok();

  model::Agent agent() const override { return model::Agent::Grok; }
  std::vector<FileRef> discover() const override;
  using Adapter::parse;
  Result<model::FileDelta> parse(const FileRef& file, std::uint64_t start, ParseState state,
                                 const LineSource& lines) const override;
  std::vector<std::filesystem::path> roots() const override { return {root_}; }

 private:
  std::filesystem::path root_;
};

}  // namespace lumivore_core::adapters::grok
