#include "cli.h"

#include <cstdio>

#include "db_path.h"

namespace lumivore_cli {

using lumivore_core::Error;
using lumivore_core::Result;

bool has_flag(const Args& args, std::string_view name) {
  for (const std::string& a : args) {
    if (a == name) return true;
  }
  return false;
}

std::optional<std::string> option_value(const Args& args, std::string_view name) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == name) {
      if (i + 1 < args.size()) return args[i + 1];
      return std::nullopt;
    }
  }
  return std::nullopt;
}

std::string render_error(const Error& error) {
  const auto& chain = error.chain();
  std::string out = "Error: " + chain.front();
  if (chain.size() > 1) {
    out += "\n\nCaused by:";
    for (std::size_t i = 1; i < chain.size(); ++i) {
      if (chain.size() > 2) {
        char index[32];
        std::snprintf(index, sizeof index, "\n%5zu: ", i - 1);
        out += index;
        out += chain[i];
      } else {
        out += "\n    " + chain[i];
      }
    }
  }
  return out;
}

namespace {

void print_usage(const std::filesystem::path& index_path) {
  std::printf(
      "usage: lumivore-cli scan | stats [--days N] | sessions [--agent claude|codex] [--limit N] | search <text> | "
      "show <key> [--all] | turns <key> | watch | archive | paths\n"
      "       --json on sessions / search / show / turns prints a versioned JSON document\n"
      "       lumivore-cli analyze <key> [--prompt] | day [YYYY-MM-DD] [--prompt]   (AI review via pi)\n"
      "index: %s\n",
      index_path.c_str());
}

}  // namespace

Result<void> run(const Args& args) {
  const std::string command = args.empty() ? "help" : args[0];
  const std::filesystem::path index_path = lumivore_core::db::default_path();
  print_usage(index_path);
  return {};
}

}  // namespace lumivore_cli
