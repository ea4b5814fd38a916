/*
 * Builds the weekly usage summary from the index. fill_days walks the seven days from Week::start,
 * taking each day's tokens and cost from one per-day usage query and slicing one ascending list of
 * prompt times into days. load_seven_days then adds last week's totals and per-agent, per-model
 * and per-project figures, and the audit on request. Every query passes kWithoutOwnRuns, and any
 * query error ends the whole load. The report helpers collect stored daily analyses for the same
 * seven days.
 */
#include "analysis/week.h"

#include <algorithm>
#include <unordered_map>

#include "analysis/own_runs.h"
#include "model/text.h"
#include "base/utf8.h"

namespace lumivore_core::analysis {
namespace {

// Prompts within this gap of each other share one run; per the tests, prompts 30 minutes apart
// join one run while prompts an hour apart split into two.
constexpr std::int64_t kPromptGap = 1800000;

std::int64_t active_minutes(const std::vector<std::int64_t>& times) {
  std::int64_t sum = 0;
  // Each run counts its span plus 5 minutes, so a lone prompt counts 5 and prompts half an hour
  // apart count 30 + 5 = 35.
  for (const std::int64_t r : run_minutes(times, kPromptGap)) sum += r + 5;
  return sum;
}

Result<void> fill_days(index::Reader& db, Week& w) {
  const std::int64_t start = day_bounds(w.start).first;
  const std::int64_t end = day_bounds(add_days(w.start, 7)).first;
  LV_TRY(const auto by_day, db.usage_by(index::UsageDim::Day, start, end, kWithoutOwnRuns));
  // The string_view keys point into by_day, which outlives the map; a day absent from the query
  // keeps zero tokens and cost.
  std::unordered_map<std::string_view, const index::UsageTotal*> usage;
  for (const index::UsageTotal& t : by_day) usage.emplace(t.key, &t);
  LV_TRY(const auto prompts, db.prompt_times(start, end, kWithoutOwnRuns));
  auto next = prompts.begin();
  for (int i = 0; i < 7; ++i) {
    WeekDay d;
    d.date = add_days(w.start, i);
    const auto [from, to] = day_bounds(d.date);
    // The match depends on the day keys being spelled exactly as format_date renders the date.
    if (const auto u = usage.find(format_date(d.date)); u != usage.end()) {
      d.tokens = tokens_of(*u->second);
      d.cost = u->second->cost;
    }
    // Prompt times are ascending and the days follow each other.
    next = std::lower_bound(next, prompts.end(), from);
    const auto day_end = std::lower_bound(next, prompts.end(), to);
    const std::vector<std::int64_t> times(next, day_end);
    next = day_end;
    d.prompts = static_cast<std::int64_t>(times.size());
    d.active_minutes = active_minutes(times);
    w.tokens += d.tokens;
    w.cost += d.cost;
    w.prompts += d.prompts;
    w.active_minutes += d.active_minutes;
    w.days.push_back(d);
  }
  return {};
}

}  // namespace

std::int64_t tokens_of(const index::UsageTotal& t) { return t.input + t.output + t.cache_writes + t.cache_reads; }

std::string project_label(std::string_view path) { return utf8::lossy(model::project_name(path)); }

Result<Week> load_week(index::Reader& db, Date date, bool with_audit) {
  return load_seven_days(db, week_start(date), with_audit);
}

Result<Week> load_seven_days(index::Reader& db, Date first, bool with_audit) {
  Week w;
  w.start = first;
  const std::int64_t start = day_bounds(w.start).first;
  const std::int64_t end = day_bounds(add_days(w.start, 7)).first;
  // Last week is always the seven days before start, [prev, start), however the window is aligned.
  const std::int64_t prev = day_bounds(add_days(w.start, -7)).first;
  LV_CHECK(fill_days(db, w));

  LV_TRY(const auto total, db.usage_by(index::UsageDim::Total, prev, start, kWithoutOwnRuns));
  for (const index::UsageTotal& t : total) {
    w.prev_tokens += tokens_of(t);
    w.prev_cost += t.cost;
  }

  LV_TRY(const auto agents, db.usage_by(index::UsageDim::Agent, start, end, kWithoutOwnRuns));
  for (const index::UsageTotal& t : agents) {
    // Keys that model::Agent::parse rejects get no agent row, though their tokens still count in
    // the daily totals.
    if (const auto agent = model::Agent::parse(t.key)) w.agents.push_back({*agent, tokens_of(t), t.cost});
  }
  // stable_sort keeps the query's order among agents with equal tokens.
  std::stable_sort(w.agents.begin(), w.agents.end(),
                   [](const AgentUsage& a, const AgentUsage& b) { return a.tokens > b.tokens; });

  LV_TRY(w.models, db.usage_by_model_effort(start, end, kWithoutOwnRuns));

  LV_TRY(const auto prev_projects, db.usage_by(index::UsageDim::Project, prev, start, kWithoutOwnRuns));
  std::unordered_map<std::string_view, std::int64_t> prev_tokens;
  // Summed with += so a path listed more than once still gives one total; the keys view into
  // prev_projects, which lives to the end.
  for (const index::UsageTotal& t : prev_projects) prev_tokens[t.key] += tokens_of(t);
  LV_TRY(const auto projects, db.usage_by(index::UsageDim::Project, start, end, kWithoutOwnRuns));
  for (const index::UsageTotal& t : projects) {
    const auto p = prev_tokens.find(t.key);
    // Only projects used this week are listed: a path used only last week drops out, and a path
    // new this week gets a previous total of 0.
    w.projects.push_back({project_label(t.key), tokens_of(t), p == prev_tokens.end() ? 0 : p->second, t.cost});
  }
  std::stable_sort(w.projects.begin(), w.projects.end(),
                   [](const ProjectUsage& a, const ProjectUsage& b) { return a.tokens > b.tokens; });

  if (with_audit) {
    LV_TRY(const auto calls, db.usage_calls_between(start, end, kWithoutOwnRuns));
    // Without with_audit, Week::audit keeps its default value.
    LV_TRY(w.audit, audit(calls, {}, db, Period::Week));
  }
  return w;
}

std::vector<std::pair<Date, std::string>> week_reports(AnalysisStore& store, Date date) {
  return seven_day_reports(store, week_start(date));
}

std::vector<std::pair<Date, std::string>> seven_day_reports(AnalysisStore& store, Date first) {
  std::vector<std::pair<Date, std::string>> out;
  for (int i = 0; i < 7; ++i) {
    const Date d = add_days(first, i);
    auto report = store.get(day_id(d));
    // Both checks are needed: a failed read and a missing row are each skipped, and the content is
    // moved out of the report.
    if (report && *report) out.emplace_back(d, std::move((*report)->content));
  }
  return out;
}

}  // namespace lumivore_core::analysis
