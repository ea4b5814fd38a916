// Computes the overview document from the index's groupings (Reader's
// overview queries): here they are ranked, run together and put in place.
#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <unordered_map>

#include "index/reader.h"
#include "analysis/overview/overview.h"
#include "analysis/overview/calendar.h"
#include "model/text.h"
#include "base/timefmt.h"

namespace lumivore_core::overview {

namespace {

// Marks that no activity has been seen yet for first_activity, and serves as an open upper bound
// for sum_days.
constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();

// Where a session key belongs: the key of its tree's root and its project path.
struct Tree {
  std::string root;
  std::string project;
};

struct Totals {
  std::int64_t tokens = 0;
  double cost = 0;
};

// The usage group with the highest single-call cost, kept so priciest_call can look up that call
// within the group's model and time span.
struct PriciestCandidate {
  std::string key;
  std::string model;
  std::int64_t first = 0;
  std::int64_t last = 0;
  double cost = 0;
};

// A prompt placed by tree root and project. gap_runs in user_activity needs these in ascending
// time, so they keep the order the index returns.
struct UserMessage {
  std::string root;
  std::int64_t ts = 0;
  std::string project;
};

// One local day's prompts and the distinct trees they came from.
struct DayActivity {
  std::set<std::string> roots;
  std::int64_t prompts = 0;
};

// Everything the passes gather before the document is put together.
struct Tally {
  // since and until are the millisecond range the queries use, with until exclusive. today and the
  // day_tokens keys are local day numbers.
  std::int64_t since = 0;
  std::int64_t until = 0;
  std::int64_t today = 0;
  std::int64_t first_activity = kNever;
  std::unordered_map<std::string, Tree> trees;
  // Agents keyed by ordinal; ids this build does not know share -1.
  std::map<int, AgentRow> agents;
  std::map<std::int64_t, std::int64_t> day_tokens;
  std::map<std::string, ModelRow> models;
  std::map<std::string, Totals> project_usage;
  std::map<std::string, std::int64_t> project_sessions;
  std::unordered_map<std::string, Totals> tree_usage;
  std::vector<std::string> tree_order;  // first appearance, for a stable pick
  std::optional<PriciestCandidate> priciest;
  // Each session in range, with its time clipped to [since, until).
  std::vector<std::pair<std::string, std::int64_t>> spans;
  std::optional<std::pair<std::string, std::int64_t>> most_subagents;
  std::vector<UserMessage> user_messages;
  // Prompt counts per session key, not per root.
  std::unordered_map<std::string, std::int64_t> user_counts;
};

// A key not found among the trees is its own root with an empty project, so it still gets its own
// usage entry.
Tree tree_of(const Tally& t, const std::string& key) {
  const auto it = t.trees.find(key);
  if (it == t.trees.end()) return Tree{key, ""};
  return it->second;
}

// Every agent id that does not parse shares slot -1, so unknown agents fold into one row with no
// agent, and that row sorts first in the map.
int agent_slot(std::optional<model::Agent> agent) { return agent ? static_cast<int>(agent->ordinal()) : -1; }

// A new row starts with the given span and callers then widen it with min and max. A row that
// already exists is returned unchanged.
AgentRow& agent_row(Tally& t, std::optional<model::Agent> agent, std::int64_t first, std::int64_t last) {
  auto [it, added] = t.agents.try_emplace(agent_slot(agent));
  if (added) {
    it->second.agent = agent;
    it->second.first_ms = first;
    it->second.last_ms = last;
  }
  return it->second;
}

Result<void> read_trees(index::Reader& db, Tally& t) {
  LV_TRY(std::vector<index::SessionTree> trees, db.session_trees());
  // A key seen twice keeps its last tree.
  for (index::SessionTree& tree : trees)
    t.trees.insert_or_assign(std::move(tree.key), Tree{std::move(tree.root), std::move(tree.project)});
  return {};
}

Result<void> read_usage(index::Reader& db, Tally& t, Overview& d) {
  LV_TRY(std::vector<index::UsageGroup> groups, db.usage_groups(t.since, t.until));
  for (index::UsageGroup& g : groups) {
    // Strict > keeps the first group among equal top costs.
    if (!t.priciest || g.top_cost > t.priciest->cost)
      t.priciest = PriciestCandidate{g.session_key, g.model, g.first, g.last, g.top_cost};

    d.tokens += g.tokens;
    d.fresh += g.fresh;
    d.cache_read += g.cache_read;
    d.cost += g.cost;
    t.first_activity = std::min(t.first_activity, g.first);

    AgentRow& a = agent_row(t, model::Agent::parse(g.agent), g.first, g.last);
    a.calls += g.calls;
    a.tokens += g.tokens;
    a.cost += g.cost;
    a.first_ms = std::min(a.first_ms, g.first);
    a.last_ms = std::max(a.last_ms, g.last);

    // Groups whose day text does not parse still count in the totals, but not in any day or week.
    if (const auto date = calendar::parse_date(g.day)) t.day_tokens[*date] += g.tokens;

    ModelRow& m = t.models[g.model];
    m.model = g.model;
    m.calls += g.calls;
    m.tokens += g.tokens;
    m.cost += g.cost;

    // Needs read_trees first. Tokens with no known project collect under the empty path, which
    // rank_projects skips.
    const Tree tree = tree_of(t, g.session_key);
    Totals& p = t.project_usage[tree.project];
    p.tokens += g.tokens;
    p.cost += g.cost;
    // tree_order records each root once, at its first group, so the biggest tree is picked in the
    // same order on every run despite the unordered map.
    auto [it, added] = t.tree_usage.try_emplace(tree.root);
    if (added) t.tree_order.push_back(tree.root);
    it->second.tokens += g.tokens;
    it->second.cost += g.cost;
  }
  return {};
}

// Sums day tokens over the half-open day range [from, to).
std::int64_t sum_days(const Tally& t, std::int64_t from, std::int64_t to) {
  std::int64_t sum = 0;
  for (auto it = t.day_tokens.lower_bound(from); it != t.day_tokens.end() && it->first < to; ++it) sum += it->second;
  return sum;
}

Result<void> recent_and_before(index::Reader& db, const Tally& t, std::int64_t days, Overview& d) {
  // With a range, recent covers its days: days 7 and today 100 give days 94 to 100. Without a
  // range, recent is the last 30 days, 71 to 100.
  const std::int64_t d0 = days > 0 ? t.today - (days - 1) : t.today - 29;
  d.recent = sum_days(t, d0, kNever);
  // All-time day_tokens reach back far enough to sum the 30 days before directly, here 41 to 70.
  if (days <= 0) {
    d.before = sum_days(t, d0 - 30, d0);
    return {};
  }
  // With a range, day_tokens stop at since, so the equal window before (87 to 93 in the example)
  // is asked of the index. A midnight that cannot be computed becomes 0.
  LV_TRY(d.before, db.token_total(calendar::local_midnight(d0 - days).value_or(0),
                                  calendar::local_midnight(d0).value_or(0)));
  return {};
}

void rank_models(Tally& t, Overview& d) {
  std::vector<ModelRow> rows;
  rows.reserve(t.models.size());
  for (auto& [name, row] : t.models) rows.push_back(std::move(row));
  // Most tokens first, ties broken by name.
  std::stable_sort(rows.begin(), rows.end(), [](const ModelRow& a, const ModelRow& b) {
    if (a.tokens != b.tokens) return a.tokens > b.tokens;
    return a.model < b.model;
  });
  // Only six models are listed. With eight, the last two go into models_rest as a count plus their
  // tokens.
  for (std::size_t i = 6; i < rows.size(); ++i) {
    ++d.models_rest.count;
    d.models_rest.tokens += rows[i].tokens;
  }
  if (rows.size() > 6) rows.resize(6);
  d.models = std::move(rows);
}

// The priciest call of the candidate group; any failure only leaves the
// record out.
std::optional<PriciestCall> priciest_call(index::Reader& db, const PriciestCandidate& p) {
  // A failed query and an empty result both leave the record out. Only the key is set here;
  // resolve fills title, agent and project later.
  auto found = db.priciest_call(p.key, p.model, p.first, p.last);
  if (!found || !*found) return std::nullopt;
  PriciestCall call;
  call.session.key = p.key;
  call.ts = (*found)->ts;
  call.context_tokens = (*found)->context_tokens;
  call.cost = (*found)->cost;
  return call;
}

Result<void> read_sessions(index::Reader& db, Tally& t, Overview& d) {
  LV_TRY(std::vector<index::RangeSession> sessions, db.range_sessions(t.since, t.until));
  // Counts distinct slots of sessions in range only, so d.agents can be smaller than by_agent,
  // which also holds agents seen only in usage.
  std::set<int> agents;
  for (index::RangeSession& s : sessions) {
    ++d.sessions;
    d.subagents += s.children;
    const std::optional<model::Agent> agent = model::Agent::parse(s.agent);
    agents.insert(agent_slot(agent));
    AgentRow& a = agent_row(t, agent, s.created, s.updated);
    ++a.sessions;
    a.first_ms = std::min(a.first_ms, s.created);
    a.last_ms = std::max(a.last_ms, s.updated);
    // A session begun before the range counts as starting at since.
    t.first_activity = std::min(t.first_activity, std::max(t.since, s.created));
    ++t.project_sessions[s.project];
    // Sessions without subagents never qualify, and strict > keeps the first of equal counts.
    if (s.children > 0 && (!t.most_subagents || s.children > t.most_subagents->second))
      t.most_subagents.emplace(s.key, s.children);
    // The span is clipped to the range: created 10, updated 90, since 50 and until 70 give 20.
    t.spans.emplace_back(std::move(s.key), std::min(t.until, s.updated) - std::max(t.since, s.created));
  }
  d.agents = agents.size();
  // by_agent is filled here, so read_usage must already have run for the rows to hold calls and
  // tokens.
  for (auto& [slot, row] : t.agents) d.by_agent.push_back(row);
  // Most tokens first, then most sessions. The stable sort leaves ties in slot order, with unknown
  // agents first.
  std::stable_sort(d.by_agent.begin(), d.by_agent.end(), [](const AgentRow& a, const AgentRow& b) {
    if (a.tokens != b.tokens) return a.tokens > b.tokens;
    return a.sessions > b.sessions;
  });
  return {};
}

void rank_projects(const Tally& t, Overview& d) {
  std::map<std::string, ProjectRow> rows;
  // Creates a row on first use with the path and its display name, so usage and session counts for
  // one path meet in one row.
  const auto row_of = [&](const std::string& path) -> ProjectRow& {
    auto [it, added] = rows.try_emplace(path);
    if (added) {
      it->second.path = path;
      it->second.name = model::project_name(std::string_view(path));
    }
    return it->second;
  };
  for (const auto& [path, usage] : t.project_usage) {
    // The empty path collects usage whose session has no known project; it is not listed.
    if (path.empty()) continue;
    ProjectRow& r = row_of(path);
    r.tokens = usage.tokens;
    r.cost = usage.cost;
  }
  for (const auto& [path, n] : t.project_sessions) {
    if (!path.empty()) row_of(path).sessions = n;
  }
  std::vector<ProjectRow> ranked;
  ranked.reserve(rows.size());
  for (auto& [path, row] : rows) ranked.push_back(std::move(row));
  // Most tokens first, then most sessions, then name. A project with sessions but no usage has 0
  // tokens.
  std::stable_sort(ranked.begin(), ranked.end(), [](const ProjectRow& a, const ProjectRow& b) {
    if (a.tokens != b.tokens) return a.tokens > b.tokens;
    if (a.sessions != b.sessions) return a.sessions > b.sessions;
    return a.name < b.name;
  });
  // Ten rows are kept; the rest are summed into projects_rest.
  for (std::size_t i = 10; i < ranked.size(); ++i) {
    ++d.projects_rest.count;
    d.projects_rest.tokens += ranked[i].tokens;
  }
  if (ranked.size() > 10) ranked.resize(10);
  d.projects = std::move(ranked);
}

// Index ranges [first, last] of the maximal runs of ascending times in which
// neighbours lie at most `gap` apart.
template <class Time>
std::vector<std::pair<std::size_t, std::size_t>> gap_runs(std::size_t n, Time time_at, std::int64_t gap) {
  std::vector<std::pair<std::size_t, std::size_t>> runs;
  for (std::size_t i = 0; i < n; ++i) {
    // Each time is compared to the previous one in its run, not to the run's start: times 0, 5 and
    // 12 with gap 6 give runs [0,1] and [2,2].
    if (runs.empty() || time_at(i) - time_at(runs.back().second) > gap) {
      runs.emplace_back(i, i);
    } else {
      runs.back().second = i;
    }
  }
  return runs;
}

Result<void> read_message_minutes(index::Reader& db, const Tally& t, Overview& d) {
  LV_TRY(const std::vector<index::MinuteKinds> rows, db.message_minutes(t.since, t.until));
  std::vector<std::int64_t> minutes;
  for (const index::MinuteKinds& row : rows) {
    // Only tool_result rows add errors; the other kinds add their counts.
    if (row.kind == "assistant") d.replies += row.count;
    if (row.kind == "tool_call") d.tool_calls += row.count;
    if (row.kind == "tool_result") d.tool_errors += row.errors;
    // Minute numbers become millisecond starts. A minute repeated by the next row is kept once.
    const std::int64_t start = row.minute * 60000;
    if (minutes.empty() || minutes.back() != start) minutes.push_back(start);
  }
  // Minutes within 10 minutes of each other form one run, and each run adds its span plus one. So
  // minutes 10, 11 and 15 add 6, and a lone minute adds 1.
  for (const auto& [first, last] :
       gap_runs(minutes.size(), [&](std::size_t i) { return minutes[i]; }, 600'000)) {
    d.agent_minutes += (minutes[last] - minutes[first]) / 60000 + 1;
  }
  return {};
}

Result<void> read_prompts(index::Reader& db, Tally& t, Overview& d) {
  LV_TRY(const std::vector<index::PromptAt> prompts, db.prompts_between(t.since, t.until));
  d.prompts = static_cast<std::int64_t>(prompts.size());
  for (const index::PromptAt& p : prompts) {
    // Needs read_trees first; the project comes from the prompt's tree.
    Tree tree = tree_of(t, p.session_key);
    // Counted by session key, to match the keys in spans.
    ++t.user_counts[p.session_key];
    t.user_messages.push_back(UserMessage{std::move(tree.root), p.ts, std::move(tree.project)});
  }
  return {};
}

void longest_session(const Tally& t, std::optional<Longest>& out) {
  std::optional<std::tuple<std::string, std::int64_t, std::int64_t>> best;
  for (const auto& [key, span] : t.spans) {
    const auto it = t.user_counts.find(key);
    const std::int64_t count = it == t.user_counts.end() ? 0 : it->second;
    // Compares span, then prompt count. Using >= lets a later session win an exact tie.
    if (!best || std::pair(span, count) >= std::pair(std::get<1>(*best), std::get<2>(*best)))
      best.emplace(key, span, count);
  }
  if (!best) return;
  Longest l;
  l.session.key = std::get<0>(*best);
  l.span_ms = std::get<1>(*best);
  l.prompts = std::get<2>(*best);
  out = std::move(l);
}

void user_activity(const Tally& t, Overview& d, std::map<std::int64_t, DayActivity>& by_day) {
  for (const UserMessage& m : t.user_messages) {
    const calendar::LocalStamp stamp = calendar::local_stamp(m.ts);
    // Rows are calendar::weekday values, the same numbering calendar_span uses to find each week's
    // first day. Columns are local hours.
    ++d.heat[static_cast<std::size_t>(calendar::weekday(stamp.day))][static_cast<std::size_t>(stamp.hour)];
    DayActivity& day = by_day[stamp.day];
    day.roots.insert(m.root);
    ++day.prompts;
  }
  d.active_days = static_cast<std::int64_t>(by_day.size());
  std::int64_t run = 0;
  std::optional<std::int64_t> previous;
  for (const auto& [day, activity] : by_day) {
    // Counts consecutive day numbers: active days 3, 4, 5 and 8 give runs 1, 2, 3 and 1, and a
    // streak of 3.
    run = previous && day == *previous + 1 ? run + 1 : 1;
    d.longest_streak = std::max(d.longest_streak, run);
    previous = day;
  }

  const auto& msgs = t.user_messages;
  std::optional<std::pair<std::size_t, std::size_t>> stretch;
  std::int64_t stretch_minutes = -1;
  // Prompts less than 30 minutes apart form one stretch.
  for (const auto& [first, last] : gap_runs(msgs.size(), [&](std::size_t i) { return msgs[i].ts; }, 1'800'000)) {
    // Each stretch adds 5 minutes to its span, so a lone prompt counts 5 and prompts at minute 0
    // and 12 count 17.
    const std::int64_t minutes = (msgs[last].ts - msgs[first].ts) / 60000 + 5;
    d.active_minutes += minutes;
    // Strict > keeps the earliest of equal stretches.
    if (minutes > stretch_minutes) {
      stretch_minutes = minutes;
      stretch.emplace(first, last);
    }
  }
  if (!stretch) return;
  std::map<std::string, std::int64_t> projects;
  for (std::size_t i = stretch->first; i <= stretch->second; ++i) ++projects[msgs[i].project];
  // max_element returns the first maximum, so among equally frequent projects the smallest path
  // wins.
  const auto top = std::max_element(projects.begin(), projects.end(),
                                    [](const auto& a, const auto& b) { return a.second < b.second; });
  LongestStretch s;
  // The stretch is dated by the local day of its first prompt.
  s.date = calendar::date_text(calendar::local_stamp(msgs[stretch->first].ts).day);
  s.minutes = stretch_minutes;
  s.project = model::project_name(std::string_view(top->first));
  d.records.longest_stretch = std::move(s);
}

void calendar_span(const Tally& t, Overview& d) {
  // With no usage, session or prompt seen, first_day, days and weeks keep their defaults.
  if (t.first_activity == kNever) return;
  const std::int64_t first = calendar::local_stamp(t.first_activity).day;
  d.first_day = calendar::date_text(first);
  // The count is inclusive: first day 95 and today 100 give 6 days.
  d.days = t.today - first + 1;
  const std::int64_t last_monday = t.today - calendar::weekday(t.today);
  // One entry per week, from the week holding the first day through the current week, each summing
  // seven days of tokens.
  for (std::int64_t monday = first - calendar::weekday(first); monday <= last_monday; monday += 7) {
    d.weeks.push_back(
        WeekTokens{calendar::date_text(monday), static_cast<std::uint64_t>(sum_days(t, monday, monday + 7))});
  }
}

void busiest_day(const Tally& t, const std::map<std::int64_t, DayActivity>& by_day, Overview& d) {
  const std::pair<const std::int64_t, std::int64_t>* best = nullptr;
  for (const auto& entry : t.day_tokens) {
    // Using >= over ascending days lets the latest of equally busy days win.
    if (!best || entry.second >= best->second) best = &entry;
  }
  if (!best) return;
  BusiestDay b;
  b.date = calendar::date_text(best->first);
  b.tokens = best->second;
  // A day with tokens but no prompts keeps default sessions and prompts. Here sessions means
  // distinct trees prompted that day.
  if (const auto it = by_day.find(best->first); it != by_day.end()) {
    b.sessions = static_cast<std::int64_t>(it->second.roots.size());
    b.prompts = it->second.prompts;
  }
  d.records.busiest_day = std::move(b);
}

// Fills a record's session from the index; a session that cannot be read
// drops the record.
template <class Record>
void resolve(index::Reader& db, std::optional<Record>& record) {
  if (!record) return;
  auto found = db.session(record->session.key);
  // A failed lookup and an unknown key both drop the record.
  if (!found || !*found) {
    record.reset();
    return;
  }
  const model::SessionInfo& s = **found;
  record->session.title = s.title;
  record->session.agent = s.agent;
  record->session.project = s.project;
}

}  // namespace

Result<Overview> load(index::Reader& db, std::int64_t days) { return load_at(db, days, timefmt::now_ms()); }

Result<Overview> load_at(index::Reader& db, std::int64_t days, std::int64_t now_ms) {
  Overview d;
  d.range_days = days;
  Tally t;
  t.today = calendar::local_stamp(now_ms).day;
  // One past now, so the exclusive bound still takes events stamped at now.
  t.until = now_ms + 1;
  // days of 0 or less means all time, from 0. A range starts at local midnight of its first day.
  t.since = days > 0 ? calendar::local_midnight(t.today - (days - 1)).value_or(0) : 0;

  // Order matters: trees come before usage and prompts, and usage before sessions, which builds
  // by_agent. Prompts come before longest_session and user_activity, and first_activity is
  // complete before calendar_span.
  LV_CHECK(read_trees(db, t));
  LV_CHECK(read_usage(db, t, d));
  LV_CHECK(recent_and_before(db, t, days, d));
  rank_models(t, d);

  std::optional<Biggest> biggest;
  // Walks roots in first-appearance order; strict > keeps the first of equal totals.
  for (const std::string& root : t.tree_order) {
    const Totals& usage = t.tree_usage.at(root);
    if (!biggest || usage.tokens > biggest->tokens) {
      biggest.emplace();
      biggest->session.key = root;
      biggest->tokens = usage.tokens;
      biggest->cost = usage.cost;
    }
  }
  if (t.priciest) d.records.priciest_call = priciest_call(db, *t.priciest);

  LV_CHECK(read_sessions(db, t, d));
  rank_projects(t, d);
  LV_CHECK(read_message_minutes(db, t, d));
  LV_CHECK(read_prompts(db, t, d));
  longest_session(t, d.records.longest);
  // Prompts can come before every usage group and clipped session start, so the first prompt
  // returned, taken as the earliest, also bounds first_activity.
  if (!t.user_messages.empty()) t.first_activity = std::min(t.first_activity, t.user_messages.front().ts);
  std::map<std::int64_t, DayActivity> by_day;
  user_activity(t, d, by_day);
  calendar_span(t, d);
  // Needs by_day from user_activity.
  busiest_day(t, by_day, d);

  d.records.biggest = std::move(biggest);
  if (t.most_subagents) {
    MostSubagents m;
    m.session.key = t.most_subagents->first;
    m.count = t.most_subagents->second;
    d.records.most_subagents = std::move(m);
  }
  // Resolved last, once every key is known. busiest_day and longest_stretch carry no session.
  resolve(db, d.records.biggest);
  resolve(db, d.records.longest);
  resolve(db, d.records.priciest_call);
  resolve(db, d.records.most_subagents);
  return d;
}

}  // namespace lumivore_core::overview
