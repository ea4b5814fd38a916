/*
 * Pure functions that turn the guide's step and settings into display strings. They cover each
 * page's title, subtitle and illustration number, the primary button label, the closing page's
 * sessions, menu-bar and AI lines, and the scan strip text. Every step past 2 gets the closing
 * page's texts.
 */
#include "guide/onboarding_texts.h"

#include <vector>

#include "format/numbers.h"
#include "settings/data_sources.h"
#include "settings/settings_texts.h"

namespace lumivore::onboarding {

StepTexts step_texts(int step) {
  switch (step) {
    case 0:
      return {"在你的电脑上找到了这些 agent",
              "Lumivore 只读取它们的日志，从不修改。取消勾选的 agent 不会被扫描，之后可以在设置里改。"};
    case 1:
      return {"要在菜单栏看各家的额度吗",
              "额度来自各平台自己的用量接口。只读本地文件的默认打开；要联网、读登录信息的，由你决定。"};
    case 2:
      return {"要让 AI 帮你写回顾和日报吗",
              "可选。会用你电脑上的一个 agent 来跑，花的是它的额度；只发送脱敏后的会话摘要，完整对话、文件内容和密钥都不会发出去。"};
    default:
      return {"准备好了", "这些都可以随时在设置里改。"};
  }
}

int step_illustration(int step) {
  switch (step) {
    case 0:
      return 1;
    case 1:
      return 4;
    case 2:
      return 3;
    default:
      return 7;
  }
}

std::string primary_label(const PrimaryInput& in) {
  // Every step from 3 on is the closing page.
  if (in.step >= 3) return "打开行情看板";
  if (in.step == 2 && in.ai_now) {
    // engines_empty is compared with true, so an engine list that has not loaded yet (nullopt)
    // falls through to the test check instead of offering to move on.
    if (in.engines_empty == true) return "先不用，下一步";
    if (!in.test_passed) return "测试并继续";
  }
  // Steps 0 and 1, the AI step with the later choice, and a passed test all get the plain next
  // label.
  return "下一步";
}

std::string sessions_line(std::size_t included, std::int64_t total, bool first_scan_done) {
  return "纳入 " + std::to_string(included) + " 家 agent，已读取 " + ui::format_thousands(total) + " 个会话" +
         (first_scan_done ? "" : "，剩下的会在后台继续");
}

std::string menubar_line(const lumivore_core::settings::Settings& settings) {
  std::vector<std::string> names;
  for (const auto& entry : settings.quota) {
    // Only entries that are both read and shown in the menu bar count. An agent with no name here,
    // such as pi, adds nothing even when it is on.
    if (!entry.read || !entry.menubar) continue;
    if (entry.agent == "claude") names.emplace_back("Claude");
    if (entry.agent == "codex") names.emplace_back("Codex");
    if (entry.agent == "grok") names.emplace_back("Grok");
  }
  const std::string joined = settings_view::join_names(names);
  if (settings.menubar_tokens) {
    // An empty name list drops the quota clause and leaves only the tokens text.
    return names.empty() ? std::string("菜单栏显示今日 token") : "菜单栏显示今日 token 和 " + joined + " 的额度";
  }
  return names.empty() ? std::string("菜单栏只显示水母") : "菜单栏显示 " + joined + " 的额度";
}

std::string ai_line(const lumivore_core::settings::Settings& settings) {
  // With no saved choice, the line shows the choose-later text.
  if (!settings.ai) return "AI 分析：以后用到时再选 agent 和模型";
  return "AI 分析：用 " + settings_view::agent_name_of(settings.ai->agent) + " 的 " + settings.ai->model;
}

std::string strip_text(std::uint64_t done, std::uint64_t total, std::int64_t sessions) {
  return ui::format_thousands(static_cast<std::int64_t>(done)) + " / " +
         ui::format_thousands(static_cast<std::int64_t>(total)) + " · 已找到 " + ui::format_thousands(sessions) + " 个会话";
}

}  // namespace lumivore::onboarding
