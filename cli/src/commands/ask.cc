/*
 * Answers a question about the indexed history. The question is every non-option argument after
 * the subcommand, joined with spaces. With --prompt, only the redacted planning prompt is printed
 * and nothing is sent. Otherwise the command opens the index and the analysis store, builds an AI
 * runner from settings and calls history::ask. It writes a plan line with sources, tokens and time
 * to stderr, then the answer and a numbered source list to stdout.
 */
#include "commands/ask.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>

#include "analysis/store.h"
#include "index/reader.h"
#include "engine/runner.h"
#include "format.h"
#include "output.h"
#include "model/settings.h"
#include "base/redact.h"
#include "base/utf8.h"

namespace lumivore_cli {

using lumivore_core::Result;
using lumivore_core::fail;
namespace history = lumivore_core::history;

namespace {

// Any argument of two or more characters starting with "--", including a bare "--", counts as an
// option; a lone "-" stays part of the question.
bool is_option(const std::string& arg) { return arg.size() >= 2 && arg.starts_with("--"); }

std::string optional_debug(const std::optional<std::string>& value) {
  // Renders Some("x") for a value and None for an empty optional.
  return value ? "Some(" + debug_quoted(*value) + ")" : "None";
}

}  // namespace

// Scanning starts at 1 to skip the subcommand; e.g. ["ask", "--prompt", "why", "slow"] gives "why
// slow".
std::string question_of(const Args& args) {
  std::string question;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (is_option(args[i])) continue;
    if (!question.empty()) question += ' ';
    question += args[i];
  }
  return question;
}

// Produces text such as Plan { queries: ["a", "b"], from: None, to: Some("x"), agent: None }.
std::string plan_debug(const history::Plan& plan) {
  std::string queries;
  for (const std::string& q : plan.queries) queries += (queries.empty() ? "" : ", ") + debug_quoted(q);
  return "Plan { queries: [" + queries + "], from: " + optional_debug(plan.from) + ", to: " + optional_debug(plan.to) +
         ", agent: " + optional_debug(plan.agent) + " }";
}

Result<void> ask_command(const Invocation& inv) {
  const std::string question = question_of(inv.args);
  // A question made only of whitespace counts as empty and gets the usage error.
  if (lumivore_core::utf8::trim(question).empty()) return fail("usage: lumivore-cli ask <question>");
  if (has_flag(inv.args, "--prompt")) {
    // Only the planning prompt can be known without a call: the answering
    // prompt is built from the plan that call returns.
    write_out(stdout, lumivore_core::redact::redact(history::planning_prompt_now(question)) + "\n");
    write_out(stderr, "(the answering prompt follows from the planning call's reply; nothing was sent)\n");
    return {};
  }
  LV_TRY(lumivore_core::index::Reader db, lumivore_core::index::Reader::open(inv.index_path));
  LV_TRY(lumivore_core::analysis::AnalysisStore store,
         lumivore_core::analysis::AnalysisStore::open(lumivore_core::analysis::AnalysisStore::default_path()));
  // Timing starts before the runner is built, so the elapsed time covers loading settings as well
  // as the ask call.
  const auto start = std::chrono::steady_clock::now();
  LV_TRY(const lumivore_core::engine::AiRunner runner,
         lumivore_core::engine::AiRunner::from_settings(lumivore_core::settings::Settings::load()));
  LV_TRY(const history::Answer answer, history::ask(db, &store, runner, question));
  const std::string plan_line = "plan " + plan_debug(answer.plan) + " · " + std::to_string(answer.sources.size()) +
                                " sources · in " + std::to_string(answer.input_tokens) + " / out " +
                                std::to_string(answer.output_tokens) + " tokens · " +
                                elapsed_text(std::chrono::steady_clock::now() - start, 1) + "\n\n";
  // The plan line goes to stderr, so stdout holds only the answer and the sources.
  write_out(stderr, plan_line);
  write_out(stdout, answer.answer);
  write_out(stdout, "\n\n");
  // Each source prints as "[n] title · agent display name · project · key".
  for (const history::Source& s : answer.sources) {
    write_out(stdout, "[" + std::to_string(s.n) + "] " + s.title + " · " + std::string(s.agent.display_name()) +
                           " · " + s.project + " · " + s.key + "\n");
  }
  return {};
}

}  // namespace lumivore_cli
