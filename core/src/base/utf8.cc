/*
 * Implements the UTF-8 helpers around one validator, sequence_length. It checks the sequence at an
 * offset against the well-formed byte ranges and, when that fails, reports the span of the maximal
 * invalid subpart. valid and lossy walk the text with it, and lossy writes one replacement per
 * subpart. Trimming and splitting decode each valid sequence with decode_at to test for
 * White_Space. count and prefix_bytes look only at lead and continuation bits, so they rely on
 * valid input.
 */
#include "base/utf8.h"

namespace lumivore_core::utf8 {
namespace {

// What lossy writes in place of each maximal invalid subpart.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the valid sequence starting at s[i], or 0 when s[i] starts an
// invalid one; `*maximal` receives how many bytes the maximal invalid
// subpart spans (at least 1).
std::size_t sequence_length(std::string_view s, std::size_t i, std::size_t* maximal) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b0 = byte(i);
  *maximal = 1;
  // An ASCII byte is a complete sequence on its own.
  if (b0 < 0x80) return 1;
  std::size_t need;
  unsigned char lo = 0x80, hi = 0xBF;
  // Leads C0 and C1 could only start overlong two-byte forms, so two-byte leads begin at C2.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    // lo and hi narrow only the second byte. E0 needs A0 or more to exclude overlong forms, ED
    // allows at most 9F to exclude surrogates, F0 needs 90 or more, and F4 allows at most 8F to
    // stay at or below U+10FFFF.
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  for (std::size_t k = 1; k <= need; ++k) {
    // A sequence cut off by the end of the text is invalid. maximal keeps the bytes matched so
    // far, so a truncated sequence counts as a single subpart.
    if (i + k >= s.size()) return 0;
    const unsigned char b = byte(i + k);
    const unsigned char l = k == 1 ? lo : 0x80;
    const unsigned char h = k == 1 ? hi : 0xBF;
    // Each accepted continuation byte extends the subpart, so the first bad byte ends it. For E4
    // B8 followed by x, maximal is 2 and x is read afresh on the next step.
    if (b < l || b > h) return 0;
    *maximal = k + 1;
  }
  return need + 1;
}

// Expects len bytes at i that sequence_length has accepted. The masks keep the payload bits of the
// lead byte and of each continuation byte.
char32_t decode_at(std::string_view s, std::size_t i, std::size_t len) {
  const auto b = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(s[i + k])); };
  switch (len) {
    case 1: return b(0);
    case 2: return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3: return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    default: return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
  }
}

// Derives the length from the lead byte alone, with no checks; it is used only on text taken to be
// valid.
std::size_t char_len(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return 4;
}

}  // namespace

bool valid(std::string_view bytes) {
  std::size_t maximal = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t len = sequence_length(bytes, i, &maximal);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

std::string lossy(std::string_view bytes) {
  // Valid input is copied as it is, skipping the byte-by-byte rebuild.
  if (valid(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() + 8);
  std::size_t maximal = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t len = sequence_length(bytes, i, &maximal);
    if (len == 0) {
      out += kReplacement;
      // Advancing by maximal, which is at least 1, guarantees progress and gives exactly one
      // replacement per subpart.
      i += maximal;
    } else {
      out.append(bytes.substr(i, len));
      i += len;
    }
  }
  return out;
}

std::size_t count(std::string_view text) {
  std::size_t n = 0;
  // Counts the bytes that are not continuations (10xxxxxx), which is one per lead byte.
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

std::size_t prefix_bytes(std::string_view text, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t seen = 0; i < text.size() && seen < n; ++seen) {
    i += char_len(static_cast<unsigned char>(text[i]));
  }
  // Clamps when the last lead byte claims more bytes than remain.
  return i < text.size() ? i : text.size();
}

bool is_white_space(char32_t c) {
  switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20:
    case 0x85: case 0xA0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

std::string_view trim_start(std::string_view text) {
  std::size_t i = 0;
  std::size_t maximal = 0;
  while (i < text.size()) {
    const std::size_t len = sequence_length(text, i, &maximal);
    // Also stops at the first invalid byte, which stays in the result.
    if (len == 0 || !is_white_space(decode_at(text, i, len))) break;
    i += len;
  }
  return text.substr(i);
}

std::string_view trim_end(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0) {
    std::size_t start = end - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80 && end - start < 4) --start;
    std::size_t maximal = 0;
    const std::size_t len = sequence_length(text, start, &maximal);
    // The sequence found must end exactly at end; otherwise the tail is invalid and trimming stops
    // there.
    if (len != end - start || !is_white_space(decode_at(text, start, len))) break;
    end = start;
  }
  return text.substr(0, end);
}

std::string_view trim(std::string_view text) { return trim_end(trim_start(text)); }

std::vector<std::string_view> split_white_space(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t maximal = 0;
  std::size_t start = std::string_view::npos;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t len = sequence_length(text, i, &maximal);
    // Invalid bytes count as non-blank, so they join the surrounding piece.
    const bool blank = len != 0 && is_white_space(decode_at(text, i, len));
    if (blank && start != std::string_view::npos) {
      pieces.push_back(text.substr(start, i - start));
      start = std::string_view::npos;
    } else if (!blank && start == std::string_view::npos) {
      start = i;
    }
    // Advancing by maximal on invalid bytes keeps the loop moving without splitting inside a
    // subpart.
    i += len != 0 ? len : maximal;
  }
  // Text that does not end in white space still has a piece open here.
  if (start != std::string_view::npos) pieces.push_back(text.substr(start));
  return pieces;
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

void append(std::string& out, char32_t c) {
  // The length is picked from the value: below 0x80 one byte, below 0x800 two, below 0x10000
  // three, otherwise four. For example, 0xE9 gives C3 A9.
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace lumivore_core::utf8
