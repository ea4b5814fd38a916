/*
 * Manages launch at login through a desktop entry file. entry_path finds where the file lives,
 * entry_content builds its text with an escaped Exec line, set_enabled writes or removes it, and
 * enabled only checks that it exists.
 */
#include "tray/autostart.h"

#include <QString>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "base/paths.h"

namespace lumivore::autostart {

namespace fs = std::filesystem;

fs::path entry_path() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // An empty XDG_CONFIG_HOME counts as unset.
  const fs::path base = config != nullptr && *config != '\0' ? fs::path(config) : lumivore_core::paths::home() / ".config";
  return base / "autostart" / (std::string(kAppId) + ".desktop");
}

std::string quote_exec(std::string_view executable) {
  std::string quoted = "\"";
  // First pass: shell-style quoting inside double quotes, escaping the four characters that stay
  // special there.
  for (const char c : executable) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  std::string escaped;
  // Second pass applies desktop-entry string escapes to the quoted text, so /a$b becomes "/a\$b"
  // and then "/a\\$b".
  for (const char c : quoted) {
    switch (c) {
      case '\\': escaped += "\\\\"; break;
      case '\n': escaped += "\\n"; break;
      case '\t': escaped += "\\t"; break;
      case '\r': escaped += "\\r"; break;
      // Percent starts a field code in Exec, so a literal one is doubled.
      case '%': escaped += "%%"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

std::string entry_content(std::string_view executable) {
  return "[Desktop Entry]\nType=Application\nName=Lumivore\nExec=" + quote_exec(executable) + " --tray-only\n";
}

lumivore_core::Result<std::string> current_executable() {
  std::error_code ec;
  const auto target = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return lumivore_core::fail("read /proc/self/exe: " + ec.message());
  const std::string& raw = target.native();
  // QString::fromUtf8 puts U+FFFD in place of each invalid sequence.
  return QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size())).toStdString();
}

std::optional<fs::path> build_tree_of(const fs::path& executable) {
  std::error_code ec;
  // Climbs one folder at a time; the root check ends the loop, because the parent of the root is
  // the root itself.
  for (fs::path dir = executable.parent_path(); !dir.empty(); dir = dir.parent_path()) {
    if (fs::is_regular_file(dir / "CMakeCache.txt", ec)) return dir;
    if (dir == dir.root_path()) break;
  }
  return std::nullopt;
}

bool enabled() {
  std::error_code ec;
  // Any existing file counts, whatever its content; an error while checking reads as disabled.
  return fs::exists(entry_path(), ec);
}

lumivore_core::Result<void> set_enabled(bool on, std::string_view executable) {
  const auto path = entry_path();
  std::error_code ec;
  if (!on) {
    // Removing a missing file is not an error, so disabling twice succeeds.
    fs::remove(path, ec);
    if (ec) return lumivore_core::fail("remove " + path.string() + ": " + ec.message());
    return {};
  }
  fs::create_directories(path.parent_path(), ec);
  if (ec) return lumivore_core::fail("create " + path.parent_path().string() + ": " + ec.message());
  // Truncates, so enabling again rewrites the entry with the executable given.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return lumivore_core::fail("write " + path.string() + ": " + std::generic_category().message(errno));
  out << entry_content(executable);
  out.close();
  if (!out) return lumivore_core::fail("write " + path.string() + ": " + std::generic_category().message(errno));
  return {};
}

}  // namespace lumivore::autostart
