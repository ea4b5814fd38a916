// The AI entity's work off the UI thread: building the engine choice and
// the options list, the inputs of the three review kinds, the automatic
// reports' checks and storing an answer. Each opens its own connections
// and touches no view or entity.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "analysis/days.h"
#include "analysis/review_prompts.h"
#include "base/error.h"
#include "engine/models.h"
#include "engine/runner.h"
#include "model/settings.h"

namespace lumivore::ai {

// Not loaded, failed with the error text, or loaded.
using RunnerState = std::variant<std::monostate, std::string, lumivore_core::engine::AiRunner>;
// What a load gives: the error text or the runner.
using RunnerOutcome = std::variant<std::string, lumivore_core::engine::AiRunner>;

// The error with its contexts in one line, outermost first.
std::string error_text(const lumivore_core::Error& error);

// settings.json read anew, the runner built from it; never fails.
RunnerOutcome load_runner();

// The configured choices, the preferred one first; each only when set.
std::vector<lumivore_core::settings::AiChoice> ai_choices_in_order(const lumivore_core::settings::Settings& settings);

// The options of the AI forms; with no index to read (before the first
// scan) the available engines alone.
std::vector<lumivore_core::engine::AgentOption> load_options(const std::filesystem::path& index_path,
                                                             std::int64_t now_ms);

inline constexpr std::string_view kNoDaySessions = "这一天没有会话记录";
inline constexpr std::string_view kNoWeekSessions = "这一周没有会话记录";
inline constexpr std::string_view kNoSession = "会话不存在";

lumivore_core::Result<lumivore_core::review::ReviewPrompt> day_input(const std::filesystem::path& index_path,
                                                                     lumivore_core::analysis::Date date);
lumivore_core::Result<lumivore_core::review::ReviewPrompt> week_input(const std::filesystem::path& index_path,
                                                                      const std::filesystem::path& analyses_path,
                                                                      lumivore_core::analysis::Date monday,
                                                                      std::int64_t now_ms);
lumivore_core::Result<lumivore_core::review::ReviewPrompt> session_input(const std::filesystem::path& index_path,
                                                                         const std::string& key);

// Whether the automatic report of `day` is due: no stored row (a read
// error counts as none) and a user prompt that day, the program's own AI
// runs left out. A read error of the index is returned.
lumivore_core::Result<bool> day_report_due(const std::filesystem::path& index_path,
                                           const std::filesystem::path& analyses_path,
                                           lumivore_core::analysis::Date day);
// The same for the week from `monday`.
lumivore_core::Result<bool> week_report_due(const std::filesystem::path& index_path,
                                            const std::filesystem::path& analyses_path,
                                            lumivore_core::analysis::Date monday);

// The stored model text: with a fall-back note, "{answer's}（首选 {preferred} 不可用，已改用）".
std::string stored_model(const lumivore_core::engine::RunnerReply& reply, const std::string& primary_model);

// Writes the answer as the id's row; "保存失败：…" when the write fails.
std::optional<std::string> store_answer(const std::filesystem::path& analyses_path, const std::string& id,
                                        const lumivore_core::engine::RunnerReply& reply,
                                        const std::string& primary_model, std::int64_t basis, std::int64_t now_ms);

}  // namespace lumivore::ai
