// Writes a corpus of real agent logs: the repository's fixture logs (Claude
// Code with its sub-agents, Codex, Pi, Oh My Pi) copied until the corpus
// reaches a size. Each copy is its own set of sessions, a day earlier than
// the one before: every UUID in a log's path and text becomes a new one,
// and every ISO date-time in its text moves back by the copy's days.
//
//   lumivore-fixture-corpus <repository> <out dir> <size in MB>
//
// Laid out as the agents keep their logs in a home folder: <out>/.claude,
// <out>/.codex, <out>/.pi and <out>/.omp, so <out> serves as the home.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Source {
  fs::path from;  // below the repository
  fs::path to;    // below the corpus
};

const Source kSources[] = {
    {"app/testdata/fixtures/claude/projects", ".claude/projects"},
    {"app/testdata/fixtures/codex/sessions", ".codex/sessions"},
    {"app/testdata/fixtures/pi/agent/sessions", ".pi/agent/sessions"},
    {"core/src/adapters/testdata/real/omp/agent/sessions", ".omp/agent/sessions"},
};

struct Log {
  fs::path from;
  fs::path to;  // below the corpus, before the copy's ids
  std::string text;
};

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// 8-4-4-4-12 hex digits.
bool uuid_at(std::string_view s, std::size_t i) {
  if (i + 36 > s.size()) return false;
  for (std::size_t k = 0; k < 36; ++k) {
    const bool dash = k == 8 || k == 13 || k == 18 || k == 23;
    if (dash ? s[i + k] != '-' : !is_hex(s[i + k])) return false;
  }
  return true;
}

// YYYY-MM-DDTHH:MM:SS
bool date_time_at(std::string_view s, std::size_t i) {
  if (i + 19 > s.size()) return false;
  static constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:dd";
  for (std::size_t k = 0; k < kShape.size(); ++k) {
    if (kShape[k] == 'd' ? !is_digit(s[i + k]) : s[i + k] != kShape[k]) return false;
  }
  return true;
}

int number(std::string_view s, std::size_t i, std::size_t n) {
  int v = 0;
  for (std::size_t k = 0; k < n; ++k) v = v * 10 + (s[i + k] - '0');
  return v;
}

// The copy's own form of a UUID: its last twelve digits mixed with the copy.
void append_uuid(std::string& out, std::string_view uuid, std::uint64_t copy) {
  out.append(uuid.substr(0, 24));
  std::uint64_t h = copy * 0x9E3779B97F4A7C15ull;
  for (const char c : uuid.substr(24)) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
  char tail[13];
  std::snprintf(tail, sizeof tail, "%012llx", static_cast<unsigned long long>(h & 0xFFFFFFFFFFFFull));
  out.append(tail, 12);
}

void append_shifted(std::string& out, std::string_view s, std::size_t i, int days) {
  std::tm t{};
  t.tm_year = number(s, i, 4) - 1900;
  t.tm_mon = number(s, i + 5, 2) - 1;
  t.tm_mday = number(s, i + 8, 2) - days;
  t.tm_hour = number(s, i + 11, 2);
  t.tm_min = number(s, i + 14, 2);
  t.tm_sec = number(s, i + 17, 2);
  const std::time_t when = timegm(&t);
  std::tm back{};
  gmtime_r(&when, &back);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", back.tm_year + 1900, back.tm_mon + 1,
                back.tm_mday, back.tm_hour, back.tm_min, back.tm_sec);
  out.append(text, 19);
}

std::string rewrite(std::string_view s, std::uint64_t copy, bool shift_times) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    if (is_hex(s[i]) && uuid_at(s, i)) {
      append_uuid(out, s.substr(i, 36), copy);
      i += 36;
    } else if (shift_times && is_digit(s[i]) && date_time_at(s, i)) {
      append_shifted(out, s, i, static_cast<int>(copy));
      i += 19;
    } else {
      out += s[i++];
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: lumivore-fixture-corpus <repository> <out dir> <size in MB>\n");
    return 2;
  }
  const fs::path repo = argv[1];
  const fs::path out = argv[2];
  const std::uintmax_t target = std::strtoull(argv[3], nullptr, 10) * 1000 * 1000;

  std::vector<Log> logs;
  std::uintmax_t copy_bytes = 0;
  for (const Source& source : kSources) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(repo / source.from, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
      if (!it->is_regular_file() || it->path().extension() != ".jsonl") continue;
      std::ifstream in(it->path(), std::ios::binary);
      Log log{it->path(), source.to / it->path().lexically_relative(repo / source.from),
              std::string(std::istreambuf_iterator<char>(in), {})};
      copy_bytes += log.text.size();
      logs.push_back(std::move(log));
    }
    if (ec) {
      std::fprintf(stderr, "lumivore-fixture-corpus: %s: %s\n", (repo / source.from).c_str(), ec.message().c_str());
      return 1;
    }
  }
  if (copy_bytes == 0) {
    std::fprintf(stderr, "lumivore-fixture-corpus: no fixture logs below %s\n", repo.c_str());
    return 1;
  }

  std::uintmax_t written = 0;
  for (std::uint64_t copy = 0; written < target; ++copy) {
    for (const Log& log : logs) {
      const fs::path path = out / rewrite(log.to.string(), copy, false);
      fs::create_directories(path.parent_path());
      const std::string text = rewrite(log.text, copy, true);
      std::ofstream file(path, std::ios::binary | std::ios::trunc);
      file.write(text.data(), static_cast<std::streamsize>(text.size()));
      if (!file) {
        std::fprintf(stderr, "lumivore-fixture-corpus: cannot write %s\n", path.c_str());
        return 1;
      }
      written += text.size();
    }
  }
  std::printf("%ju bytes in %zu logs a copy, %ju MB written\n", copy_bytes, logs.size(), written / 1000000);
  return 0;
}
