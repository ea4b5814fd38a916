/*
 * Front end of the command-line tool: argument helpers, a table of the subcommands and what each
 * accepts, dispatch, the usage text and error rendering. main_entry handles --version and unknown
 * subcommands itself, then calls run. run loads the settings, resolves the index path, answers
 * help, rejects options that the subcommand's Takes entry does not list, and then calls the
 * command. A failing command's error is passed through explain_damage with the index path and
 * rendered with its chain of causes. Standard output is finished last, so a failed write or a
 * vanished reader can still decide the exit status.
 */
#include "cli.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <limits>
#include <utility>

#include "index/agents_off.h"
#include "index/damage.h"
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
#include "output.h"

namespace lumivore_cli {

using lumivore_core::Error;
using lumivore_core::Result;
using lumivore_core::fail;

bool has_flag(const Args& args, std::string_view name) {
  // Matches anywhere in the list, the subcommand name and option values included, so a value
  // spelled "--json" also counts as the flag.
  for (const std::string& a : args) {
    if (a == name) return true;
  }
  return false;
}

Result<std::optional<std::string>> option_arg(const Args& args, std::string_view name) {
  // Only the first occurrence counts and later repeats are ignored. The value is taken even when
  // it looks like an option: "--limit --all" gives "--all".
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == name) {
      if (i + 1 < args.size()) return std::optional<std::string>(args[i + 1]);
      return fail(std::string(name) + " needs a value");
    }
  }
  return std::optional<std::string>();
}

std::optional<std::string> option_value(const Args& args, std::string_view name) {
  Result<std::optional<std::string>> value = option_arg(args, name);
  // A missing value is folded into nullopt, so callers of this form cannot tell it apart from an
  // absent option.
  return value ? *value : std::nullopt;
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
    // A lone sign is reported as an invalid digit, not as an empty string.
    if (text.empty()) return fail(kInvalidDigit);
  }
  // A negative number is built by subtracting each digit, so the most negative value can be
  // reached. For "-9223372036854775808" the value before the last digit is -922337203685477580;
  // times 10 gives -9223372036854775800, and minus 8 gives INT64_MIN. Adding the digits and then
  // negating would overflow at 9223372036854775808.
  Int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return fail(kInvalidDigit);
    const Int digit = static_cast<Int>(c - '0');
    // The overflow builtins report overflow instead of wrapping. Because each multiply and each
    // add is checked before the next character is read, an overflow is reported ahead of a later
    // bad character.
    if (__builtin_mul_overflow(value, Int{10}, &value)) return fail(negative ? kTooSmall : kTooLarge);
    const bool overflow =
        negative ? __builtin_sub_overflow(value, digit, &value) : __builtin_add_overflow(value, digit, &value);
    if (overflow) return fail(negative ? kTooSmall : kTooLarge);
  }
  return value;
}

}  // namespace

Result<std::int64_t> parse_i64(std::string_view text) { return parse_int<std::int64_t>(text, true); }

// The unsigned form takes no sign, so "+6" and "-1" fail on their first character as invalid
// digits.
Result<std::size_t> parse_usize(std::string_view text) { return parse_int<std::size_t>(text, false); }

namespace {

std::string bad_value(std::string_view name, std::string_view value, std::string_view why) {
  return "invalid " + std::string(name) + " value \"" + std::string(value) + "\": " + std::string(why);
}

}  // namespace

Result<std::int64_t> i64_option(const Args& args, std::string_view name, std::int64_t fallback, std::int64_t min) {
  // An option with nothing after it fails here, before any parsing, with option_arg's "needs a
  // value" message.
  LV_TRY(const std::optional<std::string> value, option_arg(args, name));
  if (!value) return fallback;
  Result<std::int64_t> parsed = parse_i64(*value);
  if (!parsed) return fail(bad_value(name, *value, parsed.error().to_string()));
  // The minimum is checked only after a successful parse. With min 0, "-1" parses and then fails
  // with "must be 0 or more".
  if (*parsed < min) return fail(bad_value(name, *value, "must be " + std::to_string(min) + " or more"));
  return parsed;
}

