#include "cli.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>

#include "index/agents_off.h"
#include "commands/ai_tools.h"
#include "commands/archive.h"
#include "commands/ask.h"
#include "commands/backfill.h"
#include "commands/bill.h"
#include "commands/context.h"
#include "index/path.h"
#include "commands/export.h"
#include "commands/indexing.h"
#include "commands/listings.h"
#include "commands/quota.h"
#include "commands/review.h"
#include "model/settings.h"
#include "commands/turns.h"
#include "commands/watch.h"

namespace lumivore_cli {

using lumivore_core::Error;
using lumivore_core::Result;
using lumivore_core::fail;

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

namespace {

constexpr const char* kEmpty = "cannot parse integer from empty string";
constexpr const char* kInvalidDigit = "invalid digit found in string";
constexpr const char* kTooLarge = "number too large to fit in target type";
constexpr const char* kTooSmall = "number too small to fit in target type";

// Digits are taken left to right and each is checked before the next, so
// "99999999999999999999x" overflows before its last character is seen.
template <class Int>
Result<Int> parse_int(std::string_view text, bool allow_sign) {
  if (text.empty()) return fail(kEmpty);
  bool negative = false;
  if (allow_sign && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
    if (text.empty()) return fail(kInvalidDigit);
  }
  Int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return fail(kInvalidDigit);
    const Int digit = static_cast<Int>(c - '0');
    if (__builtin_mul_overflow(value, Int{10}, &value)) return fail(negative ? kTooSmall : kTooLarge);
    const bool overflow =
        negative ? __builtin_sub_overflow(value, digit, &value) : __builtin_add_overflow(value, digit, &value);
    if (overflow) return fail(negative ? kTooSmall : kTooLarge);
  }
  return value;
}

}  // namespace

Result<std::int64_t> parse_i64(std::string_view text) { return parse_int<std::int64_t>(text, true); }

Result<std::size_t> parse_usize(std::string_view text) { return parse_int<std::size_t>(text, false); }

Result<std::int64_t> i64_option(const Args& args, std::string_view name, std::int64_t fallback) {
  const auto value = option_value(args, name);
  if (!value) return fallback;
  return parse_i64(*value);
}

Result<std::size_t> usize_option(const Args& args, std::string_view name, std::size_t fallback) {
  const auto value = option_value(args, name);
  if (!value) return fallback;
  return parse_usize(*value);
}

Result<void> print_json(const lumivore_core::json::Json& value, std::FILE* out) {
  std::string text = lumivore_core::json::pretty(value);
  text += '\n';
  flockfile(out);
  errno = 0;
  const bool written = fwrite_unlocked(text.data(), 1, text.size(), out) == text.size() && fflush_unlocked(out) == 0;
  const int err = errno;
  funlockfile(out);
  if (!written) return fail(std::strerror(err));
  return {};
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

std::string usage_text(const std::filesystem::path& index_path) {
  return "usage: lumivore-cli scan | stats [--days N] | sessions [--agent claude|codex] [--limit N] | search <text> | "
         "show <key> [--all] | turns <key> | watch | archive | paths\n"
         "       --json on sessions / search / show / turns prints a versioned JSON document\n"
         "       lumivore-cli analyze <key> [--prompt] | day [YYYY-MM-DD] [--prompt]   (AI review via pi)\n"
         "index: " +
         index_path.string() + "\n";
}

namespace {

Result<void> print_usage(const Invocation& inv) {
  const std::string text = usage_text(inv.index_path);
  std::fwrite(text.data(), 1, text.size(), stdout);
  return {};
}

using Command = Result<void> (*)(const Invocation&);

struct Entry {
  std::string_view name;
  Command command;
};

// Subcommands, matched exactly. Those not built yet are absent and print the
// usage text like any unknown subcommand.
constexpr Entry kCommands[] = {
    {"scan", scan_command},
    {"watch", watch_command},
    {"archive", archive_command},
    {"paths", paths_command},
    {"stats", stats_command},
    {"sessions", sessions_command},
    {"search", search_command},
    {"show", show_command},
    {"turns", turns_command},
    {"context", context_command},
    {"export", export_command},
    {"quota", quota_command},
    {"claude-refresh", claude_refresh_command},
    {"bill", bill_command},
    {"day", day_command},
    {"week", week_command},
    {"analyze", analyze_command},
    {"backfill", backfill_command},
    {"ask", ask_command},
    {"ai-test", ai_test_command},
    {"ai-agents", ai_agents_command},
};

}  // namespace

Result<void> run(const Args& args, std::string program) {
  Invocation inv;
  inv.args = args;
  inv.program = std::move(program);
  const std::string_view command = args.empty() ? std::string_view("help") : std::string_view(args[0]);
  inv.index_path = lumivore_core::index::default_path();
  // The settings are loaded for every subcommand, help included (a first run
  // writes the file). From here on every index query of the run leaves the
  // switched-off agents out.
  lumivore_core::index::set_agents_off(lumivore_core::settings::Settings::load().agents_off);
  inv.json = has_flag(args, "--json");
  for (const Entry& e : kCommands) {
    if (e.name == command) return e.command(inv);
  }
  return print_usage(inv);
}

}  // namespace lumivore_cli
