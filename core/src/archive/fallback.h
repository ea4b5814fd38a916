// Reading archived lines back, for logs whose file may be gone: the replay
// of a vanished log and single lines at a known offset.
// Only reads: the archive is written by the archive sync. Every call opens
// its own read-only connection, so it is safe on any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "adapters/line_reader.h"
#include "base/error.h"

namespace lumivore_core::archive {

// "archive.db" beside the default index path: the archive of readers that
// are handed no other.
std::filesystem::path location();

// The archive held the file; `end` is the larger of its archived offset and
// the requested start.
struct Archived {
  std::uint64_t end = 0;
};
// The archive cannot be opened, has no record of the file, or the lookup
// failed; `start` is the requested start.
struct NotArchived {
  std::uint64_t start = 0;
};
// Or the error of reading the archived chunks.
using FallbackOutcome = std::variant<Archived, NotArchived, Error>;

// Calls `callback` with every line of `path` archived in `archive` whose
// source offset is at or after `start`, in source order, each as stored
// (ending with its line feed; a large inline blob may be replaced by the
// omitted marker) and with its offset in the source log. Lines delivered
// before an error stay delivered. Opens the archive read-only for the call;
// safe on any thread.
FallbackOutcome fallback_lines(const std::filesystem::path& archive, const std::filesystem::path& path,
                               std::uint64_t start, adapters::LineCallback callback);

// The archived copies of logs, as a parse's line source: fallback_lines over
// one archive, a log it has no record of being the not-found error.
class ArchivedLines final : public adapters::LineSource {
 public:
  explicit ArchivedLines(std::filesystem::path archive) : archive_(std::move(archive)) {}
  Result<adapters::LinesRead> lines(const std::filesystem::path& path, std::uint64_t start,
                                    adapters::LineCallback callback) const override;

 private:
  std::filesystem::path archive_;
};

// The log itself, or its archived copy once the log is gone.
class LogOrArchive final : public adapters::LineSource {
 public:
  explicit LogOrArchive(std::filesystem::path archive) : archived_(std::move(archive)) {}
  Result<adapters::LinesRead> lines(const std::filesystem::path& path, std::uint64_t start,
                                    adapters::LineCallback callback) const override;

 private:
  ArchivedLines archived_;
};

// The line of `path` that starts at byte `offset`, "\n" included (the
// last line of a log may lack it): from the log when it can be opened, even
// when the offset lies past its end, else from the archive. Any failure
// gives none.
std::optional<std::string> read_line_at(const std::filesystem::path& path, std::uint64_t offset);

}  // namespace lumivore_core::archive
