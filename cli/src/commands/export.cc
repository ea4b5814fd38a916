#include "commands/export.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "index/reader.h"
#include "analysis/export.h"
#include "base/unique_fd.h"
#include "output.h"

namespace lumivore_cli {

using lumivore_core::Result;
using lumivore_core::fail;

namespace {

// Writes all of `text`; 0, or the errno of the failed write.
int write_all(int fd, std::string_view text) {
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

Result<void> write_through_temp(const std::filesystem::path& path, std::string_view text) {
  const std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  std::string pattern = (dir / ("." + path.filename().string() + ".XXXXXX")).string();
  lumivore_core::UniqueFd fd(::mkstemp(pattern.data()));
  if (!fd) return fail(lumivore_core::os_error_text(errno));
  const std::filesystem::path tmp = pattern;
  const auto give_up = [&](int err) {
    fd.reset();
    ::unlink(tmp.c_str());
    return fail(lumivore_core::os_error_text(err));
  };
  if (const int err = write_all(fd.get(), text); err != 0) return give_up(err);
  // The document gets the permissions a newly created file would have,
  // once written: until then the transcript is the user's alone.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  if (::fchmod(fd.get(), 0666 & ~mask) != 0) return give_up(errno);
  if (fd.close() != 0) return give_up(errno);
  if (::rename(tmp.c_str(), path.c_str()) != 0) return give_up(errno);
  return {};
}

// The file a path names once its symbolic links are followed; the path
// itself when it is no link. A dangling link gives the missing target.
std::filesystem::path link_target(std::filesystem::path path) {
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec))) break;
    std::filesystem::path next = std::filesystem::read_symlink(path, ec);
    if (ec) break;
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  return path;
}

Result<void> write_in_place(const std::filesystem::path& path, std::string_view text, bool append) {
  lumivore_core::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (append ? O_APPEND : 0)));
  if (!fd) return fail(lumivore_core::os_error_text(errno));
  if (const int err = write_all(fd.get(), text); err != 0) return fail(lumivore_core::os_error_text(err));
  if (fd.close() != 0) return fail(lumivore_core::os_error_text(errno));
  return {};
}

// Paths under /dev and /proc are devices or stand for a descriptor
// (/dev/stdout, /proc/self/fd/1), whatever it is open on: never replaced.
bool names_a_descriptor(const std::filesystem::path& path) {
  std::error_code ec;
  const std::string absolute = std::filesystem::absolute(path, ec).lexically_normal().string();
  return absolute.starts_with("/dev/") || absolute.starts_with("/proc/");
}

bool wants_html(const Args& args, const std::optional<std::string>& out) {
  if (has_flag(args, "--html")) return true;
  return out && (out->ends_with(".html") || out->ends_with(".htm"));
}

}  // namespace

Result<void> write_whole_file(const std::filesystem::path& path, std::string_view text) {
  const std::string context = "write " + path.string();
  struct stat st{};
  if (names_a_descriptor(path)) {
    // A regular file behind a descriptor (`-o /dev/stdout >> log`) is added to.
    const bool regular = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    return with_context(write_in_place(path, text, regular), context);
  }
  const std::filesystem::path target = link_target(path);
  if (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    return with_context(write_in_place(target, text, false), context);
  }
  return with_context(write_through_temp(target, text), context);
}

Result<void> export_command(const Invocation& inv) {
  if (inv.args.size() < 2) return fail("usage: lumivore-cli export <session-key> [--html] [-o FILE]");
  const std::string& key = inv.args[1];
  LV_TRY(const std::optional<std::string> out, option_arg(inv.args, "-o"));
  LV_TRY(lumivore_core::index::Reader db, lumivore_core::index::Reader::open(inv.index_path));
  LV_TRY(const std::optional<lumivore_core::model::SessionInfo> session, db.session(key));
  if (!session) return fail("no such session");
  const std::vector<std::string> keys{key};
  LV_TRY(const auto usage_by_key, db.session_usage(keys, /*fold_children=*/true));
  std::optional<lumivore_core::index::SessionUsage> usage;
  if (const auto it = usage_by_key.find(key); it != usage_by_key.end()) usage = it->second;
  LV_TRY(const std::vector<lumivore_core::model::Message> messages, db.messages(key));

  namespace exporter = lumivore_core::exporter;
  const std::string doc = wants_html(inv.args, out) ? exporter::html(*session, usage, messages)
                                                    : exporter::markdown(*session, usage, messages);
  if (out) return write_whole_file(*out, doc);
  if (!write_out(stdout, doc)) return fail("write standard output");
  return {};
}

}  // namespace lumivore_cli
