// How an answer points back at the sessions it came from: the model writes
// source numbers in square brackets ("[2]", "[1, 3]"); listed numbers become
// "cite:n" links, the answer's cited sources are those it links, and a
// clicked "cite:n" names the session of source n.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/history.h"

namespace lumivore::ask {

using lumivore_core::history::Source;

// The numbers of one bracket group, split at ",", "，", "、" and blanks,
// empty pieces skipped, each an optional "+" and ASCII digits. Stops at the
// first piece that is not such a number (or overflows 64 bits).
std::vector<std::uint64_t> ask_text_split_pieces(std::string_view text);

// Every bracket group of listed numbers, outside code fences and inline
// code and not followed by "(", becomes one "[[n]](cite:n)" per number.
// Lines split at line feeds only; the line structure is kept.
std::string rewrite_citations(std::string_view text, std::span<const Source> sources);

// Whether the text links source `n` ("(cite:n)").
bool answer_cites(std::string_view text, std::uint64_t n);

// The sources the text links, in source order, each once.
std::vector<Source> ask_cited_sources(std::span<const Source> sources, std::string_view text);

// What the answer shows under it: the cited sources, or all of them when
// none is cited.
std::vector<Source> shown_sources(std::span<const Source> sources, std::string_view rewritten);

// (number, title) of every source, in order.
std::vector<std::pair<std::uint64_t, std::string>> ask_source_titles(std::span<const Source> sources);

// The text's characters; a byte that starts no valid sequence reads as
// U+FFFD.
std::vector<char32_t> ask_text_chars(std::string_view text);

// The session key a clicked "cite:n" (or "cite:+n") names, when source n is
// listed; none for any other link.
std::optional<std::string> cited_key(std::span<const Source> sources, std::string_view url);

}  // namespace lumivore::ask
