/*
 * Two diagnostic subcommands for the background AI engines, and the quoting helper the first one
 * uses to print a reply. ai_test_command parses the agent and looks up its engine. It runs one
 * test call under a fixed timeout and prints the model, the duration, the token counts and the
 * reply passed through debug_quoted. ai_agents_command opens the index read-only and gathers the
 * configured primary and fallback AI choices from the settings. It then prints one aligned line
 * for each option that engine::options returns.
 */
#include "ai_tools.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <utility>

#include "agent.h"
#include "db.h"
#include "engine/call.h"
#include "engine/engine.h"
#include "engine/models.h"
#include "settings.h"
#include "timefmt.h"
#include "utf8.h"

namespace lumivore_cli {

using lumivore_core::Result;
using lumivore_core::fail;
namespace engine = lumivore_core::engine;

namespace {

constexpr std::chrono::seconds kTestTimeout{120};

// Characters shown as escapes rather than printed: controls, the line and
// paragraph separators, and the format characters (direction marks and
// isolates among them) that would print as nothing or reorder the line.
bool invisible(char32_t c) {
  static constexpr std::pair<char32_t, char32_t> kRanges[] = {
      {0x0000, 0x001F},   {0x007F, 0x009F},   {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},
      {0x06DD, 0x06DD},   {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},
      {0x200B, 0x200F},   {0x2028, 0x202E},   {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},
      {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3},
      {0x1D173, 0x1D17A}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F},
  };
  // kRanges must stay sorted ascending and must not overlap. The loop returns false at the first
  // range that starts above c, so a range listed out of order would never be reached. For example,
  // c = 0x41 is past the first range, and the second range starts above it, so the loop ends there
  // with false.
  for (const auto& [first, last] : kRanges) {
    if (c < first) return false;
    if (c <= last) return true;
  }
  return false;
}

}  // namespace

std::string debug_quoted(std::string_view text) {
  // The decoder below needs this result to be well-formed UTF-8. It takes each sequence's length
  // from the lead byte alone and reads that many continuation bytes without checking them.
  const std::string valid = lumivore_core::utf8::lossy(text);
  std::string out = "\"";
  std::size_t i = 0;
  while (i < valid.size()) {
    const auto lead = static_cast<unsigned char>(valid[i]);
    // Example: lead byte 0xE2 gives len 3. The mask 0x7F >> 3 = 0x0F keeps its low four bits, and
    // each continuation byte then shifts in six more.
    const std::size_t len = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = len == 1 ? lead : lead & (0x7F >> len);
    for (std::size_t k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(valid[i + k]) & 0x3F);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (invisible(c)) {
          char buf[16];
          std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned>(c));
          out += buf;
        } else {
          out.append(valid, i, len);
        }
    }
    i += len;
  }
  out += '"';
  return out;
}

Result<void> ai_test_command(const Invocation& inv) {
  const Args& args = inv.args;
  if (args.size() < 3) return fail("usage: lumivore-cli ai-test <agent> <model> [effort]");
  const std::optional<lumivore_core::model::Agent> agent = lumivore_core::model::Agent::parse(args[1]);
  if (!agent) return fail("unknown agent " + args[1]);
  const engine::EngineHandle eng = engine::of(*agent);
  if (!eng) return fail(std::string(agent->display_name()) + " can't run in the background");
  const auto limits = engine::Limits::set(kTestTimeout);
  // The optional third argument is passed on as the effort; when it is absent the engine gets
  // nullopt.
  const std::optional<std::string> effort = args.size() > 3 ? std::optional(args[3]) : std::nullopt;
  LV_TRY(const engine::Reply reply, engine::test(*eng, args[2], effort));
  std::printf("%s · %.1fs · in %" PRId64 " / out %" PRId64 " tokens · %s\n", reply.model.c_str(), reply.secs,
              reply.input_tokens, reply.output_tokens, debug_quoted(reply.text).c_str());
  return {};
}

Result<void> ai_agents_command(const Invocation& inv) {
  LV_TRY(lumivore_core::db::Db db, lumivore_core::db::Db::open_ro(inv.index_path));
  const lumivore_core::settings::Settings settings = lumivore_core::settings::Settings::load();
  std::vector<lumivore_core::settings::AiChoice> choices;
  if (settings.ai) choices.push_back(*settings.ai);
  if (settings.fallback_ai) choices.push_back(*settings.fallback_ai);
  // The primary choice goes in before the fallback. This loop only formats what engine::options
  // returns: efforts joined by single blanks, and models as "name tokens" pairs separated by ", ".
  for (const engine::AgentOption& option : engine::options(db, lumivore_core::timefmt::now_ms(), choices)) {
    std::string efforts;
    for (const std::string& e : option.efforts) efforts += (efforts.empty() ? "" : " ") + e;
    std::string models;
    for (const auto& [text, tokens] : option.models) {
      if (!models.empty()) models += ", ";
      models += text + " " + std::to_string(tokens);
    }
    // Display names are ASCII, so byte widths are character widths.
    std::printf("%-17s %12" PRId64 "  efforts [%s]  models [%s]\n", std::string(option.agent.display_name()).c_str(),
                option.recent, efforts.c_str(), models.c_str());
  }
  return {};
}

}  // namespace lumivore_cli
