// The two AI calls around the search: planning, then answering from the
// excerpts.
#include "analysis/history.h"

#include "base/markdown.h"
#include "analysis/overview/calendar.h"
#include "base/timefmt.h"
#include "base/utf8.h"

namespace lumivore_core::history {

namespace {

constexpr std::size_t kExcerptBudget = 40000;

}  // namespace

std::string planning_prompt_now(std::string_view question) {
  return planning_prompt(calendar::date_text(calendar::local_stamp(timefmt::now_ms()).day), question);
}

// Plans, gathers and answers in that order, and each LV_TRY returns the first failure. A failed
// planning call therefore means no search and no answering call.
Result<Answer> ask(index::Reader& db, analysis::AnalysisStore* store, const engine::AiRunner& runner,
                   std::string_view question) {
  // Planning is a small task: every choice runs at its engine's lowest effort.
  engine::AiRunner planner = runner;
  // Only the copy is lowered, so the answering call at the end still runs at the efforts the
  // caller configured.
  planner.primary = runner.primary.at_lowest_effort();
  if (runner.fallback) planner.fallback = runner.fallback->at_lowest_effort();
  LV_TRY(const engine::RunnerReply planned, planner.run(kPlanSystem, planning_prompt_now(question)));

  Plan plan = parse_plan(planned.text);
  // Checks only from and to, so a plan that names an agent alone still falls back. The question's
  // first 12 characters become the query: "zzzzzzzzzzzzzz what" searches "zzzzzzzzzzzz".
  if (plan.queries.empty() && !plan.from && !plan.to)
    plan.queries.emplace_back(question.substr(0, utf8::prefix_bytes(question, 12)));
  LV_TRY(Excerpts found, gather(db, store, plan, kExcerptBudget));

  LV_TRY(const engine::RunnerReply answered, runner.run(kAnswerSystem, answering_prompt(question, found.text)));
  Answer a;
  a.answer = markdown::tidy(answered.text);
  a.sources = std::move(found.sources);
  a.plan = std::move(plan);
  a.model = answered.model;
  // A note from the answering call wins. The planning call's note shows only when answering did
  // not fall back.
  a.note = answered.fallback_note ? answered.fallback_note : planned.fallback_note;
  a.input_tokens = static_cast<std::uint64_t>(planned.input_tokens + answered.input_tokens);
  a.output_tokens = static_cast<std::uint64_t>(planned.output_tokens + answered.output_tokens);
  return a;
}

}  // namespace lumivore_core::history
