// The first-run guide's texts that depend on its state: titles, the
// primary button's label and the closing page's lines. Plain functions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/settings.h"

namespace lumivore::onboarding {

struct StepTexts {
  std::string title;
  std::string subtitle;
};
StepTexts step_texts(int step);
// The illustration of each page: 1, 4, 3, 7.
int step_illustration(int step);

// What the primary button reads, by page and AI-step state.
struct PrimaryInput {
  int step = 0;
  bool ai_now = false;
  std::optional<bool> engines_empty;  // none until the engine list loaded
  bool test_passed = false;
};
std::string primary_label(const PrimaryInput& in);

// "纳入 {} 家 agent，已读取 {} 个会话{}".
std::string sessions_line(std::size_t included, std::int64_t total, bool first_scan_done);
// The menu-bar line, from the tokens switch and the quota entries shown.
std::string menubar_line(const lumivore_core::settings::Settings& settings);
// "AI 分析：用 {} 的 {}" or the later-choice text.
std::string ai_line(const lumivore_core::settings::Settings& settings);
// "{} / {} · 已找到 {} 个会话".
std::string strip_text(std::uint64_t done, std::uint64_t total, std::int64_t sessions);

}  // namespace lumivore::onboarding
