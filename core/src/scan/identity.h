// Which file a stored offset belongs to. A log replaced by another file
// (written elsewhere and renamed over it, as editors and some agents do)
// or rewritten in place may well be longer than the old one: resuming it at
// the old offset would join the old transcript to the middle of the new.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lumivore_core::scan {

// The file's device and inode, and a hash of the bytes just before an
// offset (the end of the last line a parse read).
struct LogIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t tail_hash = 0;

  bool same_file(const LogIdentity& other) const { return device == other.device && inode == other.inode; }
  // "{device}:{inode}:{hash in hex}".
  std::string text() const;
};

// This many bytes before the offset are hashed.
inline constexpr std::size_t kTailBytes = 4096;

// None when `path` is no regular file that reaches `offset` (a session kept
// in another application's store, a log gone since).
std::optional<LogIdentity> log_identity(const std::filesystem::path& path, std::uint64_t offset);

// A parse state's text with the identity as its member "source" (removed
// when there is none). Adapters read over the member; a text that is no
// JSON object is returned as it is.
std::string with_identity(std::string_view state, const std::optional<LogIdentity>& identity);
// The identity text a state carries; none for a state stored without it.
std::optional<std::string> identity_of(std::string_view state);

}  // namespace lumivore_core::scan
