// UTF-8 helpers. Texts from logs, paths and process output may hold invalid
// bytes; `lossy` makes them valid, and the counting helpers assume valid
// UTF-8 (what `lossy` returns).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lumivore_core::utf8 {

// True when `bytes` is well-formed UTF-8 (no surrogates, no overlong forms).
bool valid(std::string_view bytes);

// Replaces every maximal invalid subsequence by U+FFFD, as the Unicode
// standard recommends (one replacement per maximal subpart).
std::string lossy(std::string_view bytes);

// Number of Unicode scalar values.
std::size_t count(std::string_view text);

// Byte length of the first `n` scalar values (the whole text when shorter).
std::size_t prefix_bytes(std::string_view text, std::size_t n);

// Strips leading and trailing characters with the Unicode White_Space property.
std::string_view trim(std::string_view text);
std::string_view trim_start(std::string_view text);
std::string_view trim_end(std::string_view text);

// The pieces between runs of Unicode white space, in order; none for a text
// of white space only. The views point into `text`.
std::vector<std::string_view> split_white_space(std::string_view text);

// True for code points with the Unicode White_Space property.
bool is_white_space(char32_t c);

// Lower-cases ASCII letters only; every other byte stays as it is.
std::string ascii_lower(std::string_view text);

// Appends the UTF-8 form of a scalar value.
void append(std::string& out, char32_t c);

}  // namespace lumivore_core::utf8
