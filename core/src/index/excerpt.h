// The excerpt a search hit shows: the first place where a search term
// occurs in the message, the whole matched text between "«" and "»", about
// 40 characters on each side, "…" where the text was cut and line breaks as
// blanks. Taken from the message's text in the program: FTS5's snippet()
// tokenises each whole message again, and its window of trigram tokens cut
// the match itself.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/pcre2_handle.h"

namespace lumivore_core::index {

class ExcerptFinder {
 public:
  // Finds the terms as the trigram index does: literally, in any case.
  explicit ExcerptFinder(const std::vector<std::string_view>& terms);

  // Not const: every match writes the finder's match data.
  std::string excerpt(std::string_view text);

 private:
  std::vector<pcre2::Code> terms_;
  pcre2::MatchData data_;
};

}  // namespace lumivore_core::index
