/*
 * Answers a question about past sessions in two model rounds: planning_prompt asks for a JSON
 * plan, parse_plan reads the reply, gather turns the plan into numbered excerpts from the index,
 * and answering_prompt pairs the question with them. Hits are credited to the root session (a
 * sub-agent's to its parent), ranked by hit count and capped at 30 sessions, each block clipped to
 * its share of the budget. A plan with dates but no queries lists the period's sessions instead;
 * with neither, gather returns empty Excerpts.
 */
#include "analysis/history.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

#include "base/json_unique.h"
#include "analysis/overview/calendar.h"
#include "model/text.h"
#include "base/utf8.h"

namespace lumivore_core::history {

namespace {

// Hits asked per query, queries kept per plan, sessions kept, excerpts per session, and sessions
// listed for a dates-only plan.
constexpr std::int64_t kHitsPerQuery = 200;
constexpr std::size_t kMaxQueries = 8;
constexpr std::size_t kMaxSessions = 30;
constexpr std::size_t kMaxExcerpts = 4;
constexpr std::int64_t kPeriodSessions = 60;

// An absent or null key gives nullopt; any other non-string sets `wrong`, which is never cleared,
// so one bad field spoils the whole plan.
std::optional<std::string> optional_text(const json::Json& object, std::string_view key, bool& wrong) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) {
    wrong = true;
    return std::nullopt;
  }
  return it->get<std::string>();
}

}  // namespace

Plan parse_plan(std::string_view reply) {
  // The reply may wrap the object in prose or a fence, so the text from the first "{" to the last
  // "}" is parsed; with either brace missing or out of order the plan is empty.
  const std::size_t open = reply.find('{');
  const std::size_t close = reply.rfind('}');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return Plan();
  const auto parsed = json::parse_unique(reply.substr(open, close - open + 1), json::KeysChecked::TopLevel);
  if (!parsed || !parsed->is_object()) return Plan();
  const json::Json& object = *parsed;

  Plan plan;
  bool wrong = false;
  if (const auto it = object.find("queries"); it != object.end()) {
    // A malformed array or any non-string element rejects the plan outright rather than keeping
    // part of it.
    if (!it->is_array()) return Plan();
    for (const json::Json& q : *it) {
      if (!q.is_string()) return Plan();
      plan.queries.push_back(q.get<std::string>());
    }
  }
  plan.from = optional_text(object, "from", wrong);
  plan.to = optional_text(object, "to", wrong);
  plan.agent = optional_text(object, "agent", wrong);
  if (wrong) return Plan();

  // Filtering comes before truncation, so up to 8 usable queries survive; a query such as " a " is
  // dropped.
  std::erase_if(plan.queries, [](const std::string& q) { return utf8::count(utf8::trim(q)) < 2; });
  if (plan.queries.size() > kMaxQueries) plan.queries.resize(kMaxQueries);
  return plan;
}

namespace {

struct Tally {
  model::SessionInfo info;  // of the first accepted hit, perhaps a sub-agent's
  std::int64_t hits = 0;
  std::vector<std::string> excerpts;
};

struct Bounds {
  std::optional<std::int64_t> lower;
  std::optional<std::int64_t> upper;  // exclusive
};

Bounds bounds_of(const Plan& plan) {
  Bounds b;
  // A date that fails to parse leaves that side open instead of rejecting the plan; "to" naming
  // day D sets the exclusive bound at local midnight of D+1, so D itself is included.
  if (plan.from) {
    if (const auto day = calendar::parse_date(*plan.from)) b.lower = calendar::local_midnight(*day);
  }
  if (plan.to) {
    if (const auto day = calendar::parse_date(*plan.to)) b.upper = calendar::local_midnight(*day + 1);
  }
  return b;
}

// An explicit hidden flag wins; without one, automatic sessions count as hidden.
bool hidden(const model::SessionInfo& s) { return s.hidden ? *s.hidden : s.is_auto; }

// Root keys in order of first appearance, with their tallies.
struct Found {
  std::vector<std::string> order;
  std::unordered_map<std::string, Tally> tallies;

  // Only the first hit's info is stored for a root, and `order` keeps first appearance for ties in
  // gather's sort.
  Tally& tally(const std::string& root, const model::SessionInfo& info) {
    auto [it, added] = tallies.try_emplace(root);
    if (added) {
      order.push_back(root);
      it->second.info = info;
    }
    return it->second;
  }
};

Result<void> search(index::Reader& db, const Plan& plan, const Bounds& bounds, std::optional<model::Agent> agent,
                    Found& found) {
  index::SearchFilter filter;
  filter.agent = agent;
  filter.since = bounds.lower;
  // The upper bound goes to the query itself: filtered afterwards, a past
  // period would lose its hits to the limit whenever later ones abound.
  filter.until = bounds.upper;
  for (const std::string& query : plan.queries) {
    LV_TRY(std::vector<index::SearchHit> hits, db.search_in(query, filter, kHitsPerQuery));
    for (index::SearchHit& hit : hits) {
      // A hit without a timestamp counts as 0 here and passes.
      if (bounds.upper && hit.ts.value_or(0) >= *bounds.upper) continue;
      if (hidden(hit.session)) continue;
      const std::string root = hit.session.parent_key.value_or(hit.session.key);
      Tally& t = found.tally(root, hit.session);
      ++t.hits;
      // Excerpts come only from hits with seq >= 0 and skip snippets already kept; the hit is
      // counted either way.
      if (t.excerpts.size() < kMaxExcerpts && hit.seq >= 0 &&
          std::find(t.excerpts.begin(), t.excerpts.end(), hit.snippet) == t.excerpts.end())
        t.excerpts.push_back(std::move(hit.snippet));
    }
  }
  return {};
}

// Sessions of the period alone, for a plan that names dates but no words.
Result<void> list_period(index::Reader& db, const Bounds& bounds, std::optional<model::Agent> agent, Found& found) {
  // An open lower bound becomes 0 and an open upper one the largest int64.
  LV_TRY(const std::vector<std::string> keys,
         db.period_sessions(bounds.lower.value_or(0), bounds.upper.value_or(std::numeric_limits<std::int64_t>::max()),
                            agent, kPeriodSessions));
  for (const std::string& key : keys) {
    LV_TRY(const std::optional<model::SessionInfo> info, db.session(key));
    // Keys the index no longer resolves are skipped; listed sessions carry zero hits.
    if (info) found.tally(key, *info);
  }
  return {};
}

// The stored AI review of a session; a failed lookup only drops the line.
std::optional<std::string> review_of(analysis::AnalysisStore* store, const std::string& key) {
  if (!store) return std::nullopt;
  // A failed lookup and a missing entry both yield nullopt.
  auto found = store->get(analysis::session_id(key));
  if (!found || !*found) return std::nullopt;
  return std::move((*found)->content);
}

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  // Searching resumes past the inserted text, so a replacement that contains `from` cannot loop.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::string local_date(std::int64_t ms) { return calendar::date_text(calendar::local_stamp(ms).day); }

}  // namespace

