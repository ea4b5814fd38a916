/*
 * Builds the token audit from a period's usage calls. Each call is folded into the entry of its
 * root session, the parent when the call belongs to a sub-agent, and into the period totals. Every
 * session then gets its averages and hit rate, details from the day's record or else from the
 * index, and its rule flags. Sessions are sorted by cost before the period findings are made,
 * because the cost-share finding reads the dearest session first.
 */
#include "analysis/audit.h"

#include <algorithm>
#include <unordered_map>

#include "analysis/numbers.h"
#include "model/pricing.h"
#include "base/utf8.h"

namespace lumivore_core::analysis {
namespace {

// The over-limit count uses a strict > against kOverLimit, while the long-session tests use >=
// against their thresholds.
constexpr std::int64_t kOverLimit = 150000;
constexpr std::int64_t kPeakContext = 200000;
constexpr std::int64_t kManyCalls = 300;
constexpr std::int64_t kManyCompactions = 2;

// Context is every prompt-side token: fresh input, cache writes and cache reads; output is not
// part of it.
std::int64_t context_of(const index::UsageCall& c) { return c.input + c.cache_writes + c.cache_reads; }

// Premium means a known price whose input rate is at least 5.0; a model with no price is never
// premium.
bool is_premium(const std::string& model) {
  const auto price = pricing::price_of(model);
  return price && price->input >= 5.0;
}

// Returns 0 when the whole is zero or negative instead of dividing.
double share(double part, double whole) { return whole > 0 ? part / whole : 0; }

// A total context below 1 gives a hit rate of 0.
double hit_rate(std::int64_t reads, std::int64_t contexts) {
  return contexts < 1 ? 0 : static_cast<double>(reads) / static_cast<double>(contexts);
}

// Counts messages named "compact", whatever their kind.
std::int64_t count_compactions(const DaySession& s) {
  return std::count_if(s.msgs.begin(), s.msgs.end(), [](const model::Message& m) { return m.name == "compact"; });
}

bool is_long(const SessionAudit& s) {
  return s.calls >= kManyCalls || s.compactions >= kManyCompactions || s.peak_context >= kPeakContext;
}

// The session rules, in order; a rule without a tag of its own repeats its
// flag as the tag.
void flag(SessionAudit& s, bool day_session) {
  // Every rule pushes a flag and a tag together, so both lists stay the same length and order.
  auto add = [&s](std::string text, const char* tag) {
    s.tags.push_back(tag ? std::string(tag) : text);
    s.flags.push_back(std::move(text));
  };
  if (s.peak_context >= kPeakContext) add("上下文峰值 " + compact_count(s.peak_context), "上下文大");
  if (s.compactions >= kManyCompactions) add("压缩 " + std::to_string(s.compactions) + " 次", nullptr);
  if (s.calls >= kManyCalls) add("调用 " + std::to_string(s.calls) + " 次", "调用多");
  if (s.cost >= 5.0 && s.cache_hit < 0.6) add("缓存命中 " + fixed(s.cache_hit * 100, 0) + "%", nullptr);
  // Prompt rules apply only to day sessions, the only ones with prompt counts; e.g. $30 over 2
  // prompts is $15.0, at or above the $10 line.
  if (day_session && s.prompts > 0 && s.cost / static_cast<double>(s.prompts) >= 10.0) {
    add("每次提问 $" + fixed(s.cost / static_cast<double>(s.prompts), 1), nullptr);
  }
  if (day_session && s.prompts == 0 && s.cost >= 5.0) add("无人提问的自动运行", nullptr);
  if (s.failures >= 10) add("工具失败 " + std::to_string(s.failures) + " 次", nullptr);
  // The cost check guards the division; a session whose cost is all sub-agent calls shows 100%.
  if (s.cost > 0 && s.subagent_cost / s.cost >= 0.5) {
    add("子代理占 " + fixed(s.subagent_cost / s.cost * 100, 0) + "%", nullptr);
  }
}

void find(Audit& a, Period period) {
  // Reads totals audit() fills in first; top_share and sessions.front() assume sessions already
  // sorted by cost.
  if (a.long_sessions >= 3) {
    a.findings.push_back("长会话 " + std::to_string(a.long_sessions) +
                         " 个（上下文 ≥ 20 万、压缩 ≥ 2 次或调用 ≥ 300 次）");
  }
  // E.g. 1 of 3 calls over the limit is 0.333, at least 0.3, and prints as 33%.
  if (a.calls > 0 && static_cast<double>(a.over_limit) / static_cast<double>(a.calls) >= 0.3) {
    a.findings.push_back(fixed(static_cast<double>(a.over_limit) / static_cast<double>(a.calls) * 100, 0) +
                         "% 的调用上下文超过 15 万（" + grouped(a.over_limit) + " / " + grouped(a.calls) + " 次）");
  }
  if (!a.sessions.empty() && a.top_share >= 0.4) {
    const std::string& title = a.sessions.front().title;
    // The title is cut to 30 characters on a UTF-8 boundary.
    a.findings.push_back("成本集中：「" + title.substr(0, utf8::prefix_bytes(title, 30)) + "」一个会话占" +
                         (period == Period::Week ? "本周" : "当天") + " " + fixed(a.top_share * 100, 0) + "%");
  }
  if (a.cost >= 5.0 && a.cache_hit < 0.7) a.findings.push_back("整体缓存命中率偏低：" + fixed(a.cache_hit * 100, 0) + "%");
  if (a.premium_share >= 0.7) a.findings.push_back("高价模型花费占 " + fixed(a.premium_share * 100, 0) + "%");
  if (a.subagent_share >= 0.4) a.findings.push_back("子代理花费占 " + fixed(a.subagent_share * 100, 0) + "%");
}

}  // namespace

Result<Audit> audit(std::span<const index::UsageCall> calls, std::span<const DaySession> day_sessions, index::Reader& db,
                    Period period) {
  Audit a;
  std::vector<std::int64_t> context_sums;  // per session, beside a.sessions
  // Keys view the strings inside `calls`, not a.sessions, so they stay valid while a.sessions
  // grows and reallocates.
  std::unordered_map<std::string_view, std::size_t> index;
  std::int64_t contexts = 0, reads = 0;
  double premium = 0, subagent = 0;
  for (const index::UsageCall& c : calls) {
    const std::string& root = c.parent_key ? *c.parent_key : c.session_key;
    // A known root gets its existing slot; a new root gets the next index, with a fresh
    // SessionAudit and a zero context sum at that same position.
    auto [it, added] = index.try_emplace(root, a.sessions.size());
    if (added) {
      a.sessions.emplace_back().key = root;
      context_sums.push_back(0);
    }
    SessionAudit& s = a.sessions[it->second];
    const std::int64_t context = context_of(c);
    ++s.calls;
    s.cost += c.cost;
    s.fresh += c.input + c.output + c.cache_writes;
    s.cache_read += c.cache_reads;
    s.peak_context = std::max(s.peak_context, context);
    context_sums[it->second] += context;
    if (c.parent_key) {
      s.subagent_cost += c.cost;
      subagent += c.cost;
    }
    ++a.calls;
    a.cost += c.cost;
    contexts += context;
    reads += c.cache_reads;
    if (context > kOverLimit) ++a.over_limit;
    if (is_premium(c.model)) premium += c.cost;
  }
  // Integer division, so averages truncate.
  a.avg_context = a.calls > 0 ? contexts / a.calls : 0;
  a.cache_hit = hit_rate(reads, contexts);
  a.premium_share = share(premium, a.cost);
  a.subagent_share = share(subagent, a.cost);

  // Keys view the day sessions' own strings; with duplicate keys emplace keeps the first.
  std::unordered_map<std::string_view, const DaySession*> by_key;
  for (const DaySession& d : day_sessions) by_key.emplace(d.session.key, &d);
  for (std::size_t i = 0; i < a.sessions.size(); ++i) {
    SessionAudit& s = a.sessions[i];
    // s.calls is at least 1, because a session exists only once a call has created it.
    s.avg_context = context_sums[i] / s.calls;
    s.cache_hit = hit_rate(s.cache_read, context_sums[i]);
    const auto day = by_key.find(s.key);
    if (day != by_key.end()) {
      const DaySession& d = *day->second;
      s.title = d.session.title;
      s.project = d.session.project;
      s.agent = d.session.agent;
      s.prompts = d.prompts;
      s.failures = d.failures;
      s.compactions = count_compactions(d);
    } else {
      // An index error returns from audit at once; a session the index does not know keeps empty
      // title and project and no agent.
      LV_TRY(const auto info, db.session(s.key));
      if (info) {
        s.title = info->title;
        s.project = info->project;
        s.agent = info->agent;
      }
    }
    flag(s, day != by_key.end());
    if (is_long(s)) ++a.long_sessions;
  }

  // stable_sort keeps first-call order among sessions of equal cost.
  std::stable_sort(a.sessions.begin(), a.sessions.end(),
                   [](const SessionAudit& x, const SessionAudit& y) { return x.cost > y.cost; });
  a.top_share = a.sessions.empty() ? 0 : share(a.sessions.front().cost, a.cost);
  find(a, period);
  return a;
}

}  // namespace lumivore_core::analysis
