/*
 * Runs the AI entity's background work as free functions that each open the settings, the index or
 * the analyses store anew for that one call. Loading the runner and the options re-reads the
 * settings each call. The three input builders turn an index read into a review prompt, or into a
 * failure with one of the header's texts. The due checks look in the analyses store before the
 * index, so a stored row ends the check without opening the index. store_answer writes a finished
 * reply and marks the model text when a fall-back answered.
 */
#include "ai/ai_jobs.h"

#include <algorithm>

#include "analysis/day.h"
#include "analysis/own_runs.h"
#include "analysis/store.h"
#include "analysis/week.h"
#include "index/reader.h"

namespace lumivore::ai {

namespace analysis = lumivore_core::analysis;
namespace engine = lumivore_core::engine;
namespace review = lumivore_core::review;
using lumivore_core::Result;
using lumivore_core::fail;

std::string error_text(const lumivore_core::Error& error) { return error.to_string(); }

RunnerOutcome load_runner() {
  auto runner = engine::AiRunner::from_settings(lumivore_core::settings::Settings::load());
  // Both outcomes travel in the variant, one as error text and one as the runner, so callers never
  // receive a Result here.
  if (!runner) return error_text(runner.error());
  return std::move(runner).value();
}

std::vector<lumivore_core::settings::AiChoice> ai_choices_in_order(const lumivore_core::settings::Settings& settings) {
  std::vector<lumivore_core::settings::AiChoice> out;
  // The preferred choice is pushed first so callers try it before the fall-back; with neither set
  // the list is empty.
  if (settings.ai) out.push_back(*settings.ai);
  if (settings.fallback_ai) out.push_back(*settings.fallback_ai);
  return out;
}

std::vector<engine::AgentOption> load_options(const std::filesystem::path& index_path, std::int64_t now_ms) {
  const auto choices = ai_choices_in_order(lumivore_core::settings::Settings::load());
  auto db = lumivore_core::index::Reader::open(index_path);
  // An index that can't be opened, as before the first scan, is not treated as an error: the
  // engine-only options are returned instead.
  if (!db) return engine::options();
  return engine::options(*db, now_ms, choices);
}

Result<review::ReviewPrompt> day_input(const std::filesystem::path& index_path, analysis::Date date) {
  LV_TRY(lumivore_core::index::Reader db, lumivore_core::index::Reader::open(index_path));
  LV_TRY(const analysis::Day day, analysis::load_day(db, date));
  // A day that loads but holds no sessions fails with kNoDaySessions instead of yielding a prompt
  // with nothing in it.
  if (day.sessions.empty()) return fail(std::string(kNoDaySessions));
  return review::day_prompt(day);
}

Result<review::ReviewPrompt> week_input(const std::filesystem::path& index_path,
                                        const std::filesystem::path& analyses_path, analysis::Date monday,
                                        std::int64_t now_ms) {
  LV_TRY(lumivore_core::index::Reader db, lumivore_core::index::Reader::open(index_path));
  LV_TRY(const analysis::Week week, analysis::load_week(db, monday, true));
  // The week counts as empty only when it has no prompts and fewer than one token; either one
  // alone is enough to go on.
  if (week.prompts == 0 && week.tokens < 1) return fail(std::string(kNoWeekSessions));
  LV_TRY(analysis::AnalysisStore store, analysis::AnalysisStore::open(analyses_path));
  // The week's stored reports are passed with now_ms into the week prompt.
  const auto reports = analysis::week_reports(store, monday);
  return review::week_prompt(week, reports, monday, now_ms);
}

Result<review::ReviewPrompt> session_input(const std::filesystem::path& index_path, const std::string& key) {
  LV_TRY(lumivore_core::index::Reader db, lumivore_core::index::Reader::open(index_path));
  // A read error is returned by LV_TRY, while an unknown key comes back as an empty optional and
  // fails with kNoSession.
  LV_TRY(std::optional<review::ReviewPrompt> prompt, review::session_prompt(db, key));
  if (!prompt) return fail(std::string(kNoSession));
  return std::move(*prompt);
}

namespace {

// A store that won't open, a failed get and a missing row all give false, so the due checks treat
// each of them as no stored report.
bool has_row(const std::filesystem::path& analyses_path, const std::string& id) {
  auto store = analysis::AnalysisStore::open(analyses_path);
  if (!store) return false;
  auto row = store->get(id);
  return row && row->has_value();
}

}  // namespace

Result<bool> day_report_due(const std::filesystem::path& index_path, const std::filesystem::path& analyses_path,
                            analysis::Date day) {
  // A stored report makes the day not due without opening the index.
  if (has_row(analyses_path, analysis::day_id(day))) return false;
  LV_TRY(lumivore_core::index::Reader db, lumivore_core::index::Reader::open(index_path));
  // The active days from this day's start, own runs left out, are searched for a row whose day
  // text equals this date's formatted text.
  LV_TRY(const auto days, db.active_days(analysis::day_bounds(day).first, analysis::kWithoutOwnRuns));
  const std::string text = analysis::format_date(day);
  return std::any_of(days.begin(), days.end(), [&](const auto& row) { return row.day == text; });
}

Result<bool> week_report_due(const std::filesystem::path& index_path, const std::filesystem::path& analyses_path,
                             analysis::Date monday) {
  if (has_row(analyses_path, analysis::week_id(monday))) return false;
  LV_TRY(lumivore_core::index::Reader db, lumivore_core::index::Reader::open(index_path));
  // The range runs from Monday's start to the start of the Monday seven days later, so any prompt
  // in that week, own runs left out, makes the week due.
  LV_TRY(const auto times, db.prompt_times(analysis::day_bounds(monday).first,
                                           analysis::day_bounds(analysis::add_days(monday, 7)).first,
                                           analysis::kWithoutOwnRuns));
  return !times.empty();
}

std::string stored_model(const engine::RunnerReply& reply, const std::string& primary_model) {
  // With no fall-back note, the answering model is stored as it came.
  if (!reply.fallback_note) return reply.model;
  return reply.model + "（首选 " + primary_model + " 不可用，已改用）";
}

std::optional<std::string> store_answer(const std::filesystem::path& analyses_path, const std::string& id,
                                        const engine::RunnerReply& reply, const std::string& primary_model,
                                        std::int64_t basis, std::int64_t now_ms) {
  // The immediately invoked lambda lets LV_TRY turn a failed open and the put's own result into
  // the same Result.
  auto put = [&]() -> Result<void> {
    LV_TRY(analysis::AnalysisStore store, analysis::AnalysisStore::open(analyses_path));
    return store.put(analysis::Analysis{id, now_ms, stored_model(reply, primary_model), reply.input_tokens,
                                        reply.output_tokens, basis, reply.text});
  }();
  // A failed write becomes the prefixed error text; success gives nullopt.
  if (!put) return "保存失败：" + error_text(put.error());
  return std::nullopt;
}

}  // namespace lumivore::ai
