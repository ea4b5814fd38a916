// A title with its search matches marked: ranges the text carries between
// « and », else the words of the search query.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumivore::controls {

struct HighlightedText {
  // The text without its marks.
  std::string text;
  // Byte ranges [start, end) of `text`, sorted, not overlapping, each on
  // character boundaries.
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  friend bool operator==(const HighlightedText&, const HighlightedText&) = default;
};

// The marks « and » are removed; a » without an open range is dropped and a
// range still open at the end is discarded. Without a completed mark the
// query's words are found case-insensitively, but only when lower-casing
// keeps every character's length: offsets found in the lower-cased text then
// hold in the shown one.
HighlightedText highlighted_text(std::string_view text, std::string_view query);

}  // namespace lumivore::controls
