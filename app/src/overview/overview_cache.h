// The page's per-range results and the overview.json file that carries them
// across starts. The file is one compact object keyed by a range's length in
// days ("0", "30", "7"), each value a document in the core's JSON form. It
// is only a cache: reading it either yields every document or none.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/overview/overview.h"
#include "base/error.h"

namespace lumivore::overview {

using Document = lumivore_core::overview::Overview;
using SharedDocument = std::shared_ptr<const Document>;

// The page's range choice; its value is the index of the range control.
enum class OverviewRange : std::uint8_t { All = 0, Last30 = 1, Last7 = 2 };
inline constexpr std::size_t kRangeCount = 3;

// The day count handed to the core: 0 (all time), 30, 7.
std::int64_t range_days(OverviewRange range);
// How old a result must be before a change of the index may replace it.
std::chrono::seconds refresh_interval(OverviewRange range);
// The range of a day count, none for counts the page does not offer.
std::optional<OverviewRange> range_of_days(std::int64_t days);
// The range of a control index, none outside 0..2.
std::optional<OverviewRange> range_of_index(int index);

// One finished load of a range.
struct OverviewResult {
  std::vector<std::string> agents_off;  // as `agents_off()` gave them when the load began
  std::chrono::steady_clock::time_point loaded_at;
  SharedDocument doc;
  std::uint64_t generation = 0;  // the Store's seen generation at the load's start
};
using Results = std::array<std::optional<OverviewResult>, kRangeCount>;

// A seeded result's generation: the Store never publishes it.
inline constexpr std::uint64_t kUnknownGeneration = UINT64_MAX;

// The file's content: documents by day count.
using CacheFile = std::map<std::int64_t, Document>;

// The compact text: "{", then "\"<days>\":<document>" joined by ",", "}".
std::string cache_text(const CacheFile& file);
// The strict reader: white space only around one object whose keys are
// exactly JSON integer texts within int64 and whose values are documents;
// any fault anywhere (a repeated key included) rejects the whole text.
lumivore_core::Result<CacheFile> read_cache(std::string_view text);

// Results for ranges 0, 1, 2 from the file's documents under 0, 30 and 7,
// each stamped `stamp` with `agents_off` and an unknown generation; other
// day counts are dropped.
Results seed(const CacheFile& file, const std::vector<std::string>& agents_off,
             std::chrono::steady_clock::time_point stamp);
// A copy of every result's document under its range's day count.
CacheFile rekey(const Results& results);

// <data dir>/overview.json.
std::filesystem::path cache_path(const std::filesystem::path& data_dir);
// The file's documents; a missing, unreadable or damaged file gives none,
// without a word.
CacheFile load_cache_file(const std::filesystem::path& path);
// Writes `text` to the sibling overview.json.tmp and renames it into place,
// so a reader sees the old file or the whole new one. Creates no directory;
// a failed write leaves the old file alone. Returns whether it worked.
bool write_cache_file(const std::filesystem::path& path, std::string_view text);

}  // namespace lumivore::overview
