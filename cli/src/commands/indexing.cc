#include "commands/indexing.h"

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "adapters/adapter.h"
#include "failures.h"
#include "format.h"
#include "progress.h"
#include "base/paths.h"
#include "scan/scanner.h"
#include "scan/writer.h"

namespace lumivore_cli {

using lumivore_core::Result;

namespace {

const char* plural(std::uint64_t n, const char* one, const char* many) { return n == 1 ? one : many; }

}  // namespace

Result<void> scan_command(const Invocation& inv) {
  LV_TRY(lumivore_core::scan::Scanner scanner, lumivore_core::scan::Scanner::open(inv.index_path));
  const ProgressLine line;
  if (line.terminal()) {
    scanner.set_on_wait([] {
      std::fputs("waiting for another scan\n", stderr);
      std::fflush(stderr);
    });
  }
  const lumivore_core::scan::Progress progress = [&line](std::uint64_t done, std::uint64_t total) {
    line.show("parsed " + std::to_string(done) + "/" + std::to_string(total) + " files");
  };
  LV_TRY(const lumivore_core::scan::ScanStats stats, scanner.scan(progress));
  std::fprintf(stderr, "%s%" PRIu64 " files discovered, %" PRIu64 " parsed (%" PRIu64 " %s): %" PRIu64
                       " messages, %" PRIu64 " usage rows in %s\n",
               line.end(), stats.discovered, stats.parsed, stats.errors, plural(stats.errors, "error", "errors"),
               stats.messages, stats.usage_rows, elapsed_text(stats.elapsed, 1).c_str());
  // The logs the pass could not read whole: those whose parse failed (the
  // summary's errors) and those read with lines lost.
  print_failures(stats.failures_total, std::span<const lumivore_core::scan::ScanFailure>(stats.failures),
                 "log not read whole", "logs not read whole");
  // The process ends here: the log is truncated for the size below, but
  // handing freed memory back to the system would only cost time.
  if (stats.parsed >= lumivore_core::scan::kShrinkJobs) scanner.shrink();
  std::fprintf(stderr, "index: %s (%.0f MB)\n", inv.index_path.c_str(),
               static_cast<double>(scanner.writer().disk_size()) / 1e6);
  if (stats.discovered == 0)
    std::fputs("no agent logs found: `lumivore-cli paths` shows where each agent's logs are looked for\n", stderr);
  return {};
}

Result<void> paths_command(const Invocation& inv) {
  const lumivore_core::paths::DataDir data = lumivore_core::paths::locate_data_dir();
  std::printf("data   %s\n       (%s)\n", data.path.c_str(), data.reason.c_str());
  std::printf("index  %s\n", inv.index_path.c_str());
  for (const auto& adapter : lumivore_core::adapters::adapters()) {
    const std::string id(adapter->agent().id());
    for (const std::filesystem::path& root : adapter->roots()) {
      std::error_code ec;
      const bool exists = std::filesystem::status(root, ec).type() != std::filesystem::file_type::not_found && !ec;
      std::printf("%s %-9s %s\n", exists ? "✓" : "·", id.c_str(), root.c_str());
    }
  }
  return {};
}

}  // namespace lumivore_cli
