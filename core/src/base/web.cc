/*
 * Performs HTTPS GET requests by spawning curl with the request headers written to its standard
 * input. get checks the URL and the headers before anything runs, builds a fixed argument list and
 * passes curl's standard output to parse_output. parse_output makes the bytes valid UTF-8 and
 * takes the last HTTP header block before the body. Small helpers read the status word and a
 * numeric Retry-After from that block.
 */
#include "base/web.h"

#include <charconv>
#include <limits>
#include <vector>

#include "base/process.h"
#include "base/utf8.h"

namespace lumivore_core::web {
namespace {

constexpr std::string_view kBlockEnd = "\r\n\r\n";

bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Decimal digits with an optional leading sign and nothing else around
// them; a value out of the type's range gives none.
template <class Int>
std::optional<Int> parse_decimal(std::string_view text) {
  // The sign is handled here because the digit filter below rejects it; from_chars into uint64
  // then catches too many digits as out of range.
  const bool negative = text.starts_with('-');
  if (negative || text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  std::uint64_t magnitude = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<Int>::max());
  if (!negative) {
    if (magnitude > kMax) return std::nullopt;
    return static_cast<Int>(magnitude);
  }
  if constexpr (std::numeric_limits<Int>::is_signed) {
    if (magnitude == 0) return Int{0};
    // The negative range is checked as magnitude-1 ≤ max so that Int's minimum fits. For an 8-bit
    // type, 128 passes as 127 ≤ 127 and becomes -127-1.
    if (magnitude - 1 > kMax) return std::nullopt;
    return static_cast<Int>(-static_cast<Int>(magnitude - 1) - 1);
  }
  // Unsigned types reject any minus sign, even -0.
  return std::nullopt;
}

// The second white-space separated word of the block, as an HTTP status.
std::uint16_t status_of(std::string_view block) {
  std::size_t i = 0;
  const auto next_word = [&]() -> std::string_view {
    while (i < block.size() && is_ascii_space(block[i])) ++i;
    const std::size_t start = i;
    while (i < block.size() && !is_ascii_space(block[i])) ++i;
    return block.substr(start, i - start);
  };
  // Skips the protocol word. A missing, non-numeric or over-65535 second word gives status 0.
  next_word();
  const std::string_view word = next_word();
  return parse_decimal<std::uint16_t>(word).value_or(0);
}

std::optional<std::int64_t> retry_after_of(std::string_view block) {
  constexpr std::string_view kName = "retry-after:";
  while (!block.empty()) {
    const std::size_t nl = block.find('\n');
    std::string_view line = block.substr(0, nl);
    // Consumes the block one LF-terminated line at a time; the trailing CR is dropped next.
    block = nl == std::string_view::npos ? std::string_view() : block.substr(nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The name match is case-insensitive. Only the first Retry-After line counts, even when its
    // value does not parse.
    if (line.size() < kName.size() || utf8::ascii_lower(line.substr(0, kName.size())) != kName) continue;
    // A date value fails parse_decimal and gives none. White space around the number is trimmed
    // first.
    return parse_decimal<std::int64_t>(utf8::trim(line.substr(kName.size())));
  }
  return std::nullopt;
}

bool has_line_break(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

Response parse_output(std::string_view raw) {
  // lossy runs first so the body is valid UTF-8. The views below point into text, which outlives
  // them until the body is copied.
  const std::string text = utf8::lossy(raw);
  const std::string_view output = text;
  std::string_view block;
  std::string_view rest = output;
  // Without a blank line there is no header block: block stays empty (status 0) and the whole
  // output is the body.
  if (const std::size_t end = output.find(kBlockEnd); end != std::string_view::npos) {
    block = output.substr(0, end);
    rest = output.substr(end + kBlockEnd.size());
  }
  // Each further block that starts with HTTP/ replaces the previous one, which skips interim
  // blocks. A last block with no blank line becomes the block and leaves the body empty.
  while (rest.size() >= 5 && rest.starts_with("HTTP/")) {
    const std::size_t end = rest.find(kBlockEnd);
    if (end == std::string_view::npos) {
      block = rest;
      rest = {};
      break;
    }
    block = rest.substr(0, end);
    rest = rest.substr(end + kBlockEnd.size());
  }
  return Response{status_of(block), retry_after_of(block), std::string(rest)};
}

Result<Response> get(std::string_view url, std::span<const Header> headers, const std::filesystem::path& curl) {
  // Only https, which also rules out a URL that curl could take for an
  // option; "--url" makes sure of it.
  if (!url.starts_with("https://")) return fail("not an https URL");
  std::string header_text;
  for (const Header& h : headers) {
    // Checked before curl is spawned, so a refused header never starts a process.
    if (has_line_break(h.name) || has_line_break(h.value)) return fail("header with CR or LF refused");
    // One "name: value" line per header, which is what curl's -H @- reads from standard input.
    header_text.append(h.name).append(": ").append(h.value).push_back('\n');
  }

  // -sS hides progress output but keeps errors. -D - writes the response headers to stdout ahead
  // of the body, which is the layout parse_output expects.
  const std::vector<std::string> argv = {curl.string(), "-sS", "--max-time", "15", "-D",    "-",
                                         "-H",          "@-",  "--url",      std::string(url)};
  auto child = process::Child::spawn(argv, process::Child::Input::Pipe);
  if (!child) return fail(std::move(child).error().context("run curl"));
  LV_TRY(process::Output out, process::communicate(*child, header_text, std::nullopt));
  // curl's stderr, made valid and trimmed, becomes the error text. A non-2xx status is not treated
  // as a failure here.
  if (!out.status.success()) return fail("curl: " + std::string(utf8::trim(utf8::lossy(out.err))));
  return parse_output(out.out);
}

}  // namespace lumivore_core::web
