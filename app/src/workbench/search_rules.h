// The search's rules: when a text is searched, with which filter, how the
// returned rows become one group per session, and how the matches of an
// opened group are stepped through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/queries.h"
#include "workbench/list_scope.h"
#include "workbench/transcript_entries.h"

namespace lumivore::workbench {

using lumivore_core::index::SearchFilter;
using lumivore_core::index::SearchHit;

inline constexpr std::int64_t kSearchLimit = 400;
inline constexpr std::int64_t kDayMs = 86'400'000;

// At least two characters (code points, not bytes): "中" is not searched, "中文" is.
bool searchable(std::string_view text);

// Starred searches every session; a range of n days reaches back n days from now.
SearchFilter search_filter(const ListScope& scope, std::optional<std::int64_t> range_days, std::int64_t now_ms);

struct HitGroup {
  lumivore_core::model::MsgKind head_kind = lumivore_core::model::MsgKind::Meta;
  std::optional<std::int64_t> head_ts;
  lumivore_core::model::SessionInfo session;
  std::vector<std::int64_t> positions;  // arrival order, duplicates kept; empty for a title-only group
  std::string snippet;
  std::optional<std::string> parent_title;
};

// One group per session in the order of its first row.
std::vector<HitGroup> group_hits(std::span<const SearchHit> hits);

struct HitNav {
  std::string key;
  std::vector<std::int64_t> positions;  // sorted, unique
  std::size_t current = 0;

  std::int64_t position() const { return positions[current]; }
  friend bool operator==(const HitNav&, const HitNav&) = default;
};

// None for a title-only group; else at the first-arrived match.
std::optional<HitNav> hit_nav_for(const HitGroup& group);

// Steps by `delta`, wrapping at both ends.
void step_hit(HitNav& nav, int delta);
// The detail pane's counter, "2 / 5".
std::string hit_counter(const HitNav& nav);

// The folded row spanning `position`, to unfold before revealing it.
std::optional<std::size_t> turn_spanning(std::span<const TranscriptEntry> rows, std::int64_t position);
// The first row reaching `position`, to scroll into view; none past the end.
std::optional<std::size_t> first_row_reaching(std::span<const TranscriptEntry> rows, std::int64_t position);

}  // namespace lumivore::workbench
