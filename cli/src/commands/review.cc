#include "commands/review.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <numeric>

#include "analysis/day.h"
#include "analysis/week.h"
#include "engine/runner.h"
#include "format.h"
#include "output.h"
#include "analysis/review_prompts.h"
#include "model/settings.h"
#include "base/redact.h"
#include "base/timefmt.h"
#include "base/utf8.h"

namespace lumivore_cli {

using lumivore_core::Result;
using lumivore_core::fail;
namespace analysis = lumivore_core::analysis;
namespace index = lumivore_core::index;
namespace review = lumivore_core::review;
using analysis::Date;
using Clock = std::chrono::steady_clock;

namespace {

// Element 1 when it is not an option, parsed; else `days_back` days before
// today.
Result<Date> date_argument(const Args& args, std::int64_t days_back) {
  if (args.size() > 1 && !(args[1].size() >= 2 && args[1].starts_with("--"))) {
    return analysis::parse_date(args[1]);
  }
  return analysis::add_days(analysis::local_date(lumivore_core::timefmt::now_ms()), -days_back);
}

// "--no-save" counts wherever it stands among the process arguments, the
// program name included.
bool asks_no_save(const Invocation& inv) { return inv.program == "--no-save" || has_flag(inv.args, "--no-save"); }

void write_line(std::string_view text) {
  write_out(stdout, text);
  std::fputc('\n', stdout);
}

}  // namespace

std::string review_id(const ReviewJob& job) {
  switch (job.kind) {
    case ReviewJob::Kind::Day: return analysis::day_id(job.date);
    case ReviewJob::Kind::Week: return analysis::week_id(job.date);
    case ReviewJob::Kind::Session: return analysis::session_id(job.key);
  }
  return {};
}

Result<ReviewPrompt> review_prompt(const ReviewJob& job, index::Reader& db, analysis::AnalysisStore& store) {
  switch (job.kind) {
    case ReviewJob::Kind::Day: {
      LV_TRY(const analysis::Day day, analysis::load_day(db, job.date));
      if (day.sessions.empty()) return fail("no sessions");
      return review::day_prompt(day);
    }
    case ReviewJob::Kind::Week: {
      LV_TRY(const analysis::Week week, analysis::load_seven_days(db, job.date, true));
      if (week.tokens < 1 && week.prompts == 0) return fail("no activity");
      const auto reports = analysis::seven_day_reports(store, job.date);
      return review::week_prompt(week, reports, job.date, lumivore_core::timefmt::now_ms());
    }
    case ReviewJob::Kind::Session: {
      LV_TRY(std::optional<ReviewPrompt> prompt, review::session_prompt(db, job.key));
      if (!prompt) return fail("no such session");
      return std::move(*prompt);
    }
  }
  return fail("no such review");
}

Result<void> run_review(std::string_view prompt, std::string_view system, std::string id, std::int64_t basis,
                        bool prompt_only, bool no_save) {
  if (prompt_only) {
    // Redacted as the tool receives it, so the printout is what would be sent.
    write_line(lumivore_core::redact::redact(std::string(prompt)));
    return {};
  }
  LV_TRY(const lumivore_core::engine::AiRunner runner,
         lumivore_core::engine::AiRunner::from_settings(lumivore_core::settings::Settings::load()));
  std::fprintf(stderr, "prompt %zu chars → %s …\n", lumivore_core::utf8::count(prompt),
               runner.primary.agent.c_str());
  const Clock::time_point start = Clock::now();
  LV_TRY(const lumivore_core::engine::RunnerReply reply, runner.run(system, prompt));
  std::fprintf(stderr, "%s · in %" PRId64 " / out %" PRId64 " tokens · %s\n\n", reply.model.c_str(),
               reply.input_tokens, reply.output_tokens, elapsed_text(Clock::now() - start, 1).c_str());
  if (no_save) {
    write_line(reply.text);
    return {};
  }
  if (reply.fallback_note) {
    std::fprintf(stderr, "(preferred model failed, used the fallback: %s)\n\n", reply.fallback_note->c_str());
  }
  write_line(reply.text);
  std::fflush(stdout);
  LV_TRY(analysis::AnalysisStore store, analysis::AnalysisStore::open(analysis::AnalysisStore::default_path()));
  return store.put(analysis::Analysis{std::move(id), lumivore_core::timefmt::now_ms(), reply.model, reply.input_tokens,
                                      reply.output_tokens, basis, reply.text});
}

Result<void> day_command(const Invocation& inv) {
  LV_TRY(const Date date, date_argument(inv.args, 1));
  LV_TRY(index::Reader db, index::Reader::open(inv.index_path));
  LV_TRY(const analysis::Day day, analysis::load_day(db, date));
  const std::string& date_text = day.date;
  std::fprintf(stderr,
               "%s: %" PRId64 " sessions, %" PRId64 " prompts, you active %" PRId64 " min (%" PRId64
               " blocks ≥30 min, longest %" PRId64 " min), agents ran %" PRId64 " min, parallel ≤%" PRId64
               ", tools %" PRId64 " (%" PRId64 " failed), $%.2f\n",
               date_text.c_str(), day.session_count, day.prompts, day.active_minutes, day.long_runs, day.longest_run,
               day.agent_minutes, day.peak_parallel, day.tool_calls, day.tool_failures, day.cost);
  if (day.sessions.empty()) return fail("no activity on " + analysis::format_date(date));
  const ReviewPrompt prompt = review::day_prompt(day);
  return run_review(prompt.prompt, prompt.system, analysis::day_id(date), prompt.basis,
                    has_flag(inv.args, "--prompt"), asks_no_save(inv));
}

Result<void> week_command(const Invocation& inv) {
  LV_TRY(const Date start, date_argument(inv.args, 7));
  LV_TRY(index::Reader db, index::Reader::open(inv.index_path));
  const Clock::time_point started = Clock::now();
  LV_TRY(const analysis::Week week, analysis::load_seven_days(db, start, !has_flag(inv.args, "--no-audit")));
  std::fprintf(stderr, "week of %s: %s tokens (last week %s), $%.2f, %" PRId64 " prompts, %" PRId64
                       " h active, loaded in %s\n",
               analysis::format_date(start).c_str(), short_number(week.tokens).c_str(),
               short_number(week.prev_tokens).c_str(), week.cost, week.prompts, week.active_minutes / 60,
               elapsed_text(Clock::now() - started, 0).c_str());
  if (week.tokens <= 0 && week.prompts == 0) return fail("no activity that week");
  LV_TRY(analysis::AnalysisStore store, analysis::AnalysisStore::open(analysis::AnalysisStore::default_path()));
  const auto reports = analysis::seven_day_reports(store, start);
  std::fprintf(stderr, "%zu daily reports available\n", reports.size());
  const ReviewPrompt prompt = review::week_prompt(week, reports, start, lumivore_core::timefmt::now_ms());
  return run_review(prompt.prompt, prompt.system, analysis::week_id(start), prompt.basis,
                    has_flag(inv.args, "--prompt"), asks_no_save(inv));
}

Result<void> analyze_command(const Invocation& inv) {
  if (inv.args.size() < 2) return fail("usage: lumivore-cli analyze <session-key> [--prompt]");
  LV_TRY(index::Reader db, index::Reader::open(inv.index_path));
  LV_TRY(std::optional<ReviewPrompt> prompt, review::session_prompt(db, inv.args[1]));
  if (!prompt) return fail("no such session");
  return run_review(prompt->prompt, prompt->system, analysis::session_id(inv.args[1]), prompt->basis,
                    has_flag(inv.args, "--prompt"), asks_no_save(inv));
}

}  // namespace lumivore_cli
