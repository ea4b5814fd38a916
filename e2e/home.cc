#include "home.h"

#include <sys/stat.h>

#include <QStringList>

namespace lumivore::e2e {

namespace fs = std::filesystem;
using lumivore_core::testing::agent_fixtures;
using lumivore_core::testing::source_dir;
using lumivore_core::testing::write_file;

namespace {

constexpr char kClaudeProject[] = "-home-marco-projects-spotter-worktrees-spotter-dov";

void write_tool(const fs::path& path, std::string_view body) {
  write_file(path, "#!/bin/sh\n" + std::string(body));
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::replace);
}

}  // namespace

Home::Home() {
  for (const char* dir : {"home", "config", "data", "cache", "state", "run", "tmp", "bin", "tool-log"}) {
    fs::create_directories(root() / dir);
  }
  fs::permissions(root() / "run", fs::perms::owner_all, fs::perm_options::replace);
  const auto copy = [](const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::skip_existing);
  };
  copy(agent_fixtures("claude") / "projects", home() / ".claude/projects");
  copy(agent_fixtures("codex") / "sessions", home() / ".codex/sessions");
  copy(agent_fixtures("pi") / "agent/sessions", home() / ".pi/agent/sessions");
  // The session an agent wrote for the pi adapter's own tests.
  copy(source_dir() / "core/src/adapters/testdata/pi/current", home() / ".pi/agent/sessions/--home-e2e-written--");

  // The agents' PATH comes from the login shell; the tool there records
  // its call and answers from the tool log.
  const fs::path bin = root() / "bin";
  write_tool(root() / "login-shell", "printf %s '" + bin.string() + ":/usr/bin:/bin'\n");
  write_tool(bin / "claude", "printf '%s\\n' \"$*\" >> \"" + tool_log().string() +
                                 "/calls\"\ncat > /dev/null\n[ -f \"" + tool_log().string() + "/out\" ] && cat \"" +
                                 tool_log().string() + "/out\"\nexit 0\n");
  write_tool(bin / "curl", "exit 7\n");
}

fs::path Home::claude_log() const {
  return home() / ".claude/projects" / kClaudeProject / "4d5611e5-241a-462a-8d15-5122611a9569.jsonl";
}

QProcessEnvironment Home::environment() const {
  const QProcessEnvironment outer = QProcessEnvironment::systemEnvironment();
  QProcessEnvironment env;
  for (const QString& name : outer.keys()) {
    if (name.endsWith(QLatin1String("SAN_OPTIONS")) || name == QLatin1String("ASAN_SYMBOLIZER_PATH")) {
      env.insert(name, outer.value(name));
    }
  }
  const auto path = [this](const char* name) { return QString::fromStdString((root() / name).string()); };
  env.insert(QStringLiteral("PATH"), path("bin") + QStringLiteral(":/usr/local/bin:/usr/bin:/bin"));
  env.insert(QStringLiteral("HOME"), QString::fromStdString(home().string()));
  env.insert(QStringLiteral("SHELL"), path("login-shell"));
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
  env.insert(QStringLiteral("XDG_DATA_HOME"), path("data"));
  env.insert(QStringLiteral("XDG_CACHE_HOME"), path("cache"));
  env.insert(QStringLiteral("XDG_STATE_HOME"), path("state"));
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("run"));
  env.insert(QStringLiteral("TMPDIR"), path("tmp"));
  env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
  env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
  return env;
}

}  // namespace lumivore::e2e
