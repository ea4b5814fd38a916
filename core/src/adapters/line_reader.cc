#include "adapters/line_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

#include "base/unique_fd.h"

namespace lumivore_core::adapters {
namespace {

// One block read fills at most this much; most lines are served straight
// from the block without a copy.
constexpr std::size_t kBlockBytes = std::size_t{256} << 10;
// After a line that grew the buffer beyond this, the buffer drops back to
// one block so one long line does not hold its memory for the whole file.
constexpr std::size_t kShrinkAbove = std::size_t{4} << 20;

Error os_error(int err) { return Error(os_error_text(err)); }

// The buffer holds the bytes read but not yet consumed, [pos, len), which
// begin at the file offset `offset`. A line that does not fit is moved to
// the front, and the buffer doubles when the line fills it.
class LineBuffer {
 public:
  LineBuffer() : data_(std::make_unique_for_overwrite<char[]>(kBlockBytes)), cap_(kBlockBytes) {}

  char* data() { return data_.get(); }
  std::size_t capacity() const { return cap_; }

  // Keeps [from, len) at the front, growing or shrinking the storage so
  // at least some free space follows it.
  std::size_t compact(std::size_t from, std::size_t len) {
    const std::size_t rest = len - from;
    std::size_t want = cap_;
    if (rest == cap_) want = cap_ * 2;
    else if (cap_ > kShrinkAbove && rest <= kBlockBytes / 2) want = kBlockBytes;
    if (want != cap_) {
      auto bigger = std::make_unique_for_overwrite<char[]>(want);
      std::memcpy(bigger.get(), data_.get() + from, rest);
      data_ = std::move(bigger);
      cap_ = want;
    } else if (from > 0) {
      std::memmove(data_.get(), data_.get() + from, rest);
    }
    return rest;
  }

 private:
  std::unique_ptr<char[]> data_;
  std::size_t cap_;
};

// Reads the lines of an open file from `start`; `on_line` returns false
// to stop after its line.
template <class F>
Result<LinesRead> read_lines(const UniqueFd& file, std::uint64_t start, F&& on_line, std::size_t max_line) {
  if (start > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return fail(os_error(EINVAL));

  LineBuffer buf;
  LinesRead out;
  std::size_t len = 0;   // bytes in the buffer
  std::size_t pos = 0;   // first byte of the current line
  std::size_t scan = 0;  // where the search for a line feed goes on
  std::uint64_t offset = start;          // file offset of the current line
  auto read_at = static_cast<off_t>(start);
  bool skipping = false;       // reading over an over-long line
  std::uint64_t skipped_bytes = 0;

  for (;;) {
    char* data = buf.data();
    while (scan < len) {
      const auto* lf = static_cast<const char*>(std::memchr(data + scan, '\n', len - scan));
      if (lf == nullptr) break;
      const std::size_t end = static_cast<std::size_t>(lf - data) + 1;
      if (skipping) {
        offset += skipped_bytes + (end - pos);
        ++out.skipped;
        skipping = false;
        skipped_bytes = 0;
      } else {
        const bool more = on_line(std::string_view(data + pos, end - pos), offset);
        offset += end - pos;
        if (!more) {
          out.end = offset;
          return out;
        }
      }
      pos = scan = end;
    }

    if (!skipping && len - pos >= max_line) {
      skipping = true;
      skipped_bytes = 0;
    }
    if (skipping) {
      skipped_bytes += len - pos;
      len = pos = scan = 0;
    } else {
      len = scan = buf.compact(pos, len);
      pos = 0;
    }

    ssize_t n;
    do {
      n = ::pread(file.get(), buf.data() + len, buf.capacity() - len, read_at);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return fail(os_error(errno));
    if (n == 0) break;  // a partial last line stays unconsumed
    len += static_cast<std::size_t>(n);
    read_at += n;
  }
  out.end = offset;
  return out;
}

class LogFiles final : public LineSource {
 public:
  Result<LinesRead> lines(const std::filesystem::path& path, std::uint64_t start,
                          LineCallback callback) const override {
    return for_each_line(path, start, callback);
  }
};

}  // namespace

const LineSource& log_files() {
  static const LogFiles files;
  return files;
}

Result<LinesRead> for_each_line(const std::filesystem::path& path, std::uint64_t start, LineCallback callback) {
  return detail::for_each_line(path, start, callback, kMaxLineBytes);
}

Result<LinesRead> detail::for_each_line(const std::filesystem::path& path, std::uint64_t start,
                                        LineCallback callback, std::size_t max_line) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return fail(os_error(errno));
  }
  const UniqueFd file(fd);
  return read_lines(
      file, start,
      [&](std::string_view line, std::uint64_t offset) {
        callback(line, offset);
        return true;
      },
      max_line);
}

Result<LinesRead> read_file_lines(const std::filesystem::path& path, std::uint64_t start, LineHandler handler) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(os_error(errno));
  const UniqueFd file(fd);
  return read_lines(file, start, handler, std::numeric_limits<std::size_t>::max());
}

}  // namespace lumivore_core::adapters
