#include "overview/overview_cache.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <memory>
#include <system_error>

#include "base/json_unique.h"
#include "base/private_files.h"

namespace lumivore::overview {

namespace core = lumivore_core::overview;
using lumivore_core::fail;
using lumivore_core::Result;

namespace {

constexpr std::array<std::int64_t, kRangeCount> kDays{0, 30, 7};
constexpr std::array<std::chrono::seconds, kRangeCount> kIntervals{std::chrono::seconds(300),
                                                                  std::chrono::seconds(120),
                                                                  std::chrono::seconds(60)};

bool is_json_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A key is the whole text of a JSON integer: an optional minus, then "0"
// or a digit run without a leading zero.
std::optional<std::int64_t> key_days(std::string_view key) {
  std::string_view digits = key;
  if (digits.starts_with('-')) digits.remove_prefix(1);
  if (digits.empty() || (digits.size() > 1 && digits.front() == '0')) return std::nullopt;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), value);
  if (ec != std::errc() || end != key.data() + key.size()) return std::nullopt;
  return value;
}

}  // namespace

std::int64_t range_days(OverviewRange range) { return kDays[static_cast<std::size_t>(range)]; }

std::chrono::seconds refresh_interval(OverviewRange range) { return kIntervals[static_cast<std::size_t>(range)]; }

std::optional<OverviewRange> range_of_days(std::int64_t days) {
  for (std::size_t i = 0; i < kRangeCount; ++i) {
    if (kDays[i] == days) return static_cast<OverviewRange>(i);
  }
  return std::nullopt;
}

std::optional<OverviewRange> range_of_index(int index) {
  if (index < 0 || index >= static_cast<int>(kRangeCount)) return std::nullopt;
  return static_cast<OverviewRange>(index);
}

std::string cache_text(const CacheFile& file) {
  std::string out = "{";
  bool first = true;
  for (const auto& [days, doc] : file) {
    if (!first) out += ',';
    first = false;
    out += '"';
    out += std::to_string(days);
    out += "\":";
    out += core::to_text(doc);
  }
  out += '}';
  return out;
}

Result<CacheFile> read_cache(std::string_view text) {
  // nlohmann skips a byte-order mark; the file allows white space only.
  std::size_t start = 0;
  while (start < text.size() && is_json_space(text[start])) ++start;
  if (start == text.size() || text[start] != '{') return fail("overview cache: not an object");
  LV_TRY(const lumivore_core::json::Json top, lumivore_core::json::parse_unique(text.substr(start)));
  if (!top.is_object()) return fail("overview cache: not an object");
  CacheFile file;
  for (const auto& [key, value] : top.items()) {
    const std::optional<std::int64_t> days = key_days(key);
    if (!days) return fail("overview cache: key \"" + key + "\" is not a day count");
    LV_TRY(Document doc, core::from_json(value).context("overview cache: document \"" + key + "\""));
    file.insert_or_assign(*days, std::move(doc));
  }
  return file;
}

Results seed(const CacheFile& file, const std::vector<std::string>& agents_off,
             std::chrono::steady_clock::time_point stamp) {
  Results results;
  for (std::size_t i = 0; i < kRangeCount; ++i) {
    const auto it = file.find(kDays[i]);
    if (it == file.end()) continue;
    results[i] = OverviewResult{agents_off, stamp, std::make_shared<const Document>(it->second), kUnknownGeneration};
  }
  return results;
}

CacheFile rekey(const Results& results) {
  CacheFile file;
  for (std::size_t i = 0; i < kRangeCount; ++i) {
    if (results[i] && results[i]->doc) file.insert_or_assign(kDays[i], *results[i]->doc);
  }
  return file;
}

std::filesystem::path cache_path(const std::filesystem::path& data_dir) { return data_dir / "overview.json"; }

CacheFile load_cache_file(const std::filesystem::path& path) {
  // stdio rather than a stream: libstdc++ throws when the path is a directory.
  std::unique_ptr<std::FILE, decltype(&std::fclose)> in(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!in) return {};
  std::string text;
  char buf[1 << 16];
  std::size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, in.get())) > 0) text.append(buf, n);
  if (std::ferror(in.get())) return {};
  auto file = read_cache(text);
  return file ? std::move(*file) : CacheFile{};
}

bool write_cache_file(const std::filesystem::path& path, std::string_view text) {
  std::filesystem::path tmp = path;
  tmp.replace_extension("json.tmp");
  std::error_code ec;
  lumivore_core::private_files::create_file(tmp);
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (!out) {
      std::filesystem::remove(tmp, ec);
      return false;
    }
  }
  std::filesystem::rename(tmp, path, ec);
  return !ec;
}

}  // namespace lumivore::overview
