// The interface through which the scanner, the archive, the watcher and the
// views talk to an agent's log adapter without knowing the agent.
//
// An adapter holds only the paths it resolved when it was built, so every
// operation may run on several threads at once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "adapters/line_reader.h"
#include "model/file_ref.h"
#include "model/parse_state.h"
#include "model/agent.h"
#include "base/error.h"
#include "model/model.h"

namespace lumivore_core::adapters {

class Adapter {
 public:
  virtual ~Adapter() = default;

  virtual model::Agent agent() const = 0;

  // Every unit the adapter can parse now, with size and modification time.
  // Never fails: a missing root gives an empty list, unreadable entries are
  // passed over.
  virtual std::vector<FileRef> discover() const = 0;

  // The delta of `file` from byte `start` on (0 for a new or shrunk file),
  // resuming from `state`, with the lines read from `lines`. The delta's
  // `offset` is where the next parse resumes and its `state` the updated
  // state's JSON text. Adapters that read a store of their own rather than
  // lines ignore `lines`.
  virtual Result<model::FileDelta> parse(const FileRef& file, std::uint64_t start, ParseState state,
                                         const LineSource& lines) const = 0;
  // The same over the log file itself.
  Result<model::FileDelta> parse(const FileRef& file, std::uint64_t start, ParseState state) const {
    return parse(file, start, std::move(state), log_files());
  }

  // Where the agent keeps its logs (directories, or store files); may not
  // exist.
  virtual std::vector<std::filesystem::path> roots() const = 0;
};

// A new list of every adapter, in Agent order, each resolving its roots from
// the environment and the home directory now.
std::vector<std::unique_ptr<Adapter>> adapters();

}  // namespace lumivore_core::adapters
