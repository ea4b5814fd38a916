// Renewal of Claude Code's stored login by starting the tool briefly.

#include <system_error>

#include "quota/claude.h"
#include "base/login_path.h"
#include "base/paths.h"
#include "base/private_files.h"
#include "base/pty.h"
#include "base/timefmt.h"

extern char** environ;

namespace lumivore_core::quota::claude {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A renewed login must outlast the next few quota requests.
constexpr std::int64_t kFreshMarginMs = 60'000;

std::optional<fs::path> find_claude(std::string_view search_path) {
  while (true) {
    const std::size_t colon = search_path.find(':');
    const fs::path candidate = fs::path(search_path.substr(0, colon)) / "claude";
    // The tool runs in a directory of its own, so a relative entry is
    // resolved here.
    if (quota::is_regular_file(candidate)) return fs::absolute(candidate);
    if (colon == std::string_view::npos) break;
    search_path.remove_prefix(colon + 1);
  }
  for (const fs::path& fixed : {paths::home() / ".local" / "bin" / "claude", fs::path("/usr/local/bin/claude")}) {
    if (quota::is_regular_file(fixed)) return fixed;
  }
  return std::nullopt;
}

// The process's environment with PATH replaced.
std::vector<std::string> environment_with_path(const std::string& search_path) {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    if (!std::string_view(*e).starts_with("PATH=")) env.emplace_back(*e);
  }
  env.push_back("PATH=" + search_path);
  return env;
}

bool fresh_login_present() {
  const std::int64_t now = timefmt::now_ms();
  for (const Token& t : login_candidates()) {
    if (!t.expires_at || *t.expires_at > now + kFreshMarginMs) return true;
  }
  return false;
}

}  // namespace

Result<void> refresh_login(const RefreshTiming& timing) {
  // Asked afresh each time: the user may have installed the tool since.
  const std::string search_path = search_path_from(login_shell_path());
  const std::optional<fs::path> program = find_claude(search_path);
  if (!program) return fail("claude not found");

  const fs::path dir = paths::data_dir() / "claude-refresh";
  LV_CHECK(private_files::create_dir(dir));

  LV_TRY(quota::PtyChild child,
         quota::PtyChild::spawn({program->string(), "--strict-mcp-config", "--mcp-config", R"({"mcpServers":{}})"},
                                        environment_with_path(search_path), dir));
  const Clock::time_point deadline = Clock::now() + timing.limit;
  child.discard_output_for(timing.first_check);
  bool fresh = false;
  while (!(fresh = fresh_login_present()) && Clock::now() < deadline) child.discard_output_for(timing.interval);
  child.stop(timing.grace);
  if (!fresh) return fail("the token is still expired after starting claude");
  return {};
}

}  // namespace lumivore_core::quota::claude
