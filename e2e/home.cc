/*
 * Builds a throwaway directory tree for one end-to-end run and gives the application an
 * environment whose home, XDG, temp and runtime variables all point into it. The constructor lays
 * out the folders, copies the agent fixture session logs to where each agent keeps them under the
 * fake home, and writes a fake agent tool and a curl that always fails. reply, hold_tool and
 * tool_calls steer and inspect that tool only through files under tool_log(): per-marker reply
 * files, a hold flag and a calls log, so a test can change them while the application runs.
 */
#include "home.h"

#include <QStringList>

#include <functional>

#include "testing/script.h"

namespace lumivore::e2e {

namespace fs = std::filesystem;
using lumivore_core::testing::agent_fixtures;
using lumivore_core::testing::source_dir;
using lumivore_core::testing::write_file;
using lumivore_core::testing::write_script;

namespace {

constexpr char kClaudeProject[] = "-home-marco-projects-spotter-worktrees-spotter-dov";

}  // namespace

Home::Home() {
  for (const char* dir : {"home", "config", "data", "cache", "state", "run", "tmp", "bin", "tool-log"}) {
    fs::create_directories(root() / dir);
  }
  // The XDG runtime directory is expected to be mode 0700; replace drops any other bits the umask
  // left.
  fs::permissions(root() / "run", fs::perms::owner_all, fs::perm_options::replace);
  const auto copy = [](const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    // skip_existing keeps a file already at the destination instead of failing, so overlapping
    // copies leave the first one in place.
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::skip_existing);
  };
  copy(agent_fixtures("claude") / "projects", home() / ".claude/projects");
  copy(agent_fixtures("codex") / "sessions", home() / ".codex/sessions");
  copy(agent_fixtures("pi") / "agent/sessions", home() / ".pi/agent/sessions");
  // The session an agent wrote for the pi adapter's own tests.
  copy(source_dir() / "core/src/adapters/testdata/pi/current", home() / ".pi/agent/sessions/--home-e2e-written--");

  // The agents' PATH comes from the login shell. The tool there records
  // each call, waits while the test holds it, and prints the reply whose
  // marker its arguments hold, else the plain one.
  const fs::path bin = root() / "bin";
  const std::string log = tool_log().string();
  fs::create_directories(tool_log() / "replies");
  // Run with any arguments, the script only prints bin:/usr/bin:/bin, so the fake claude is found
  // before any installed one.
  write_script(root() / "login-shell", "printf %s '" + bin.string() + ":/usr/bin:/bin'\n");
  write_script(bin / "claude", "log='" + log + R"sh('
printf '%s\n' "$*" >> "$log/calls"
cat > /dev/null
while [ -f "$log/hold" ]; do sleep 0.1; done
reply="$log/out"
for when in "$log"/replies/*.when; do
  [ -f "$when" ] || continue
  case "$*" in *"$(cat "$when")"*) reply="${when%.when}.out"; break ;; esac
done
[ -f "$reply" ] && cat "$reply"
exit 0
)sh");
  // Exit status 7 is curl's "failed to connect", so any download fails at once.
  write_script(bin / "curl", "exit 7\n");
}

void Home::reply(std::string_view marker, const std::string& out) const {
  if (marker.empty()) {
    // The empty marker sets the default reply, which the tool prints when no .when file matches.
    write_file(tool_log() / "out", out);
    return;
  }
  // One pair of files per marker, named after it so that a later reply
  // for the same marker replaces the earlier one.
  const std::string name = std::to_string(std::hash<std::string_view>{}(marker));
  write_file(tool_log() / "replies" / (name + ".when"), std::string(marker));
  write_file(tool_log() / "replies" / (name + ".out"), out);
}

void Home::hold_tool(bool held) const {
  std::error_code ec;
  // An empty file is enough because the tool only tests that it exists; the error_code overload
  // makes releasing an unheld tool a no-op instead of a throw.
  if (held) write_file(tool_log() / "hold", "");
  else fs::remove(tool_log() / "hold", ec);
}

std::string Home::tool_calls() const {
  const fs::path calls = tool_log() / "calls";
  // Before the first call there is no calls file, so an empty string stands for no calls.
  return fs::exists(calls) ? lumivore_core::testing::read_file(calls) : std::string();
}

fs::path Home::claude_log() const {
  // Points into the Claude projects the constructor copied; folder and file name must match a
  // session in the claude fixtures.
  return home() / ".claude/projects" / kClaudeProject / "4d5611e5-241a-462a-8d15-5122611a9569.jsonl";
}

QProcessEnvironment Home::environment() const {
  const QProcessEnvironment outer = QProcessEnvironment::systemEnvironment();
  QProcessEnvironment env;
  for (const QString& name : outer.keys()) {
    // Only sanitizer settings (ASAN_OPTIONS, UBSAN_OPTIONS, any name ending in SAN_OPTIONS) and
    // the symbolizer path pass through; every other variable starts unset.
    if (name.endsWith(QLatin1String("SAN_OPTIONS")) || name == QLatin1String("ASAN_SYMBOLIZER_PATH")) {
      env.insert(name, outer.value(name));
    }
  }
  const auto path = [this](const char* name) { return QString::fromStdString((root() / name).string()); };
  // The fake bin comes first so its claude and curl shadow any installed ones.
  env.insert(QStringLiteral("PATH"), path("bin") + QStringLiteral(":/usr/local/bin:/usr/bin:/bin"));
  env.insert(QStringLiteral("HOME"), QString::fromStdString(home().string()));
  env.insert(QStringLiteral("SHELL"), path("login-shell"));
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
  env.insert(QStringLiteral("XDG_DATA_HOME"), path("data"));
  env.insert(QStringLiteral("XDG_CACHE_HOME"), path("cache"));
  env.insert(QStringLiteral("XDG_STATE_HOME"), path("state"));
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("run"));
  env.insert(QStringLiteral("TMPDIR"), path("tmp"));
  // Fixed time zone and locale keep dates and text formatting independent of the machine running
  // the test.
  env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
  env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
  return env;
}

}  // namespace lumivore::e2e
