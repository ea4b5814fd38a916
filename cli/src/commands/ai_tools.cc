/*
 * Implements the two AI subcommands that are not reviews. ai_test_command parses the agent name,
 * finds the engine that can run that agent in the background, sets the limit from kTestTimeout and
 * makes one test call. It then prints the model, the seconds, the tokens and the quoted reply.
 * ai_agents_command opens the index and collects the preferred and fall-back AI choices from
 * settings. It asks the engine which agent tools it would offer and prints one line for each; when
 * there are none, it says on stderr where it looked.
 */
#include "commands/ai_tools.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>

#include "model/agent.h"
#include "index/reader.h"
#include "engine/call.h"
#include "engine/engine.h"
#include "engine/models.h"
#include "format.h"
#include "model/settings.h"
#include "base/timefmt.h"

namespace lumivore_cli {

using lumivore_core::Result;
using lumivore_core::fail;
namespace engine = lumivore_core::engine;

namespace {

// The limit handed to engine::Limits::set for the single ai-test call.
constexpr std::chrono::seconds kTestTimeout{120};

}  // namespace

Result<void> ai_test_command(const Invocation& inv) {
  const Args& args = inv.args;
  // args[0] is the subcommand itself, so an agent and a model need at least three entries;
  // "ai-test claude" fails here before any parsing.
  if (args.size() < 3) return fail("usage: lumivore-cli ai-test <agent> <model> [effort]");
  const std::optional<lumivore_core::model::Agent> agent = lumivore_core::model::Agent::parse(args[1]);
  if (!agent) return fail("unknown agent " + args[1]);
  const engine::EngineHandle eng = engine::of(*agent);
  // An agent that parses but has no engine, such as Cursor in the tests, is refused before any
  // call is made.
  if (!eng) return fail(std::string(agent->display_name()) + " can't run in the background");
  // The result is kept in a named local, so it lives until the test call has returned.
  const auto limits = engine::Limits::set(kTestTimeout);
  // With exactly three arguments, std::nullopt is passed as the effort.
  const std::optional<std::string> effort = args.size() > 3 ? std::optional(args[3]) : std::nullopt;
  LV_TRY(const engine::Reply reply, engine::test(*eng, args[2], effort));
  // The reply goes through debug_quoted, so a newline in the answer shows as \n inside quotes.
  std::printf("%s · %.1fs · in %" PRId64 " / out %" PRId64 " tokens · %s\n", reply.model.c_str(), reply.secs,
              reply.input_tokens, reply.output_tokens, debug_quoted(reply.text).c_str());
  return {};
}

Result<void> ai_agents_command(const Invocation& inv) {
  LV_TRY(lumivore_core::index::Reader db, lumivore_core::index::Reader::open(inv.index_path));
  const lumivore_core::settings::Settings settings = lumivore_core::settings::Settings::load();
  std::vector<lumivore_core::settings::AiChoice> choices;
  // The preferred choice comes first and the fall-back second; either may be absent, which leaves
  // choices empty.
  if (settings.ai) choices.push_back(*settings.ai);
  if (settings.fallback_ai) choices.push_back(*settings.fallback_ai);
  const std::vector<engine::AgentOption> offered = engine::options(db, lumivore_core::timefmt::now_ms(), choices);
  // An empty list is not an error: the note goes to stderr, stdout stays empty and the status is
  // 0.
  if (offered.empty()) {
    const std::string& path = engine::agent_path();
    std::fprintf(stderr,
                 "no agent tool found: looked for claude, codex, pi, grok, kimi and opencode in the login shell's "
                 "PATH (%s), and for pi at $LUMIVORE_PI and settings.json's pi_path\n",
                 path.empty() ? "empty" : path.c_str());
  }
  // Each option prints its display name left-aligned in 17 columns and its recent token count
  // right-aligned in 12.
  for (const engine::AgentOption& option : offered) {
    std::string efforts;
    for (const std::string& e : option.efforts) efforts += (efforts.empty() ? "" : " ") + e;
    std::string models;
    // The models are joined as "name tokens" pairs separated by ", ", e.g. "gpt-5 625, gpt-5-mini
    // 9".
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
