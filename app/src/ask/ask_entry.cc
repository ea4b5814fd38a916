/*
 * Builds the card texts of one ask entry. state_of checks the answer before the error, so an entry
 * carrying both reads as answered.
 */
#include "ask/ask_entry.h"

#include "format/numbers.h"
#include "format/time_labels.h"

namespace lumivore::ask {

EntryState state_of(const AskEntry& entry) {
  if (entry.answer) return EntryState::Answered;
  if (entry.error) return EntryState::Failed;
  return EntryState::Running;
}

std::string running_text(std::string_view model) {
  return std::string(model) + " 正在检索并回答，约 15 秒…";
}

std::string meta_text(const lumivore_core::history::Answer& answer, std::int64_t answered_at) {
  return answer.model + " · " + ui::format_relative_time(answered_at);
}

std::string footer_text(const lumivore_core::history::Answer& answer) {
  std::string queries;
  for (const std::string& q : answer.plan.queries) {
    // Queries join with the ideographic comma; with no queries the label is followed directly by
    // the separator.
    if (!queries.empty()) queries += "、";
    queries += q;
  }
  // Counts past the signed range cannot come from real runs; they saturate.
  auto count = [](std::uint64_t n) {
    return ui::format_count(n > static_cast<std::uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<std::int64_t>(n));
  };
  return "检索词：" + queries + " · 读了 " + std::to_string(answer.sources.size()) + " 个会话 · " +
         count(answer.input_tokens) + " + " + count(answer.output_tokens) + " token" +
         (answer.note ? " · 首选模型不可用，已改用备用模型" : "");
}

}  // namespace lumivore::ask
