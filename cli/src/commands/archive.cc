/*
 * Runs the archive subcommand. It syncs the agents' logs into archive.db beside the index and
 * shows a progress line while files are copied. It then prints a summary to stderr and lists each
 * log that failed. Finally it reopens the archive read-only to print its size on stdout, and
 * returns an error if any log failed.
 */
#include "commands/archive.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <string>

#include "archive/archive.h"
#include "index/path.h"
#include "failures.h"
#include "format.h"
#include "progress.h"

namespace lumivore_cli {

using lumivore_core::Result;
namespace archive = lumivore_core::archive;

Result<void> archive_command(const Invocation& inv) {
  const auto start = std::chrono::steady_clock::now();
  // archive.db sits next to the index, so moving the index with LUMIVORE_DB moves the archive too.
  const std::filesystem::path path = lumivore_core::index::sibling(inv.index_path, "archive.db");
  const ProgressLine line;
  const archive::SyncProgress progress = [&line](std::uint64_t done, std::uint64_t total) {
    // When there is nothing to copy the total is 0 and no progress text appears, as in a sync
    // after the logs vanish.
    if (total == 0) return;
    line.show("archiving " + std::to_string(done) + "/" + std::to_string(total) + " files");
  };
  LV_TRY(const archive::SyncStats stats, archive::sync_all(path, progress));
  const auto elapsed = std::chrono::steady_clock::now() - start;
  // line.end() closes any progress line before the summary starts. Byte counts are shown in
  // decimal MB with %.0f, so 1.1e6 bytes prints as "1 MB".
  std::fprintf(stderr,
               "%s%" PRIu64 " logs checked, %" PRIu64 " archived (%.0f MB read), %" PRIu64 " merged, %" PRIu64
               " newly gone in %s\n",
               line.end(), stats.checked, stats.archived, static_cast<double>(stats.read_bytes) / 1e6, stats.merged,
               stats.newly_gone, elapsed_text(elapsed, 1).c_str());

  // Both singular and plural labels are passed so that the failure heading reads right for any
  // count.
  print_failures(stats.failures_total, std::span<const archive::SyncFailure>(stats.failures), "archive error",
                 "archive errors");

  // The size is read after the sync from a fresh read-only handle.
  LV_TRY(archive::Archive ro, archive::Archive::open_ro(path));
  LV_TRY(const archive::ArchiveSize size, ro.size());
  std::printf("archive: %" PRId64 " files (%" PRId64 " gone) · %.0f MB of logs stored in %.0f MB (%" PRId64
              " chunks) · %s\n",
              size.files, size.gone, static_cast<double>(size.logged_bytes) / 1e6,
              static_cast<double>(size.stored_bytes) / 1e6, size.chunks, path.c_str());
  // A log left out is retried by the next sync, but this one did not do
  // its work.
  if (stats.failures_total > 0) {
    // This runs after all output has been printed, e.g. "the archive is not complete: 1 archive
    // error (listed above)", giving status 1.
    return lumivore_core::fail("the archive is not complete: " + std::to_string(stats.failures_total) +
                               (stats.failures_total == 1 ? " archive error" : " archive errors") + " (listed above)");
  }
  return {};
}

}  // namespace lumivore_cli
