// Blob stripping: pasted images and attachments arrive in the logs as long
// base64 string values. They are most of a log's bytes and none of its
// meaning, so the archive keeps a marker with their length instead.
#include "archive/archive.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace lumivore_core::archive {
namespace {

// Lines and string values shorter than this are never blobs.
constexpr std::size_t kMinBlob = 1024;
// A data URL's "," must come within this many bytes.
constexpr std::size_t kDataHeader = 200;
// Only the head and the tail of a payload are looked at.
constexpr std::size_t kHead = 8192;
constexpr std::size_t kTail = 256;

bool blob_byte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
         c == '/' || c == '=' || c == '_' || c == '\\';
}

bool all_blob_bytes(std::string_view bytes) {
  for (char c : bytes) {
    if (!blob_byte(c)) return false;
  }
  return true;
}

// `content` is a string literal's raw bytes, escapes as written.
bool is_blob(std::string_view content) {
  if (content.size() < kMinBlob) return false;
  std::string_view payload = content;
  if (content.starts_with("data:")) {
    const std::size_t comma = content.substr(0, kDataHeader).find(',');
    if (comma == std::string_view::npos) return false;
    payload.remove_prefix(comma + 1);
  }
  const std::size_t tail = std::min(kTail, payload.size());
  return all_blob_bytes(payload.substr(0, kHead)) && all_blob_bytes(payload.substr(payload.size() - tail));
}

// The position of the quote that closes a string opened just before
// `from`; npos when the line ends first.
std::size_t closing_quote(std::string_view line, std::size_t from) {
  for (std::size_t i = from; i < line.size();) {
    i = line.find_first_of("\"\\", i);
    if (i == std::string_view::npos) return i;
    if (line[i] == '"') return i;
    i += 2;  // an escape: the backslash and the byte after it
  }
  return std::string_view::npos;
}

}  // namespace

void strip_blobs(std::string_view line, std::string& out) {
  if (line.size() < kMinBlob) {
    out.append(line);
    return;
  }
  std::size_t copied = 0;  // line[0, copied) is in `out` already
  std::size_t at = 0;
  for (;;) {
    const std::size_t open = line.find('"', at);
    if (open == std::string_view::npos) break;
    const std::size_t close = closing_quote(line, open + 1);
    if (close == std::string_view::npos) break;
    const std::string_view content = line.substr(open + 1, close - open - 1);
    if (is_blob(content)) {
      out.append(line.substr(copied, open - copied));
      out += "\"[lumivore:omitted ";
      out += std::to_string(content.size());
      out += " bytes]\"";
      copied = close + 1;
    }
    at = close + 1;
  }
  out.append(line.substr(copied));
}

}  // namespace lumivore_core::archive
