// The dsh adapter. dsh keeps one directory per session below
// $DSH_HOME/sessions (else ~/.dsh/sessions) holding numbered versions of the
// session's record log, plain JSON Lines or zstd-compressed frame by frame;
// the highest version that opens is the session's log.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "adapters/adapter.h"

namespace lumivore_core::adapters::dsh {

class Dsh final : public Adapter {
 public:
  Dsh();

  model::Agent agent() const override { return model::Agent::Dsh; }
  std::vector<FileRef> discover() const override;
  // For a compressed log `start` counts compressed bytes and always lies on
  // a frame boundary; one that no longer does restarts the log from 0.
  using Adapter::parse;
  Result<model::FileDelta> parse(const FileRef& file, std::uint64_t start, ParseState state,
                                 const LineSource& lines) const override;
  std::vector<std::filesystem::path> roots() const override { return {root_}; }

 private:
  std::filesystem::path root_;
};

// The version of a log file name ("session.jsonl" is 0, "session.v7.jsonl"
// and "session.v7.jsonl.zstd" are 7); none for other names.
std::optional<std::uint32_t> log_version(std::string_view name);

}  // namespace lumivore_core::adapters::dsh
