// One asked question of the ask page and the texts its card shows: running
// while it has neither answer nor error, failed with an error, answered
// with an answer; never both.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "analysis/history.h"

namespace lumivore::ask {

struct AskEntry {
  std::string question;
  std::optional<lumivore_core::history::Answer> answer;
  std::optional<std::string> error;
  // When the result was applied, epoch ms; 0 until then, and for a failure
  // before the pipeline started.
  std::int64_t answered_at = 0;
  bool copied = false;
};

enum class EntryState { Running = 0, Failed = 1, Answered = 2 };

EntryState state_of(const AskEntry& entry);

// "{model} 正在检索并回答，约 15 秒…"; with no model known the line starts
// with the space.
std::string running_text(std::string_view model);
// "{model} · {relative time}".
std::string meta_text(const lumivore_core::history::Answer& answer, std::int64_t answered_at);
// "检索词：… · 读了 N 个会话 · IN + OUT token", and the fall-back notice.
std::string footer_text(const lumivore_core::history::Answer& answer);

}  // namespace lumivore::ask
