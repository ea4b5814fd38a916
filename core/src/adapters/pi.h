// The adapter of the pi family (pi, omp, PopAgent), which share one log
// format: one JSON Lines file per session somewhere below a sessions
// directory; a sub-agent's log lives in a directory named after its parent
// session's file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "adapters/adapter.h"

namespace lumivore_core::adapters::pi {

class Pi final : public Adapter {
 public:
  // PI_CODING_AGENT_SESSION_DIR itself, else <PI_CODING_AGENT_DIR>/sessions,
  // else ~/.pi/agent/sessions.
  static Pi pi();
  // <base>/agent/sessions and the same below every profile in
  // <base>/profiles, sorted; base is ~/<PI_CONFIG_DIR>, else ~/.omp.
  static Pi omp();
  // ~/.popagent/sessions.
  static Pi popagent();

  Pi(std::vector<std::filesystem::path> roots, model::Agent agent) : roots_(std::move(roots)), agent_(agent) {}

  model::Agent agent() const override { return agent_; }
  std::vector<FileRef> discover() const override;
  using Adapter::parse;
  Result<model::FileDelta> parse(const FileRef& file, std::uint64_t start, ParseState state,
                                 const LineSource& lines) const override;
  std::vector<std::filesystem::path> roots() const override { return roots_; }

 private:
  std::vector<std::filesystem::path> roots_;
  model::Agent agent_;
};

// A variable's path, "~/" expanded to the home directory; none when unset,
// empty or not valid UTF-8.
std::optional<std::filesystem::path> env_dir(std::string_view name);

// The session id in a log's name: the stem after its first "_"
// ("2024-01-01T00-00-00_abc.jsonl" gives "abc"), else the whole stem.
std::string session_id(const std::filesystem::path& path);

}  // namespace lumivore_core::adapters::pi
