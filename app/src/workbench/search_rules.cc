/*
 * Implements the search's pure rules: the minimum query length, the filter built from scope and
 * day range, and the folding of the index's hit rows into one group per session. It also steps
 * through a group's sorted, de-duplicated match positions. The last two helpers map a match
 * position onto transcript rows: one finds the folded turn holding it, the other the first row to
 * scroll to.
 */
#include "workbench/search_rules.h"

#include <algorithm>
#include <string>

#include "base/utf8.h"

namespace lumivore::workbench {

namespace model = lumivore_core::model;

// Counts code points, not bytes, so one multi-byte character stays one. Whitespace counts too, so
// two spaces are searchable.
bool searchable(std::string_view text) { return lumivore_core::utf8::count(text) >= 2; }

// Any scope kind other than Agent or Project, starred included, leaves both unset and so reaches
// every session.
SearchFilter search_filter(const ListScope& scope, std::optional<std::int64_t> range_days, std::int64_t now_ms) {
  SearchFilter filter;
  if (scope.kind == ListScope::Kind::Agent) filter.agent = scope.agent;
  if (scope.kind == ListScope::Kind::Project) filter.project = scope.project;
  // For example, a range of 7 at now N gives since = N − 604,800,000.
  if (range_days) filter.since = now_ms - *range_days * kDayMs;
  return filter;
}

std::vector<HitGroup> group_hits(std::span<const SearchHit> hits) {
  std::vector<HitGroup> groups;
  for (const SearchHit& hit : hits) {
    // Linear lookup over the groups built so far; groups keep the order of each session's first
    // hit.
    auto group = std::ranges::find_if(groups, [&](const HitGroup& g) { return g.session.key == hit.session.key; });
    if (group == groups.end()) {
      HitGroup fresh{hit.kind, hit.ts, hit.session, {}, hit.snippet, hit.parent_title};
      // A negative seq is a title row: it starts the group without adding a position.
      if (hit.seq >= 0) fresh.positions.push_back(hit.seq);
      groups.push_back(std::move(fresh));
      continue;
    }
    // Further title rows for a session already grouped add nothing.
    if (hit.seq < 0) continue;
    if (group->positions.empty()) {
      // The group came from its title: the first message match speaks for it.
      group->snippet = hit.snippet;
      group->head_kind = hit.kind;
      group->head_ts = hit.ts;
    }
    group->positions.push_back(hit.seq);
  }
  return groups;
}

std::optional<HitNav> hit_nav_for(const HitGroup& group) {
  if (group.positions.empty()) return std::nullopt;
  HitNav nav{group.session.key, group.positions, 0};
  std::ranges::sort(nav.positions);
  // unique only moves duplicates to the back; the erase drops them.
  const auto [end, last] = std::ranges::unique(nav.positions);
  nav.positions.erase(end, last);
  // Points current at the first-arrived match within the sorted list: arrivals {12, 5, 12} sort to
  // {5, 12}, and 12 sits at index 1.
  nav.current = static_cast<std::size_t>(std::ranges::lower_bound(nav.positions, group.positions.front()) -
                                         nav.positions.begin());
  return nav;
}

void step_hit(HitNav& nav, int delta) {
  if (nav.positions.empty()) return;
  const auto n = static_cast<std::int64_t>(nav.positions.size());
  // C++ % keeps the sign of the dividend, so a negative result is shifted up by n: current 0,
  // delta −1 and n 3 give −1, then 2.
  const std::int64_t next = (static_cast<std::int64_t>(nav.current) + delta) % n;
  nav.current = static_cast<std::size_t>(next < 0 ? next + n : next);
}

std::string hit_counter(const HitNav& nav) { 
  return std::to_string(nav.current + 1) + " / " + std::to_string(nav.positions.size());
 }

std::optional<std::size_t> turn_spanning(std::span<const TranscriptEntry> rows, std::int64_t position) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].kind != EntryKind::Turn) continue;
    // A turn with no children counts as starting before any position; otherwise its first seq must
    // not lie past the position.
    const bool starts_before = rows[i].children.empty() || first_seq(rows[i]) <= position;
    if (starts_before && last_seq(rows[i]) >= position) return i;
  }
  return std::nullopt;
}

std::optional<std::size_t> first_row_reaching(std::span<const TranscriptEntry> rows, std::int64_t position) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // The scan stops at the first row whose last seq reaches the position.
    if (last_seq(rows[i]) >= position) return i;
  }
  return std::nullopt;
}

}  // namespace lumivore::workbench
