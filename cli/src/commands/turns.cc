/*
 * Prints one session's turns, either as text or as the turns document in JSON. turns_command opens
 * the index, looks up the session, then loads its turns; any of these steps failing returns that
 * error. With "--json" it also folds the session's usage into the document. Otherwise it writes a
 * header, then turn_lines for each turn. turn_lines builds a counts line from the turn's signals,
 * then the prompt line and, if there is one, the reply line.
 */
#include "commands/turns.h"

#include <cstdio>
#include <string>
#include <vector>

#include "analysis/documents.h"
#include "format.h"
#include "output.h"
#include "commands/listings.h"
#include "analysis/turns.h"

namespace lumivore_cli {

using lumivore_core::Result;
using lumivore_core::fail;
namespace index = lumivore_core::index;
namespace turns = lumivore_core::turns;

namespace {

// The limit counts characters, not bytes, because clip_text measures UTF-8 text.
constexpr std::size_t kLineChars = 110;

// Joins the flags that apply with ", ". For example, an interrupted turn with 2 tool errors and a
// compaction gives "interrupted, 2 failed, compacted"; a turn with none of these gives "".
std::string flags_of(const turns::Signals& s) {
  std::vector<std::string> flags;
  if (s.interrupted) flags.emplace_back("interrupted");
  if (s.tool_errors != 0) flags.push_back(std::to_string(s.tool_errors) + " failed");
  if (s.compactions != 0) flags.emplace_back("compacted");
  std::string out;
  for (const std::string& f : flags) {
    if (!out.empty()) out += ", ";
    out += f;
  }
  return out;
}

// The hour and minute of the prompt's local time.
std::string clock_of(const std::optional<std::int64_t>& ts) {
  if (!ts) return {};
  const std::string full = local_time(*ts);
  constexpr std::size_t kDatePart = 11;  // "%Y-%m-%d "
  // local_time gives "YYYY-MM-DD HH:MM", so dropping the first 11 characters leaves "HH:MM". An
  // empty or shorter text gives "", which shifts the columns after it.
  return full.size() > kDatePart ? full.substr(kDatePart) : std::string();
}

std::string turn_lines(const turns::Turn& t) {
  const turns::Signals& s = t.signals;
  char counts[160];
  // Seconds are truncated, so 1999 ms shows as 1s. The token column adds the subagents' tokens and
  // shortens the total, so 1500 shows as "1.5k".
  std::snprintf(counts, sizeof counts, "  %4llds  %3zu tools  %2zu files  %7s tok  ",
                static_cast<long long>(s.duration_ms / 1000), s.tool_calls, s.files_changed.size(),
                short_number(s.tokens + s.subagent_tokens).c_str());
  std::string out = "#" + pad_right(std::to_string(t.n), 3) + " " + clock_of(t.ts) + counts + flags_of(s) + "\n";
  // clip_text turns line feeds into blanks, so a prompt with several lines stays on this one line.
  out += "     > " + clip_text(t.prompt, kLineChars) + "\n";
  if (!s.reply_preview.empty()) out += "     < " + clip_text(s.reply_preview, kLineChars) + "\n";
  return out;
}

}  // namespace

Result<void> turns_command(const Invocation& inv) {
  // The session key is the second argument, after the command's own name.
  if (inv.args.size() < 2) return fail("usage: lumivore-cli turns <session-key> [--json]");
  const std::string& key = inv.args[1];
  LV_TRY(index::Reader index, index::Reader::open(inv.index_path));
  LV_TRY(const lumivore_core::model::SessionInfo session, find_session(index, key));
  LV_TRY(const std::vector<turns::Turn> list, turns::load(index, key));
  if (inv.json) {
    // Usage is only read for the JSON document; the text view never shows it.
    LV_TRY(const std::optional<index::SessionUsage> usage, folded_usage(index, key));
    return print_json(lumivore_core::documents::turns(session, usage, list));
  }
  // The header is "# title", then "agent · project · N turns" and a blank line.
  std::string out = "# " + session.title + "\n" + std::string(session.agent.display_name()) + " · " +
                    session.project_path + " · " + std::to_string(list.size()) + " turns\n\n";
  for (const turns::Turn& t : list) out += turn_lines(t);
  write_out(stdout, out);
  return {};
}

}  // namespace lumivore_cli
