// The AI review subcommands: the daily report of a day ("day"), the weekly
// report of seven days ("week") and the review of one session ("analyze").
// Each builds its prompts from the index, has the AI runner answer them,
// prints the answer and stores it in the analyses database under the id the
// desktop application reads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "analysis/days.h"
#include "analysis/review_prompts.h"
#include "analysis/store.h"
#include "cli.h"
#include "index/reader.h"
#include "base/error.h"

namespace lumivore_cli {

// One review to produce.
struct ReviewJob {
  enum class Kind { Day, Week, Session };
  Kind kind = Kind::Day;
  lumivore_core::analysis::Date date{};  // the day, or the first of the seven days
  std::string key;                        // the session key

  static ReviewJob day(lumivore_core::analysis::Date d) { return {Kind::Day, d, {}}; }
  static ReviewJob week(lumivore_core::analysis::Date start) { return {Kind::Week, start, {}}; }
  static ReviewJob session(std::string key) { return {Kind::Session, {}, std::move(key)}; }
};

// "day:2024-01-07", "week:2024-01-01" or "session:" and the key.
std::string review_id(const ReviewJob& job);

using lumivore_core::review::ReviewPrompt;

// The prompts of one review, from the caller's own connections: "no
// sessions" for a day without sessions, "no activity" for a week without
// tokens and prompts, "no such session" for an unknown key.
lumivore_core::Result<ReviewPrompt> review_prompt(const ReviewJob& job, lumivore_core::index::Reader& db,
                                                  lumivore_core::analysis::AnalysisStore& store);

// Prints the prompt alone, redacted, with `prompt_only`; otherwise has the configured
// runner answer, prints the answer and stores it (not with `no_save`).
lumivore_core::Result<void> run_review(std::string_view prompt, std::string_view system, std::string id,
                                       std::int64_t basis, bool prompt_only, bool no_save);

lumivore_core::Result<void> day_command(const Invocation& inv);
lumivore_core::Result<void> week_command(const Invocation& inv);
lumivore_core::Result<void> analyze_command(const Invocation& inv);

}  // namespace lumivore_cli
