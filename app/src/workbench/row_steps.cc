/*
 * Computes Remove, Insert and Move steps that turn the keyed rows `before` into `after`. It
 * returns none when either list repeats a key or the steps outnumber limit. Runs of removed rows
 * come first, from the end. Then `place`, each kept row's target position in `after`, is walked
 * from the front, inserting new keys and moving rows until every place[i] equals i.
 */
#include "workbench/row_steps.h"

#include <algorithm>
#include <unordered_map>

namespace lumivore::workbench {

namespace {

using Index = std::unordered_map<std::string_view, std::size_t>;

// Each key's row; none when a key repeats.
std::optional<Index> index_of(std::span<const std::string_view> keys) {
  Index out;
  out.reserve(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // emplace fails on a key already present; a repeated key would make the key-to-row map
    // ambiguous, so no index is given.
    if (!out.emplace(keys[i], i).second) return std::nullopt;
  }
  return out;
}

// Marks a row whose key is absent from `after`; no real position can reach this value.
constexpr std::size_t kGone = static_cast<std::size_t>(-1);

}  // namespace

std::optional<std::vector<RowStep>> row_steps(std::span<const std::string_view> before,
                                              std::span<const std::string_view> after, std::size_t limit) {
  const std::optional<Index> old_rows = index_of(before);
  const std::optional<Index> new_rows = index_of(after);
  if (!old_rows || !new_rows) return std::nullopt;
  std::vector<RowStep> steps;
  // Where each current row belongs in `after`.
  std::vector<std::size_t> place;
  place.reserve(before.size());
  for (const std::string_view key : before) {
    const auto found = new_rows->find(key);
    place.push_back(found == new_rows->end() ? kGone : found->second);
  }
  // Gone rows first, from the end, so the earlier positions hold.
  for (std::size_t end = place.size(); end > 0;) {
    if (place[end - 1] != kGone) {
      --end;
      continue;
    }
    std::size_t start = end - 1;
    while (start > 0 && place[start - 1] == kGone) --start;
    steps.push_back({RowStep::Kind::Remove, start, end - start, 0});
    // Checked after every step so that a large change gives up early.
    if (steps.size() > limit) return std::nullopt;
    end = start;
  }
  std::erase(place, kGone);
  for (std::size_t i = 0; i < after.size();) {
    // A row already at its target position needs no step.
    if (i < place.size() && place[i] == i) {
      ++i;
      continue;
    }
    if (!old_rows->contains(after[i])) {
      std::size_t count = 1;
      while (i + count < after.size() && !old_rows->contains(after[i + count])) ++count;
      std::vector<std::size_t> added(count);
      for (std::size_t k = 0; k < count; ++k) added[k] = i + k;
      place.insert(place.begin() + static_cast<std::ptrdiff_t>(i), added.begin(), added.end());
      steps.push_back({RowStep::Kind::Insert, i, count, 0});
      i += count;
    } else {
      // The key at after[i] is also in before, so target i is held later in `place`. It is rotated
      // forward to i, recorded as a Move of one row from `from`. For example, place [1, 0] at i =
      // 0 gives from = 1 and becomes [0, 1].
      const auto from = static_cast<std::size_t>(std::find(place.begin() + static_cast<std::ptrdiff_t>(i), place.end(), i) -
                                                 place.begin());
      std::rotate(place.begin() + static_cast<std::ptrdiff_t>(i), place.begin() + static_cast<std::ptrdiff_t>(from),
                  place.begin() + static_cast<std::ptrdiff_t>(from) + 1);
      steps.push_back({RowStep::Kind::Move, i, 1, from});
      ++i;
    }
    if (steps.size() > limit) return std::nullopt;
  }
  return steps;
}

}  // namespace lumivore::workbench