Result<std::size_t> usize_option(const Args& args, std::string_view name, std::size_t fallback) {
  LV_TRY(const std::optional<std::string> value, option_arg(args, name));
  if (!value) return fallback;
  Result<std::size_t> parsed = parse_usize(*value);
  if (!parsed) return fail(bad_value(name, *value, parsed.error().to_string()));
  return parsed;
}

Result<void> print_json(const lumivore_core::json::Json& value, std::FILE* out) {
  std::string text = lumivore_core::json::pretty(value);
  text += '\n';
  flockfile(out);
  errno = 0;
  // errno is cleared before the write and read again before unlocking. The reported message
  // therefore comes from this write or its flush, not from an earlier failure or from funlockfile.
  // Both the write and the flush must succeed.
  const bool written = fwrite_unlocked(text.data(), 1, text.size(), out) == text.size() && fflush_unlocked(out) == 0;
  const int err = errno;
  funlockfile(out);
  if (!written) return fail(std::strerror(err));
  return {};
}

std::string render_error(const Error& error) {
  const auto& chain = error.chain();
  // chain.front() is the outermost context; the later entries are its causes, in order down to the
  // original error.
  std::string out = "Error: " + chain.front();
  if (chain.size() > 1) {
    out += "\n\nCaused by:";
    for (std::size_t i = 1; i < chain.size(); ++i) {
      // A single cause is indented four blanks. Two or more causes are numbered from 0 in a
      // five-wide field, giving lines such as "    0: migration step 2".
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

using Command = Result<void> (*)(const Invocation&);

// What a subcommand takes after its name.
struct Takes {
  // Leading arguments taken by position, whatever they look like; an
  // optional one (a date) only when it is not an option; `kAllWords` for a
  // question, whose words are every argument not written as an option
  // ("--x"), and which drops the others.
  int positional = 0;
  // Lets check_options stop taking positionals at the first argument that starts with "--". "day
  // --prompt" is then read as a flag, not as a date.
  bool optional_positional = false;
  std::string_view flags;   // blank-separated
  std::string_view valued;  // options followed by their value, blank-separated
};

constexpr int kAllWords = -1;

// One row of the table that drives dispatch, option checking and the usage text alike.
struct Entry {
  std::string_view name;
  Command command;
  std::string_view synopsis;  // the arguments after the name
  std::string_view summary;
  Takes takes;
};

// Subcommands, matched exactly, in the order the usage lists them.
constexpr Entry kCommands[] = {
    {"scan", scan_command, "", "index the agents' new and grown logs", {}},
    {"watch", watch_command, "", "scan as the logs grow and print each new call", {}},
    {"archive", archive_command, "", "copy the logs into the archive", {}},
    {"paths", paths_command, "", "show the data directory, the index and where each agent's logs are looked for", {}},
    {"stats", stats_command, "[--days N]", "calls, tokens and cost by agent, model, project and day",
     {.valued = "--days"}},
    {"sessions", sessions_command, "[--agent claude|codex] [--project NAME] [--limit N] [--all]",
     "list sessions, most recently updated first", {.flags = "--all --json", .valued = "--agent --project --limit"}},
    {"search", search_command, "<text>", "find sessions and messages that contain the text",
     {.positional = 1, .flags = "--json", .valued = "--limit"}},
    {"show", show_command, "<session-key> [--all]", "print a session's transcript",
     {.positional = 1, .flags = "--all --json"}},
    {"turns", turns_command, "<session-key> [--json]", "a session's turns with their tokens and cost",
     {.positional = 1, .flags = "--json"}},
    {"context", context_command, "<session-key>", "what fills a session's context window", {.positional = 1}},
    {"export", export_command, "<session-key> [--html] [-o FILE]", "a session as Markdown or HTML",
     {.positional = 1, .flags = "--html", .valued = "-o"}},
    {"quota", quota_command, "", "the agents' plan quotas", {}},
    {"claude-refresh", claude_refresh_command, "", "renew the stored Claude Code login", {}},
    // Always JSON, so "--json" changes nothing.
    {"bill", bill_command, "[YYYY-MM-DD]", "a day's bill as JSON",
     {.positional = 1, .optional_positional = true, .flags = "--json"}},
    {"day", day_command, "[YYYY-MM-DD] [--prompt]", "the AI report of a day",
     {.positional = 1, .optional_positional = true, .flags = "--prompt --no-save"}},
    {"week", week_command, "[YYYY-MM-DD] [--prompt] [--no-audit]", "the AI report of a week",
     {.positional = 1, .optional_positional = true, .flags = "--prompt --no-audit --no-save"}},
    {"analyze", analyze_command, "<session-key> [--prompt]", "the AI review of a session",
     {.positional = 1, .flags = "--prompt --no-save"}},
    {"backfill", backfill_command, "[--jobs N] [--force] [--only day|week|session]", "write every missing AI review",
     {.flags = "--force --prompt", .valued = "--jobs --only"}},
    {"ask", ask_command, "<question>", "answer a question from past sessions",
     {.positional = kAllWords, .flags = "--prompt"}},
    {"ai-test", ai_test_command, "<agent> <model> [effort]", "check that an agent's tool answers as an AI engine",
     {.positional = 3}},
    {"ai-agents", ai_agents_command, "", "the models and efforts each installed agent tool offers", {}},
};

// Compares whole names one blank-separated word at a time, so "--a" does not match "--all". An
// empty list matches nothing.
bool listed(std::string_view names, std::string_view arg) {
  while (!names.empty()) {
    const std::size_t blank = names.find(' ');
    if (names.substr(0, blank) == arg) return true;
    names.remove_prefix(blank == std::string_view::npos ? names.size() : blank + 1);
  }
  return false;
}

// An argument written as an option: "--name", or "-x" that is no number.
bool looks_like_option(std::string_view arg) {
  // "--" alone and "-" are not options, and "-5" is read as a negative number. Such arguments pass
  // to the subcommand without being checked.
  if (arg.starts_with("--")) return arg.size() > 2;
  return arg.size() >= 2 && arg[0] == '-' && (arg[1] < '0' || arg[1] > '9');
}

// The first argument written as an option that the subcommand does not
// take, as an error naming it; the values of its options and its
// positional arguments are never options.
Result<void> check_options(const Args& args, const Entry& entry) {
  const Takes& t = entry.takes;
  // A question's words are not checked here at all; what to do with option-looking words is left
  // to the subcommand.
  if (t.positional == kAllWords) return {};
  std::size_t i = 1;
  // Positional arguments are skipped without inspection, so "search --foo" searches for "--foo".
  // For an optional positional, an argument starting with "--" ends the skipping and is then
  // checked as an option.
  for (int n = 0; n < t.positional && i < args.size(); ++n, ++i) {
    if (t.optional_positional && args[i].starts_with("--")) break;
  }
  for (; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (listed(t.valued, arg)) {
      // Skips the option's value, so "-o -x" does not reject "-x". A valued option at the very end
      // just ends the loop; option_arg reports the missing value later.
      ++i;
    } else if (looks_like_option(arg) && !listed(t.flags, arg)) {
      // Only the first unknown option is reported.
      return fail("unknown option " + arg + " for " + std::string(entry.name));
    }
  }
  return {};
}

}  // namespace

// One line per subcommand: its name and arguments, then what it does.
std::string usage_text(const std::filesystem::path& index_path) {
  std::string text = "usage: lumivore-cli <subcommand> [arguments]\n";
  // The summaries start in one column; a longer call pushes its own out.
  constexpr std::size_t kColumn = 42;
  for (const Entry& e : kCommands) {
    std::string call(e.name);
    if (!e.synopsis.empty()) call += " " + std::string(e.synopsis);
    text += "  " + call + std::string(call.size() < kColumn ? kColumn - call.size() : 2, ' ') +
            std::string(e.summary) + "\n";
  }
  text += "--json on sessions / search / show / turns prints a versioned JSON document\n";
  return text + "index: " + index_path.string() + "\n";
}

namespace {

Result<void> print_usage(const Invocation& inv) {
  const std::string text = usage_text(inv.index_path);
  // The fwrite result is not checked here. A failed write to stdout is found later in main_entry
  // through finish_stdout.
  std::fwrite(text.data(), 1, text.size(), stdout);
  return {};
}

bool is_help(std::string_view command) { return command == "help" || command == "--help"; }

const Entry* find_command(std::string_view name) {
  for (const Entry& e : kCommands) {
    if (e.name == name) return &e;
  }
  return nullptr;
}

// Edits that turn `a` into `b`, ASCII letter case ignored, a swap of two
// neighbouring characters counting as one.
std::size_t edit_distance(std::string_view a, std::string_view b) {
  // Only ASCII letters are folded to lower case; every other byte, UTF-8 sequences included, must
  // match exactly.
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  // d[i][j] is the distance between the first i characters of a and the first j characters of b.
  // Row 0 and column 0 hold the cost of inserting or deleting everything.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t cost = lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      // The swap step, which lets "sacn" reach "scan" at cost 1 instead of 2 substitutions.
      if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) && lower(a[i - 2]) == lower(b[j - 1]))
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

std::string unknown_subcommand(std::string_view command) {
  std::string text = "unknown subcommand \"" + std::string(command) + "\"";
  // The "did you mean" hint is added only when a close enough name exists.
  if (const auto close = closest_subcommand(command)) text += " (did you mean \"" + std::string(*close) + "\"?)";
  return text + "; `lumivore-cli help` lists the usage";
}

}  // namespace

std::string version_text() { return "lumivore-cli " LUMIVORE_VERSION; }

std::optional<std::string_view> closest_subcommand(std::string_view typed) {
  // Up to one edit in short names, two in names of six characters or more.
  const std::size_t allowed = typed.size() >= 6 ? 2 : 1;
  std::optional<std::string_view> best;
  // Starting one above the allowance means only names within it can win. The strict < keeps the
  // earliest table entry when two names tie. Example: "sc" is 2 edits from "scan" but is allowed
  // 1, so nothing is suggested.
  std::size_t best_distance = allowed + 1;
  for (const Entry& e : kCommands) {
    const std::size_t distance = edit_distance(typed, e.name);
    if (distance < best_distance) {
      best = e.name;
      best_distance = distance;
    }
  }
  return best;
}

Result<void> run(const Args& args, std::string program) {
  Invocation inv;
  inv.args = args;
  inv.program = std::move(program);
  // With no arguments the tool behaves as "help".
  const std::string_view command = args.empty() ? std::string_view("help") : std::string_view(args[0]);
  inv.index_path = lumivore_core::index::default_path();
  // The settings are loaded for every subcommand, help included (a first run
  // writes the file). From here on every index query of the run leaves the
  // switched-off agents out.
  lumivore_core::index::set_agents_off(lumivore_core::settings::Settings::load().agents_off);
  // "--json" anywhere in the list sets the switch. A subcommand that does not list it still has it
  // rejected by check_options below.
  inv.json = has_flag(args, "--json");
  if (is_help(command)) return print_usage(inv);
  const Entry* found = find_command(command);
  if (!found) return fail(unknown_subcommand(command));
  // "SUBCOMMAND --help" asks for the usage wherever "--help" stands, even
  // where a positional argument is expected.
  if (std::ranges::find(args.begin() + 1, args.end(), "--help") != args.end()) return print_usage(inv);
  // Option errors end the run before the command starts, and are returned without passing through
  // explain_damage.
  LV_CHECK(check_options(args, *found));
  Result<void> done = found->command(inv);
  // Only failures from the command itself are passed to explain_damage, together with the index
  // path.
  if (!done) return fail(lumivore_core::index::explain_damage(std::move(done).error(), inv.index_path));
  return done;
}

int main_entry(const Args& args, std::string program) {
  const std::string_view command = args.empty() ? std::string_view("help") : std::string_view(args[0]);
  if (command == "--version") {
    std::printf("%s\n", version_text().c_str());
  } else if (!is_help(command) && !find_command(command)) {
    std::fprintf(stderr, "Error: %s\n", unknown_subcommand(command).c_str());
    return 2;
  } else if (Result<void> result = run(args, std::move(program)); !result) {
    // Output that nobody reads any more fails nothing.
    (void)finish_stdout();
    if (stdout_reader_gone()) return 0;
    write_out(stderr, render_error(result.error()) + "\n");
    return 1;
  }
  // A write error that the command did not check, such as the usage text sent to a full device, is
  // first seen here and gives status 1.
  if (const std::optional<std::string> failed = finish_stdout()) {
    std::fprintf(stderr, "Error: write standard output: %s\n", failed->c_str());
    return 1;
  }
  return 0;
}

}  // namespace lumivore_cli
