// The floor a scan is measured against: read every complete line of every
// JSON Lines log below a directory and parse it as JSON, on as many threads
// as the scanner's parse pool has, writing nothing.
//
//   lumivore-parse-floor <dir> [threads]
//
// Prints one line: files=N lines=N bytes=N invalid=N seconds=S threads=N
#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/parallel_for_each.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/logjson.h"

namespace {

namespace fs = std::filesystem;

struct Totals {
  std::atomic<std::uint64_t> lines{0};
  std::atomic<std::uint64_t> bytes{0};
  std::atomic<std::uint64_t> invalid{0};
};

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// Reads through a 256 KiB buffer, as the adapters' line reader does, and
// parses each line that ends with "\n"; a torn last line is left alone.
void parse_file(const fs::path& path, Totals& totals) {
  thread_local lumivore_core::logjson::LineParser parser;
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "rb"));
  if (!f) return;
  std::vector<char> buf(256 * 1024);
  std::string carry;
  std::uint64_t lines = 0, bytes = 0, invalid = 0;
  for (;;) {
    const std::size_t n = std::fread(buf.data(), 1, buf.size(), f.get());
    if (n == 0) break;
    std::string_view chunk(buf.data(), n);
    while (!chunk.empty()) {
      const std::size_t nl = chunk.find('\n');
      if (nl == std::string_view::npos) {
        carry.append(chunk);
        break;
      }
      std::string_view line = chunk.substr(0, nl + 1);
      if (!carry.empty()) {
        carry.append(line);
        line = carry;
      }
      if (!parser.parse(line)) ++invalid;
      ++lines;
      bytes += line.size();
      chunk.remove_prefix(nl + 1);
      carry.clear();
    }
  }
  totals.lines += lines;
  totals.bytes += bytes;
  totals.invalid += invalid;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: lumivore-parse-floor <dir> [threads]\n");
    return 2;
  }
  const unsigned hw = std::thread::hardware_concurrency();
  std::size_t threads = std::clamp<std::size_t>(hw / 2, 2, 4);
  if (argc > 2) threads = std::max<std::size_t>(1, std::strtoull(argv[2], nullptr, 10));
  const auto start = std::chrono::steady_clock::now();

  std::vector<fs::path> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(argv[1], ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->is_regular_file(ec) && it->path().extension() == ".jsonl") files.push_back(it->path());
  }
  Totals totals;
  {
    tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
    tbb::parallel_for_each(files.begin(), files.end(), [&](const fs::path& p) { parse_file(p, totals); });
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("files=%zu lines=%" PRIu64 " bytes=%" PRIu64 " invalid=%" PRIu64 " seconds=%.3f threads=%zu\n",
              files.size(), totals.lines.load(), totals.bytes.load(), totals.invalid.load(), seconds, threads);
  return 0;
}
