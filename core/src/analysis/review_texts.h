// The texts of the AI reviews: one system prompt and one output outline per
// kind (daily report, weekly report, session review). The command-line tool
// and the desktop application send the same texts, so they live here once.
#pragma once

#include <string>
#include <string_view>

namespace lumivore_core::review {

inline constexpr std::string_view kDaySystemPrompt =
    "你是开发者的工作复盘助手。根据用户某一天与多个 AI 编程助手（Claude Code、Codex）的会话记录和统计指标，用简体中文写一份当日工作日报。只根据给出的内容写，不要编造；指标直接引用给出的数字，不要自己计算新数字。使用 Markdown，不要用代码块包裹整篇回答。";

inline constexpr std::string_view kWeekSystemPrompt =
    "你是开发者的工作复盘助手。根据用户一周的统计指标和每天的日报，用简体中文写一份周报。只根据给出的内容写，不要编造；数字直接引用给出的，不要自己计算新数字。使用 Markdown，不要用代码块包裹整篇回答。";

inline constexpr std::string_view kSessionSystemPrompt =
    "你是一个帮开发者回顾自己与 AI 编程助手合作历史的助手。根据给出的会话记录，用简体中文写一份简洁的回顾，帮助用户快速想起当时做了什么。只根据记录内容写，不要编造；记录里看不出的就不写。使用 Markdown，不要用代码块包裹整篇回答。";

inline constexpr std::string_view kDayOutline =
    "请按以下结构输出：\n"
    "### 今日概览\n"
    "（3 句以内：主要精力放在哪些项目/事情上，整体节奏如何）\n"
    "### 做了哪些事\n"
    "（按项目分组的要点列表，每条写清楚具体做成了什么；同一件事跨多个会话/agent 的要合并）\n"
    "### 效率观察\n"
    "（结合指标：活跃时长、专注时段、并行会话数、工具失败与打断次数、花费集中在哪；指出 1–3 个值得注意的模式，比如反复返工、在某个问题上卡了很久、并行太多导致切换频繁）\n"
    "### Token 效率审计\n"
    "（基于「Token 效率审计」数据，列出 2–5 个最值得注意的问题，每条都引用具体数字并点名会话：如长会话过多、上下文膨胀、频繁压缩、缓存命中低、成本过度集中在一个会话、高价模型用在简单的活上、子代理开销大、无人值守的自动运行花费高；没有明显问题就直说）\n"
    "### 工作流优化建议\n"
    "（3–5 条具体、可执行的建议，针对上面的审计和当天的工作方式，例如：一个任务做完就开新会话而不是一直续、上下文快满时先总结再开新会话、把大任务拆成独立会话、哪些类型的活可以换便宜模型、把反复交代的背景写进 CLAUDE.md / AGENTS.md、控制并行会话数量、给自动运行加停止条件；每条说明针对哪个问题、预期能省多少或提高什么）\n"
    "### 卡点与返工\n"
    "（没有就写“无明显卡点”）\n"
    "### 未完成事项\n"
    "（从对话中看出来还没做完、说了之后再做的事，写成可执行的待办；没有就写“无”）\n"
    "### 明天可以先做\n"
    "（1–3 条建议）";

inline constexpr std::string_view kWeekOutline =
    "请按以下结构输出：\n"
    "### 本周概览\n"
    "（3 句以内：精力主要投在哪些项目，整体节奏，与上周相比 token 的变化）\n"
    "### 各项目进展\n"
    "（按项目分组，每个项目 1–4 条，写清楚这周实际做成了什么；跨多天的同一件事合并）\n"
    "### Token 走势\n"
    "（这周哪几天、哪些项目、哪些 agent 消耗最多，与上周比多了还是少了，原因是什么）\n"
    "### 反复出现的效率问题\n"
    "（从每天的审计和日报里找出这周重复出现的问题，比如长会话、上下文膨胀、反复返工、无人值守的自动运行；每条引用具体数字；没有就直说）\n"
    "### 下周建议\n"
    "（3–5 条具体、可执行的建议，每条说明针对哪个问题）\n"
    "### 遗留事项\n"
    "（各日报里提到还没完成、这周也没看到完成的事；没有就写“无”）";

inline constexpr std::string_view kSessionOutline =
    "请按以下结构输出：\n"
    "**一句话**：这个会话做了什么（不超过 40 字）\n"
    "### 目标\n"
    "### 做了什么\n"
    "（要点列表，按时间顺序，写具体改动/产出）\n"
    "### 结果\n"
    "完成 / 部分完成 / 中途放弃 / 纯探索 之一，加一句说明\n"
    "### 关键决定\n"
    "（选了什么方案、为什么；没有就写“无”）\n"
    "### 遗留事项\n"
    "（没做完、说了以后再做、或明显还有问题的地方；没有就写“无”）\n"
    "### 标签\n"
    "（3–6 个，用 `标签` 形式，逗号分隔）";

// The prompt sent with a system prompt: the outline, a blank line, "---"
// and the condensed data.
inline std::string user_prompt(std::string_view outline, std::string_view condensed) {
  std::string out;
  out.reserve(outline.size() + condensed.size() + 5);
  out.append(outline).append("\n\n---\n").append(condensed);
  return out;
}

}  // namespace lumivore_core::review
