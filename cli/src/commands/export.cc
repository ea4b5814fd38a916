#include "commands/export.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "index/db.h"
#include "analysis/export.h"
#include "base/unique_fd.h"

namespace lumivore_cli {

using lumivore_core::Result;
using lumivore_core::fail;

namespace {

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
  // The document gets the permissions a newly created file would have.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  if (::fchmod(fd.get(), 0666 & ~mask) != 0) return give_up(errno);
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd.get(), text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return give_up(errno);
    }
    done += static_cast<std::size_t>(n);
  }
  if (fd.close() != 0) return give_up(errno);
  if (::rename(tmp.c_str(), path.c_str()) != 0) return give_up(errno);
  return {};
}

bool wants_html(const Args& args, const std::optional<std::string>& out) {
  if (has_flag(args, "--html")) return true;
  return out && (out->ends_with(".html") || out->ends_with(".htm"));
}

}  // namespace

Result<void> write_whole_file(const std::filesystem::path& path, std::string_view text) {
  return with_context(write_through_temp(path, text), "write " + path.string());
}

Result<void> export_command(const Invocation& inv) {
  if (inv.args.size() < 2) return fail("usage: lumivore-cli export <session-key> [--html] [-o FILE]");
  const std::string& key = inv.args[1];
  LV_TRY(lumivore_core::index::Db db, lumivore_core::index::Db::open_ro(inv.index_path));
  LV_TRY(const std::optional<lumivore_core::model::SessionInfo> session, db.session(key));
  if (!session) return fail("no such session");
  const std::vector<std::string> keys{key};
  LV_TRY(const auto usage_by_key, db.session_usage(keys, /*fold_children=*/true));
  std::optional<lumivore_core::index::SessionUsage> usage;
  if (const auto it = usage_by_key.find(key); it != usage_by_key.end()) usage = it->second;
  LV_TRY(const std::vector<lumivore_core::model::Message> messages, db.messages(key));

  const std::optional<std::string> out = option_value(inv.args, "-o");
  namespace exporter = lumivore_core::exporter;
  const std::string doc = wants_html(inv.args, out) ? exporter::html(*session, usage, messages)
                                                    : exporter::markdown(*session, usage, messages);
  if (out) return write_whole_file(*out, doc);
  if (std::fwrite(doc.data(), 1, doc.size(), stdout) != doc.size()) return fail("write standard output");
  return {};
}

}  // namespace lumivore_cli
