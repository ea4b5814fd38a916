// One dsh record log read the way a scan reads it, in two growths
// (log_read.h: through files or in memory): plain, and the raw bytes taken
// for a compressed log, which is how a corrupt frame arrives (in memory, a
// compressed log whose file is gone, its lines coming from the archive).
// Through files also compressed one frame per line, as dsh writes it.
#include <zstd.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "adapters/dsh.h"
#include "harness/checks.h"
#include "harness/fuzz_home.h"
#include "harness/log_read.h"

namespace {

// Each line (its line feed kept) as a zstd frame of its own.
std::string frames(std::string_view text) {
  std::string out;
  while (!text.empty()) {
    const std::size_t lf = text.find('\n');
    const std::string_view line = text.substr(0, lf == std::string_view::npos ? text.size() : lf + 1);
    text.remove_prefix(line.size());
    std::string frame(ZSTD_compressBound(line.size()), '\0');
    const std::size_t n = ZSTD_compress(frame.data(), frame.size(), line.data(), line.size(), 1);
    lumivore_fuzz::check(!ZSTD_isError(n));
    out.append(frame, 0, n);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumivore_fuzz;
  using lumivore_core::model::Agent;
  static const auto session = fuzz_home() / "home" / ".dsh" / "sessions" / "s-1";
  static const lumivore_core::adapters::dsh::Dsh adapter;
  static const ScanOptions compressed{.agent = Agent::Dsh, .line_offsets = false};
  static const LogForm forms[] = {{adapter, session / "session.jsonl", {.agent = Agent::Dsh}},
                                  {adapter, session / "session.v2.jsonl.zstd", compressed}};
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  read_log(forms, input);
  if (reads_files()) scan_in_two({adapter, session / "session.v1.jsonl.zstd", compressed}, frames(input));
  return 0;
}
