// How a list view's rows turn from one answer into the next by removals,
// insertions and moves, so the rows that stayed keep their delegates and the
// view its place. Rows are told apart by a unique key.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace lumivore::workbench {

struct RowStep {
  enum class Kind { Remove, Insert, Move };
  Kind kind = Kind::Remove;
  // Remove: `count` rows at `at`. Insert: `count` rows of the new list from
  // its row `at`, placed at `at`. Move: the row at `from` to `at`.
  std::size_t at = 0;
  std::size_t count = 1;
  std::size_t from = 0;
  friend bool operator==(const RowStep&, const RowStep&) = default;
};

// The steps that, applied in order to `before`, leave its keys as `after`;
// none when a key repeats or more than `limit` steps would be needed (a
// reset costs less then).
std::optional<std::vector<RowStep>> row_steps(std::span<const std::string_view> before,
                                              std::span<const std::string_view> after, std::size_t limit);

}  // namespace lumivore::workbench
