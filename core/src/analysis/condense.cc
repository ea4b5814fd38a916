/*
 * Turns the day, week and session analyses into compact Chinese Markdown text that fits a
 * character budget. Day and week texts write metrics and the audit first. What is left of the
 * budget is then shared among session blocks or daily reports, each clipped to its share with a
 * floor, and the whole is clipped to the budget last. Session text retries its transcript at ever
 * sparser detail levels until header and body fit.
 */
#include "analysis/condense.h"

#include <time.h>

#include <algorithm>
#include <cstdio>

#include "analysis/numbers.h"
#include "model/text.h"
#include "base/utf8.h"

namespace lumivore_core::analysis {
namespace {

using model::MsgKind;

std::string local_text(std::int64_t ms, const char* format) {
  // Rounds negative milliseconds down, e.g. -1 ms gives second -1 rather than 0, so times before
  // the epoch land in the right second.
  const time_t t = static_cast<time_t>(ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000));
  struct tm local = {};
  // A failed conversion gives an empty string.
  if (!localtime_r(&t, &local)) return "";
  char buf[64];
  // strftime returns 0 when the text does not fit in 64 bytes, which also gives an empty string.
  const std::size_t n = strftime(buf, sizeof buf, format, &local);
  return std::string(buf, n);
}

// An absent time prints as nothing.
std::string clock(std::optional<std::int64_t> ms) { return ms ? local_text(*ms, "%H:%M") : std::string(); }
std::string date_time(std::int64_t ms) { return local_text(ms, "%Y-%m-%d %H:%M"); }
std::string money(double cost) { return "$" + fixed(cost, 2); }
std::string percent(double share) { return fixed(share * 100, 0) + "%"; }

// Cuts to n characters on a UTF-8 boundary.
std::string head(std::string_view text, std::size_t n) { return std::string(text.substr(0, utf8::prefix_bytes(text, n))); }

// Only newlines are replaced; carriage returns and tabs stay.
std::string one_line(std::string_view text) {
  std::string out(text);
  std::replace(out.begin(), out.end(), '\n', ' ');
  return out;
}

// Above 99,999,999 tokens the count is shown in units of 1e8 with two decimals, otherwise in units
// of 1e4 with none, e.g. 250,000 gives "25 万".
std::string week_tokens(std::int64_t t) {
  if (t > 99999999) return fixed(static_cast<double>(t) / 1e8, 2) + " 亿";
  return fixed(static_cast<double>(t) / 1e4, 0) + " 万";
}

std::string agent_name(const std::optional<model::Agent>& agent) {
  return agent ? std::string(agent->display_name()) : std::string();
}

// Puts sep only between rendered items; an empty range gives "".
template <class Range, class F>
std::string join(const Range& items, std::string_view sep, F&& render) {
  std::string out;
  bool first = true;
  for (const auto& item : items) {
    if (!first) out += sep;
    first = false;
    out += render(item);
  }
  return out;
}

std::string joined(const std::vector<std::string>& items, std::string_view sep) {
  return join(items, sep, [](const std::string& s) { return s; });
}

// The room left for each of `parts` blocks, at least `floor` characters.
std::size_t share_of(std::size_t budget, std::size_t used, std::size_t parts, std::size_t floor) {
  // Spent budget leaves 0, so each part gets the floor, and zero parts count as one. E.g. budget
  // 10000, used 4000, 3 parts gives 2000 each; budget 5000, used 4900 gives the floor of 600.
  const std::size_t left = budget > used ? budget - used : 0;
  return std::max(floor, left / std::max<std::size_t>(parts, 1));
}

std::string label_costs(const std::vector<LabelCost>& items) {
  return join(items, "，", [](const LabelCost& lc) { return lc.label + " " + money(lc.cost); });
}

void day_metrics(const Day& d, std::string& out) {
  out += "日期：" + d.date + "\n\n## 指标\n";
  out += "- 会话 " + std::to_string(d.session_count) + " 个，提问 " + std::to_string(d.prompts) + " 次\n";
  out += "- 首次/最后活动：" + clock(d.first) + " / " + clock(d.last) + "\n";
  out += "- 用户活跃时长约 " + std::to_string(d.active_minutes) + " 分钟（按提问时间，间隔 ≤30 分钟算连续），≥30 分钟的连续工作时段 " +
         std::to_string(d.long_runs) + " 个，最长 " + std::to_string(d.longest_run) + " 分钟\n";
  out += "- agent 运行时长约 " + std::to_string(d.agent_minutes) + " 分钟（含无人值守的自动运行）\n";
  out += "- 同一 15 分钟内最多并行 " + std::to_string(d.peak_parallel) + " 个会话\n";
  out += "- 工具调用 " + std::to_string(d.tool_calls) + " 次，失败 " + std::to_string(d.tool_failures) + " 次；被中断 " +
         std::to_string(d.interruptions) + " 次；上下文压缩 " + std::to_string(d.compactions) + " 次\n";
  out += "- API 等价花费 " + money(d.cost) + "，token " + std::to_string(d.tokens) + "\n";
  out += "- 按 agent：" + label_costs(d.by_agent) + "\n";
  out += "- 按项目：" + label_costs(d.by_project) + "\n";
}

void day_audit(const Audit& a, std::string& out) {
  out += "\n## Token 效率审计\n- 调用 " + std::to_string(a.calls) + " 次，平均上下文 " + compact_count(a.avg_context) +
         "，上下文超过 " + compact_count(150000) + " 的调用 " + std::to_string(a.over_limit) + " 次\n- 缓存命中率 " +
         percent(a.cache_hit) + "，高价模型花费占 " + percent(a.premium_share) + "，子代理花费占 " +
         percent(a.subagent_share) + "，最贵会话占 " + percent(a.top_share) + "\n- 长会话 " +
         std::to_string(a.long_sessions) + " 个\n";
  for (const std::string& f : a.findings) out += "- 发现：" + f + "\n";
  out += "\n| 会话 | agent | 花费 | 调用 | 上下文峰值/平均 | 缓存命中 | 提问 | 标记 |\n|---|---|---|---|---|---|---|---|\n";
  // Sessions come dearest first, so at most the twelve dearest are listed.
  for (std::size_t i = 0; i < a.sessions.size() && i < 12; ++i) {
    const SessionAudit& s = a.sessions[i];
    std::string title = head(s.title, 30);
    // A | in a title would split the Markdown table cell, so it becomes /.
    std::replace(title.begin(), title.end(), '|', '/');
    out += "| " + title + " | " + agent_name(s.agent) + " | " + money(s.cost) + " | " + std::to_string(s.calls) +
           " | " + compact_count(s.peak_context) + "/" + compact_count(s.avg_context) + " | " + percent(s.cache_hit) +
           " | " + std::to_string(s.prompts) + " | " + joined(s.flags, "；") + " |\n";
  }
}

std::string session_block(const DaySession& s) {
  std::string out = "\n### [" + std::string(s.session.agent.display_name()) + "] " + s.session.title + "（项目：" +
                    s.session.project + "）\n活跃 " + clock(s.first) + "–" + clock(s.last) + "，提问 " +
                    std::to_string(s.prompts) + "，工具调用 " + std::to_string(s.tools) + "（失败 " +
                    std::to_string(s.failures) + "）\n";
  const model::Message* last_reply = nullptr;
  // prompt_at holds indexes into msgs, one per prompt.
  for (const std::size_t i : s.prompt_at) {
    const model::Message& m = s.msgs[i];
    out += "- 提问 " + clock(m.ts) + "：" + model::clip(one_line(m.text), 300) + "\n";
  }
  // Only the last assistant message is shown.
  for (const model::Message& m : s.msgs) {
    if (m.kind == MsgKind::Assistant) last_reply = &m;
  }
  if (last_reply) out += "- 最后回复：" + model::clip(one_line(last_reply->text), 500) + "\n";
  return out;
}

void week_metrics(const Week& w, std::string& out) {
  out += "周：" + format_date(w.start) + " – " + format_date(add_days(w.start, 6)) + "\n\n## 指标\n- token " +
         week_tokens(w.tokens) + "（上周 " + week_tokens(w.prev_tokens) + "），API 等价 " + money(w.cost) + "（上周 " +
         money(w.prev_cost) + "）\n- 提问 " + std::to_string(w.prompts) + " 次，活跃约 " +
         std::to_string(w.active_minutes / 60) + " 小时\n";
  out += "- 每天：" + join(w.days, "，", [](const WeekDay& d) {
           return format_date(d.date).substr(5) + " " + week_tokens(d.tokens) + " / " + std::to_string(d.prompts) +
                  " 问";
         }) + "\n";
  out += "- 按 agent：" + join(w.agents, "，", [](const AgentUsage& a) {
           return std::string(a.agent.display_name()) + " " + week_tokens(a.tokens);
         }) + "\n";
  // At most the first ten projects are listed.
  const std::span<const ProjectUsage> projects(w.projects.data(), std::min<std::size_t>(w.projects.size(), 10));
  out += "- 按项目（本周 / 上周）：" + join(projects, "，", [](const ProjectUsage& p) {
           return p.label + " " + week_tokens(p.tokens) + " / " + week_tokens(p.prev_tokens);
         }) + "\n";
}

void week_audit(const Audit& a, std::string& out) {
  out += "\n## 本周 Token 审计\n- 调用 " + std::to_string(a.calls) + " 次，平均上下文 " + compact_count(a.avg_context) +
         "，超过 " + compact_count(150000) + " 的调用 " + std::to_string(a.over_limit) + " 次，缓存命中 " +
         percent(a.cache_hit) + "，高价模型占 " + percent(a.premium_share) + "，子代理占 " + percent(a.subagent_share) +
         "，长会话 " + std::to_string(a.long_sessions) + " 个\n";
  for (const std::string& f : a.findings) out += "- 发现：" + f + "\n";
  int lines = 0;
  // Only flagged sessions are listed, dearest first.
  for (const SessionAudit& s : a.sessions) {
    if (s.flags.empty()) continue;
    // The pre-increment stops the loop at the eleventh flagged session, so at most ten appear.
    if (++lines > 10) break;
    out += "- 会话「" + head(s.title, 30) + "」（" + s.project + "）：" + joined(s.flags, "；") + "\n";
  }
}

// One transcript detail level: how long replies may be, whether tool calls show, and how long each
// may be.
struct Level {
  std::size_t reply;
  bool tools;
  std::size_t tool_chars;
};
// From most to least detailed; condense_session tries them in this order.
constexpr Level kLevels[] = {{1500, true, 160}, {600, true, 100}, {300, false, 0}, {160, false, 0}};

// The text's first line without a trailing CR.
std::string first_text_line(std::string_view text) {
  std::string_view line = text.substr(0, text.find('\n'));
  if (line.ends_with('\r')) line.remove_suffix(1);
  return std::string(line);
}

std::string transcript(std::span<const model::Message> messages, const Level& level) {
  std::string out;
  int run = 0;  // tool calls since the last prompt or reply
  for (const model::Message& m : messages) {
    switch (m.kind) {
      case MsgKind::User:
        out += "\n[用户 " + clock(m.ts) + "]\n" + model::clip(m.text, 2000) + "\n";
        run = 0;
        break;
      case MsgKind::Assistant:
        out += "[助手] " + model::clip(m.text, level.reply) + "\n";
        run = 0;
        break;
      // Thinking is never included at any level.
      case MsgKind::Thinking:
        break;
      case MsgKind::ToolCall:
        if (!level.tools) break;
        ++run;
        // The first eight tool calls of a run are shown, the ninth becomes an ellipsis, and later
        // ones are dropped until a prompt or reply resets the count.
        if (run <= 8) {
          out += "  ▸ " + m.name.value_or("tool") + " " + model::clip(m.text, level.tool_chars) + "\n";
        } else if (run == 9) {
          out += "  ▸ …\n";
        }
        break;
      case MsgKind::ToolResult:
        // Failed results show even at levels that hide tool calls, as their first line cut to 120
        // characters.
        if (m.is_error) out += "  ✗ 失败：" + model::clip(first_text_line(m.text), 120) + "\n";
        break;
      case MsgKind::Meta:
        if (m.name == "compact") out += "  （上下文已压缩）\n";
        break;
    }
  }
  return out;
}

}  // namespace

