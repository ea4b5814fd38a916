// Answers to questions about the user's own past sessions. A planning call
// to the user's AI engine turns the question into a search plan, the index
// is searched and numbered excerpts of the matching sessions are built
// within a character budget, and an answering call answers from those
// excerpts only, citing sessions as "[n]".
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/store.h"
#include "index/reader.h"
#include "engine/runner.h"
#include "base/error.h"

namespace lumivore_core::history {

struct Plan {
  std::vector<std::string> queries;  // each one to three words that must all occur
  std::optional<std::string> from;   // "YYYY-MM-DD", first day, inclusive
  std::optional<std::string> to;     // "YYYY-MM-DD", last day, inclusive
  std::optional<std::string> agent;  // an agent id

  friend bool operator==(const Plan&, const Plan&) = default;
};

// One numbered source of an answer: the session an excerpt block describes
// (a sub-agent's hits are told under its parent).
struct Source {
  std::uint64_t n = 0;
  std::string key;
  std::string title;
  model::Agent agent = model::Agent::Claude;
  std::string project;
  std::int64_t updated_at = 0;

  friend bool operator==(const Source&, const Source&) = default;
};

struct Excerpts {
  std::string text;
  std::vector<Source> sources;  // numbered 1, 2, 3 ... in text order
};

struct Answer {
  std::string answer;  // the answering call's reply, tidied
  std::vector<Source> sources;
  Plan plan;  // as searched, with the fall-back query when it had to have one
  std::string model;
  // The answering call's fall-back note, else the planning call's.
  std::optional<std::string> note;
  std::uint64_t input_tokens = 0;  // both calls together
  std::uint64_t output_tokens = 0;
};

inline constexpr std::string_view kPlanSystem =
    "你把用户关于自己过往 AI 编程会话的问题，转成本地全文检索的计划。只输出 JSON，不要任何解释。";
inline constexpr std::string_view kAnswerSystem =
    "你根据检索到的历史会话摘录，回答用户关于自己过去和 AI 编程助手合作的问题。只根据给出的摘录回答，不要编造；提到某个会话时用 "
    "[编号] 标注出处；摘录不足以回答时直说，并建议换个问法。用简体中文，Markdown，简洁。";

// The prompts of the two calls.
std::string planning_prompt(std::string_view today, std::string_view question);
// The planning prompt with today's local date.
std::string planning_prompt_now(std::string_view question);
std::string answering_prompt(std::string_view question, std::string_view excerpts);

// Plans with the runner at its lowest efforts, gathers up to 40000
// characters of excerpts and answers with the runner as configured. Blocks
// for both AI runs; the first failure is the error.
Result<Answer> ask(index::Reader& db, analysis::AnalysisStore* store, const engine::AiRunner& runner,
                   std::string_view question);

// The plan in a planning reply: the one JSON object between its first "{"
// and its last "}". Anything else (no object, two objects, a repeated key,
// a wrong type) gives the default plan; queries shorter than two
// characters are dropped and at most eight kept. Never fails.
Plan parse_plan(std::string_view reply);

// Searches the index by the plan and builds the numbered excerpt blocks of
// at most 30 sessions, the whole text clipped to `budget` characters.
// Sessions the user would not see in a list are left out. `store` adds
// each session's stored AI review when given.
Result<Excerpts> gather(index::Reader& db, analysis::AnalysisStore* store, const Plan& plan, std::size_t budget);

}  // namespace lumivore_core::history
