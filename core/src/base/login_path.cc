/*
 * Finds the PATH a login shell would set up: login_shells lists candidate shells, ask_login_shells
 * runs each in turn until one prints a PATH, and search_path_from falls back to the process's own
 * PATH. shared_search_path runs this chain once per process and keeps the result in a
 * function-local static.
 */
#include "base/login_path.h"

#include <pwd.h>
#include <unistd.h>

#include "base/env.h"
#include "base/process.h"
#include "base/utf8.h"

namespace lumivore_core {
namespace {

// Seventeen characters: print PATH without a line feed.
constexpr std::string_view kPrintPath = R"(printf %s "$PATH")";

std::optional<std::string> passwd_shell() {
  const long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf returns -1 when the system sets no limit, so 16384 bytes are used then.
  std::vector<char> buf(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd pw{};
  passwd* found = nullptr;
  // A lookup error, no entry for the user or an empty shell field all mean no passwd shell.
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) != 0 || !found || !found->pw_shell ||
      !*found->pw_shell)
    return std::nullopt;
  return std::string(found->pw_shell);
}

std::optional<std::string> valid_env(std::string_view name) {
  std::optional<std::string> v = getenv_str(name);
  // A value that is not valid UTF-8 is treated as unset.
  if (v && !utf8::valid(*v)) return std::nullopt;
  return v;
}

}  // namespace

std::vector<LoginShell> login_shells() {
  std::vector<LoginShell> shells;
  if (std::optional<std::string> shell = valid_env("SHELL")) shells.push_back({std::move(*shell), true});
  if (std::optional<std::string> shell = passwd_shell()) shells.push_back({std::move(*shell), false});
  shells.push_back({"/bin/bash", false});
  return shells;
}

std::optional<std::string> ask_login_shells(std::span<const LoginShell> shells, std::chrono::milliseconds timeout) {
  for (const LoginShell& shell : shells) {
    process::Command command{{shell.path, "-lc", std::string(kPrintPath)}, std::nullopt, timeout};
    Result<process::Output> out = process::run(command);
    if (!out) {
      // When the user's own shell cannot be run, the search stops instead of falling back to a
      // default.
      if (shell.chosen_by_user) return std::nullopt;
      continue;
    }
    if (out->timed_out || !out->status.success()) continue;
    std::string text = utf8::lossy(out->out);
    const std::string_view trimmed = utf8::trim(text);
    if (!trimmed.empty()) return std::string(trimmed);
  }
  return std::nullopt;
}

std::optional<std::string> login_shell_path() {
  const std::vector<LoginShell> shells = login_shells();
  return ask_login_shells(shells, kLoginShellTimeout);
}

std::string search_path_from(std::optional<std::string> shell_path) {
  if (shell_path) return std::move(*shell_path);
  return valid_env("PATH").value_or(std::string());
}

const std::string& shared_search_path() {
  static const std::string path = search_path_from(login_shell_path());
  return path;
}

}  // namespace lumivore_core