std::string condense_day(const Day& day, std::size_t budget) {
  std::string out;
  day_metrics(day, out);
  day_audit(day.audit, out);
  out += "\n## 会话\n";
  // The share is worked out after metrics and audit are written, so it divides only what they
  // leave.
  const std::size_t share = share_of(budget, out.size(), day.sessions.size(), 600);
  for (const DaySession& s : day.sessions) out += model::clip(session_block(s), share);
  // A final clip, since floors and headings can still push the text past the budget.
  return model::clip(out, budget);
}

std::string condense_week(const Week& week, std::span<const std::pair<Date, std::string>> reports,
                          std::size_t budget) {
  std::string out;
  week_metrics(week, out);
  week_audit(week.audit, out);
  out += "\n## 每天的日报\n";
  // The rest is always divided by seven days, whether or not each day has a report.
  const std::size_t share = share_of(budget, out.size(), 7, 800);
  for (const WeekDay& d : week.days) {
    // Reports match by date; a day without one but with prompts gets a short note, and days
    // without prompts are skipped.
    const auto report = std::find_if(reports.begin(), reports.end(), [&d](const auto& r) { return r.first == d.date; });
    if (report != reports.end()) {
      out += model::clip("\n### " + format_date(d.date) + "\n" + report->second + "\n", share);
    } else if (d.prompts > 0) {
      out += "\n### " + format_date(d.date) + "\n（没有日报）token " + week_tokens(d.tokens) + "，提问 " +
             std::to_string(d.prompts) + " 次\n";
    }
  }
  return model::clip(out, budget);
}

std::string condense_session(const model::SessionInfo& session, std::span<const model::Message> messages,
                             std::span<const model::SessionInfo> children, std::size_t budget, double cost) {
  std::string header = "会话：" + session.title + "\nAgent：" + std::string(session.agent.display_name()) +
                       "\n项目：" + (session.project_path.empty() ? std::string("(未知)") : session.project_path) +
                       "\n时间：" + date_time(session.created_at) + " → " + date_time(session.updated_at) + "\n提问 " +
                       std::to_string(session.user_msgs) + " 条，回复 " + std::to_string(session.assistant_msgs) +
                       " 条，API 等价花费 " + money(cost) + "\n";
  if (!children.empty()) {
    // Each sub-agent is named by its title cut to 30 characters.
    header += "子代理 " + std::to_string(children.size()) + " 个：" +
              join(children, "；", [](const model::SessionInfo& c) { return head(c.title, 30); }) + "\n";
  }
  std::string body;
  // If no level fits, the sparsest body is kept and the whole is clipped to the budget.
  for (const Level& level : kLevels) {
    body = transcript(messages, level);
    if (header.size() + body.size() <= budget) break;
  }
  return model::clip(header + body, budget);
}

}  // namespace lumivore_core::analysis
