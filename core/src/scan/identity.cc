/*
 * Recognises whether a stored parse offset still belongs to the same file. It records the file's
 * device and inode and a hash of up to kTailBytes just before the offset. It also carries that
 * identity as a "source" text member inside a parse state's JSON.
 */
#include "scan/identity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "base/json.h"
#include "base/unique_fd.h"

namespace lumivore_core::scan {
namespace {

constexpr std::string_view kMember = "source";

// Mixes each byte in with xor, then multiplies. Offset 0 hashes no bytes, so every file gets the
// same tail_hash there and only device and inode tell files apart.
std::uint64_t fnv1a(std::string_view bytes) {
  std::uint64_t h = 14695981039346656037u;
  for (const char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211u;
  }
  return h;
}

}  // namespace

std::string LogIdentity::text() const {
  // Two 20-digit numbers, 16 hex digits and two colons take 58 characters, so 64 bytes always fit.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%llu:%llu:%016llx", static_cast<unsigned long long>(device),
                static_cast<unsigned long long>(inode), static_cast<unsigned long long>(tail_hash));
  return buf;
}

std::optional<LogIdentity> log_identity(const std::filesystem::path& path, std::uint64_t offset) {
  // O_NONBLOCK keeps the open from waiting on something like a FIFO; the S_ISREG check below then
  // rejects it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  const UniqueFd file(fd);
  struct stat st{};
  if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  // An offset past the end means the file is now shorter than what was parsed.
  if (offset > static_cast<std::uint64_t>(st.st_size)) return std::nullopt;
  // Offset 100 reads bytes 0–99; offset 10000 reads bytes 5904–9999.
  const std::size_t want = offset < kTailBytes ? static_cast<std::size_t>(offset) : kTailBytes;
  char buf[kTailBytes];
  std::size_t got = 0;
  while (got < want) {
    const ssize_t n = ::pread(file.get(), buf + got, want - got, static_cast<off_t>(offset - want + got));
    if (n < 0 && errno == EINTR) continue;
    // A read of 0 bytes means the file shrank during the read.
    if (n <= 0) return std::nullopt;
    got += static_cast<std::size_t>(n);
  }
  return LogIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                     fnv1a(std::string_view(buf, got))};
}

std::string with_identity(std::string_view state, const std::optional<LogIdentity>& identity) {
  Result<json::Json> parsed = json::parse(state);
  // A state that is not a JSON object goes back unchanged, even when an identity is given.
  if (!parsed || !parsed->is_object()) return std::string(state);
  if (identity) {
    (*parsed)[kMember] = identity->text();
  } else {
    parsed->erase(kMember);
  }
  return json::compact(*parsed);
}

std::optional<std::string> identity_of(std::string_view state) {
  Result<json::Json> parsed = json::parse(state);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  const auto it = parsed->find(kMember);
  if (it == parsed->end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace lumivore_core::scan
