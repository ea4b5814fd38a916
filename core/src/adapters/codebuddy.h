// The adapter of CodeBuddy and WorkBuddy, which write the same log format in
// different places: projects/<project>/<session>.jsonl, and a sub-agent's
// log below <session>/subagents/.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "adapters/adapter.h"

namespace lumivore_core::adapters::codebuddy {

class CodeBuddy final : public Adapter {
 public:
  // <CODEBUDDY_CONFIG_DIR>/projects, else ~/.codebuddy/projects.
  static CodeBuddy codebuddy();
  // ~/.workbuddy/projects.
  static CodeBuddy workbuddy();

  CodeBuddy(std::filesystem::path root, model::Agent agent) : root_(std::move(root)), agent_(agent) {}

  model::Agent agent() const override { return agent_; }
  std::vector<FileRef> discover() const override;
  using Adapter::parse;
  Result<model::FileDelta> parse(const FileRef& file, std::uint64_t start, ParseState state,
                                 const LineSource& lines) const override;
  std::vector<std::filesystem::path> roots() const override { return {root_}; }

 private:
  std::filesystem::path root_;
  model::Agent agent_;
};

}  // namespace lumivore_core::adapters::codebuddy