Result<Excerpts> gather(index::Reader& db, analysis::AnalysisStore* store, const Plan& plan, std::size_t budget) {
  const Bounds bounds = bounds_of(plan);
  const std::optional<model::Agent> agent = plan.agent ? model::Agent::parse(*plan.agent) : std::nullopt;
  Found found;
  if (!plan.queries.empty()) {
    LV_CHECK(search(db, plan, bounds, agent, found));
  } else if (bounds.lower || bounds.upper) {
    LV_CHECK(list_period(db, bounds, agent, found));
  } else {
    return Excerpts();
  }

  std::vector<std::string> kept = found.order;
  // The sort is stable, so equal counts keep first-appearance order; in a period listing, all
  // zero, the index's order stands.
  std::stable_sort(kept.begin(), kept.end(), [&](const std::string& a, const std::string& b) {
    return found.tallies.at(a).hits > found.tallies.at(b).hits;
  });
  if (kept.size() > kMaxSessions) kept.resize(kMaxSessions);
  // Budget 12000 over 30 sessions gives 400 each; over 3 it gives 4000, clamped to 2400; no
  // sessions divide by 1.
  const std::size_t per_session = std::clamp<std::size_t>(budget / std::max<std::size_t>(kept.size(), 1), 400, 2400);

  Excerpts out;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const std::string& root = kept[i];
    const Tally& t = found.tallies.at(root);
    model::SessionInfo info = t.info;
    // The stored info may be a sub-agent's, so the header uses the root session when the index
    // still has it.
    if (info.key != root) {
      LV_TRY(std::optional<model::SessionInfo> parent, db.session(root));
      if (parent) info = std::move(*parent);
    }
    // The same 1-based number heads the block and its Source, so an answer citing [n] can be
    // traced.
    const std::uint64_t n = i + 1;
    const std::string project = model::project_name(std::string_view(info.project_path));
    std::string block = "\n[" + std::to_string(n) + "] " + info.title + "（" + std::string(info.agent.display_name()) +
                        " · 项目 " + project + " · " + local_date(info.updated_at) + " · 命中 " +
                        std::to_string(t.hits) + " 处）\n";
    if (const auto review = review_of(store, root))
      block += "AI 回顾：" + model::clip(replace_all(*review, "\n", " "), 600) + "\n";
    for (const std::string& excerpt : t.excerpts)
      block += "- …" + replace_all(replace_all(excerpt, "«", ""), "»", "") + "…\n";
    out.text += model::clip(block, per_session);
    out.sources.push_back(Source{n, info.key, info.title, info.agent, project, info.updated_at});
  }
  // The 400-character floor can push the sum past the budget (30 blocks reach 12000), hence the
  // clip of the whole text.
  out.text = model::clip(out.text, budget);
  return out;
}

namespace {

// The planning prompt after its first two lines.
constexpr std::string_view kPlanInstructions =
    "输出 JSON：{\"queries\": [...], \"from\": \"YYYY-MM-DD\" 或 null, \"to\": \"YYYY-MM-DD\" 或 null, \"agent\": "
    "null 或 claude/codex/cursor/kimi/opencode/pi/omp/grok/dsh}\n"
    "- queries：3–6 个检索词，覆盖中英文说法和可能出现在对话里的关键词（函数名、文件名、技术名词）；每个检索词是 1–3 "
    "个用空格分开的短词（同时出现才算命中），每个短词最好 3 个字以上、是原文里会连续出现的片段；问题只关于时间（比如“上周做了什么”）"
    "时可以为空数组\n"
    "- from / to：问题提到时间时给出日期范围（含两端），否则 null\n"
    "- agent：问题限定了某个 agent 时给出，否则 null";

}  // namespace

// Today's date comes first so relative times in the question can be resolved to from/to dates.
std::string planning_prompt(std::string_view today, std::string_view question) {
  std::string p = "今天是 ";
  p += today;
  p += "。用户的问题：\n";
  p += question;
  p += "\n\n";
  p += kPlanInstructions;
  return p;
}

std::string answering_prompt(std::string_view question, std::string_view excerpts) {
  std::string p = "问题：";
  p += question;
  // Whitespace-only excerpts count as none, and the prompt then states that no sessions were
  // found.
  if (utf8::trim(excerpts).empty()) {
    p += "\n\n（没有检索到相关会话）";
  } else {
    p += "\n\n检索到的会话：\n";
    p += excerpts;
  }
  return p;
}

}  // namespace lumivore_core::history
