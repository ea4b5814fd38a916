// Computes the overview document. Sums are taken in SQL wherever rows can be
// grouped (usage per session, agent, model and day; messages per minute and
// kind); only the range's user messages are read one by one.
#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <unordered_map>

#include "index/sql.h"
#include "analysis/overview/overview.h"
#include "analysis/overview/calendar.h"
#include "model/pricing.h"
#include "model/text.h"
#include "base/timefmt.h"

namespace lumivore_core::overview {

namespace sql = index::sql;
using sqlite::Statement;

namespace {

constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();
using index::sql::kTokenSum;
constexpr std::string_view kFreshSum = "(u.input + u.output + u.cache_write_5m + u.cache_write_1h)";
constexpr std::string_view kContextSum = "(u.input + u.cache_write_5m + u.cache_write_1h + u.cache_read)";
constexpr std::string_view kUsageFilter =
    "FROM usage u WHERE u.ts >= ?1 AND u.ts < ?2 AND u.session_key NOT IN (SELECT key FROM ov_hidden)";
constexpr std::string_view kMessageFilter =
    "FROM messages x WHERE x.ts >= ?1 AND x.ts < ?2 AND x.session_key NOT IN (SELECT key FROM ov_quiet)";

using index::sql::visible;

struct Tree {
  std::string root;
  std::string project;
};

struct Totals {
  std::int64_t tokens = 0;
  double cost = 0;
};

struct PriciestCandidate {
  std::string key;
  std::string model;
  std::int64_t first = 0;
  std::int64_t last = 0;
  double cost = 0;
};

struct UserMessage {
  std::string root;
  std::int64_t ts = 0;
  std::string project;
};

struct DayActivity {
  std::set<std::string> roots;
  std::int64_t prompts = 0;
};

// Everything the passes gather before the document is put together.
struct Tally {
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
  std::vector<std::pair<std::string, std::int64_t>> spans;
  std::optional<std::pair<std::string, std::int64_t>> most_subagents;
  std::vector<UserMessage> user_messages;
  std::unordered_map<std::string, std::int64_t> user_counts;
};

Tree tree_of(const Tally& t, const std::string& key) {
  const auto it = t.trees.find(key);
  if (it == t.trees.end()) return Tree{key, ""};
  return it->second;
}

int agent_slot(std::optional<model::Agent> agent) { return agent ? static_cast<int>(agent->ordinal()) : -1; }

AgentRow& agent_row(Tally& t, std::optional<model::Agent> agent, std::int64_t first, std::int64_t last) {
  auto [it, added] = t.agents.try_emplace(agent_slot(agent));
  if (added) {
    it->second.agent = agent;
    it->second.first_ms = first;
    it->second.last_ms = last;
  }
  return it->second;
}

Result<Statement> prepare_range(sqlite::Connection& c, const std::string& text, std::int64_t from, std::int64_t to) {
  LV_TRY(Statement stmt, c.prepare(text));
  stmt.bind_all(from, to);
  return stmt;
}

Result<void> mark_hidden(sqlite::Connection& c) {
  return c.exec(
      "CREATE TEMP TABLE IF NOT EXISTS ov_hidden (key TEXT PRIMARY KEY);\n"
      "         CREATE TEMP TABLE IF NOT EXISTS ov_quiet (key TEXT PRIMARY KEY);\n"
      "         DELETE FROM ov_hidden;\n"
      "         DELETE FROM ov_quiet;\n"
      "         INSERT INTO ov_hidden SELECT s.key FROM sessions s JOIN sessions m ON m.key = "
      "coalesce(s.parent_key, s.key) WHERE NOT (" +
      visible("m") +
      ");\n"
      "         INSERT INTO ov_quiet SELECT key FROM ov_hidden UNION SELECT key FROM sessions WHERE kind = "
      "'internal';");
}

Result<void> read_trees(sqlite::Connection& c, Tally& t) {
  LV_TRY(Statement stmt, c.prepare("SELECT s.key, coalesce(s.parent_key, s.key), coalesce(m.project_path, "
                                   "s.project_path)\n         FROM sessions s LEFT JOIN sessions m ON m.key = "
                                   "s.parent_key"));
  for (;;) {
    LV_TRY(const bool row, stmt.step());
    if (!row) return {};
    LV_TRY(std::string key, sql::text(stmt, 0));
    LV_TRY(std::string root, sql::text(stmt, 1));
    LV_TRY(std::string project, sql::text(stmt, 2));
    t.trees.insert_or_assign(std::move(key), Tree{std::move(root), std::move(project)});
  }
}

Result<void> read_usage(sqlite::Connection& c, Tally& t, Overview& d) {
  const std::string cost = pricing::cost_sql("u.");
  const std::string text =
      "SELECT u.session_key, u.agent, u.model, date(u.ts / 1000, 'unixepoch', 'localtime'),\n"
      "                count(*), sum(" +
      std::string(kTokenSum) + "), sum(" + std::string(kFreshSum) + "), sum(u.cache_read), sum(" + cost +
      "), min(u.ts), max(u.ts), max(" + cost + ")\n         " + std::string(kUsageFilter) + " GROUP BY 1, 2, 3, 4";
  LV_TRY(Statement stmt, prepare_range(c, text, t.since, t.until));
  for (;;) {
    LV_TRY(const bool more, stmt.step());
    if (!more) return {};
    LV_TRY(std::string key, sql::text(stmt, 0));
    LV_TRY(const std::string agent_id, sql::text(stmt, 1));
    LV_TRY(std::string model, sql::text(stmt, 2));
    LV_TRY(const std::string day, sql::text(stmt, 3));
    LV_TRY(const std::int64_t calls, sql::i64(stmt, 4));
    LV_TRY(const std::int64_t tokens, sql::i64(stmt, 5));
    LV_TRY(const std::int64_t fresh, sql::i64(stmt, 6));
    LV_TRY(const std::int64_t cache_read, sql::i64(stmt, 7));
    LV_TRY(const double row_cost, sql::f64(stmt, 8));
    LV_TRY(const std::int64_t first, sql::i64(stmt, 9));
    LV_TRY(const std::int64_t last, sql::i64(stmt, 10));
    LV_TRY(const double top_cost, sql::f64(stmt, 11));

    if (!t.priciest || top_cost > t.priciest->cost) t.priciest = PriciestCandidate{key, model, first, last, top_cost};

    d.tokens += tokens;
    d.fresh += fresh;
    d.cache_read += cache_read;
    d.cost += row_cost;
    t.first_activity = std::min(t.first_activity, first);

    AgentRow& a = agent_row(t, model::Agent::parse(agent_id), first, last);
    a.calls += calls;
    a.tokens += tokens;
    a.cost += row_cost;
    a.first_ms = std::min(a.first_ms, first);
    a.last_ms = std::max(a.last_ms, last);

    if (const auto date = calendar::parse_date(day)) t.day_tokens[*date] += tokens;

    ModelRow& m = t.models[model];
    m.model = model;
    m.calls += calls;
    m.tokens += tokens;
    m.cost += row_cost;

    const Tree tree = tree_of(t, key);
    Totals& p = t.project_usage[tree.project];
    p.tokens += tokens;
    p.cost += row_cost;
    auto [it, added] = t.tree_usage.try_emplace(tree.root);
    if (added) t.tree_order.push_back(tree.root);
    it->second.tokens += tokens;
    it->second.cost += row_cost;
  }
}

std::int64_t sum_days(const Tally& t, std::int64_t from, std::int64_t to) {
  std::int64_t sum = 0;
  for (auto it = t.day_tokens.lower_bound(from); it != t.day_tokens.end() && it->first < to; ++it) sum += it->second;
  return sum;
}

Result<void> recent_and_before(sqlite::Connection& c, const Tally& t, std::int64_t days, Overview& d) {
  const std::int64_t d0 = days > 0 ? t.today - (days - 1) : t.today - 29;
  d.recent = sum_days(t, d0, kNever);
  if (days <= 0) {
    d.before = sum_days(t, d0 - 30, d0);
    return {};
  }
  const std::string text = "SELECT coalesce(sum(" + std::string(kTokenSum) + "), 0) " + std::string(kUsageFilter);
  LV_TRY(Statement stmt, prepare_range(c, text, calendar::local_midnight(d0 - days).value_or(0),
                                       calendar::local_midnight(d0).value_or(0)));
  LV_TRY(const bool row, stmt.step());
  if (!row) return fail("no row");
  LV_TRY(d.before, sql::i64(stmt, 0));
  return {};
}

void rank_models(Tally& t, Overview& d) {
  std::vector<ModelRow> rows;
  rows.reserve(t.models.size());
  for (auto& [name, row] : t.models) rows.push_back(std::move(row));
  std::stable_sort(rows.begin(), rows.end(), [](const ModelRow& a, const ModelRow& b) {
    if (a.tokens != b.tokens) return a.tokens > b.tokens;
    return a.model < b.model;
  });
  for (std::size_t i = 6; i < rows.size(); ++i) {
    ++d.models_rest.count;
    d.models_rest.tokens += rows[i].tokens;
  }
  if (rows.size() > 6) rows.resize(6);
  d.models = std::move(rows);
}

// The priciest call of the candidate group; any failure only leaves the
// record out.
std::optional<PriciestCall> priciest_call(sqlite::Connection& c, const PriciestCandidate& p) {
  const std::string text = "SELECT u.ts, " + std::string(kContextSum) + ", " + pricing::cost_sql("u.") +
                           " FROM usage u\n                 WHERE u.session_key = ?1 AND u.model = ?2 AND u.ts >= "
                           "?3 AND u.ts <= ?4 ORDER BY 3 DESC LIMIT 1";
  auto stmt = c.prepare(text);
  if (!stmt) return std::nullopt;
  stmt->bind_all(p.key, p.model, p.first, p.last);
  auto row = stmt->step();
  if (!row || !*row) return std::nullopt;
  auto ts = sql::i64(*stmt, 0);
  auto context = sql::i64(*stmt, 1);
  auto cost = sql::f64(*stmt, 2);
  if (!ts || !context || !cost) return std::nullopt;
  PriciestCall call;
  call.session.key = p.key;
  call.ts = *ts;
  call.context_tokens = *context;
  call.cost = *cost;
  return call;
}

Result<void> read_sessions(sqlite::Connection& c, Tally& t, Overview& d) {
  const std::string text =
      "SELECT s.key, s.agent, s.project_path, s.created_at, s.updated_at,\n"
      "                (SELECT count(*) FROM sessions c WHERE c.parent_key = s.key AND c.updated_at >= ?1)\n"
      "         FROM sessions s\n"
      "         WHERE s.kind = 'main' AND (s.user_msgs > 0 OR s.assistant_msgs > 0)\n"
      "           AND s.updated_at >= ?1 AND s.created_at < ?2 AND " +
      visible("s");
  LV_TRY(Statement stmt, prepare_range(c, text, t.since, t.until));
  std::set<int> agents;
  for (;;) {
    LV_TRY(const bool more, stmt.step());
    if (!more) break;
    LV_TRY(std::string key, sql::text(stmt, 0));
    LV_TRY(const std::string agent_id, sql::text(stmt, 1));
    LV_TRY(const std::string project, sql::text(stmt, 2));
    LV_TRY(const std::int64_t created, sql::i64(stmt, 3));
    LV_TRY(const std::int64_t updated, sql::i64(stmt, 4));
    LV_TRY(const std::int64_t children, sql::i64(stmt, 5));

    ++d.sessions;
    d.subagents += children;
    const std::optional<model::Agent> agent = model::Agent::parse(agent_id);
    agents.insert(agent_slot(agent));
    AgentRow& a = agent_row(t, agent, created, updated);
    ++a.sessions;
    a.first_ms = std::min(a.first_ms, created);
    a.last_ms = std::max(a.last_ms, updated);
    t.first_activity = std::min(t.first_activity, std::max(t.since, created));
    ++t.project_sessions[project];
    if (children > 0 && (!t.most_subagents || children > t.most_subagents->second))
      t.most_subagents.emplace(key, children);
    t.spans.emplace_back(std::move(key), std::min(t.until, updated) - std::max(t.since, created));
  }
  d.agents = agents.size();
  for (auto& [slot, row] : t.agents) d.by_agent.push_back(row);
  std::stable_sort(d.by_agent.begin(), d.by_agent.end(), [](const AgentRow& a, const AgentRow& b) {
    if (a.tokens != b.tokens) return a.tokens > b.tokens;
    return a.sessions > b.sessions;
  });
  return {};
}

void rank_projects(const Tally& t, Overview& d) {
  std::map<std::string, ProjectRow> rows;
  const auto row_of = [&](const std::string& path) -> ProjectRow& {
    auto [it, added] = rows.try_emplace(path);
    if (added) {
      it->second.path = path;
      it->second.name = model::project_name(std::string_view(path));
    }
    return it->second;
  };
  for (const auto& [path, usage] : t.project_usage) {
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
  std::stable_sort(ranked.begin(), ranked.end(), [](const ProjectRow& a, const ProjectRow& b) {
    if (a.tokens != b.tokens) return a.tokens > b.tokens;
    if (a.sessions != b.sessions) return a.sessions > b.sessions;
    return a.name < b.name;
  });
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
    if (runs.empty() || time_at(i) - time_at(runs.back().second) > gap) {
      runs.emplace_back(i, i);
    } else {
      runs.back().second = i;
    }
  }
  return runs;
}

Result<void> read_message_minutes(sqlite::Connection& c, const Tally& t, Overview& d) {
  const std::string text =
      "SELECT x.ts / 60000, x.kind, count(*), sum(x.is_error) " + std::string(kMessageFilter) + " GROUP BY 1, 2 ORDER BY 1";
  LV_TRY(Statement stmt, prepare_range(c, text, t.since, t.until));
  std::vector<std::int64_t> minutes;
  for (;;) {
    LV_TRY(const bool more, stmt.step());
    if (!more) break;
    LV_TRY(const std::int64_t minute, sql::i64(stmt, 0));
    LV_TRY(const std::string kind, sql::text(stmt, 1));
    LV_TRY(const std::int64_t count, sql::i64(stmt, 2));
    LV_TRY(const std::int64_t errors, sql::i64(stmt, 3));
    if (kind == "user") d.prompts += count;
    if (kind == "assistant") d.replies += count;
    if (kind == "tool_call") d.tool_calls += count;
    if (kind == "tool_result") d.tool_errors += errors;
    const std::int64_t start = minute * 60000;
    if (minutes.empty() || minutes.back() != start) minutes.push_back(start);
  }
  for (const auto& [first, last] :
       gap_runs(minutes.size(), [&](std::size_t i) { return minutes[i]; }, 600'000)) {
    d.agent_minutes += (minutes[last] - minutes[first]) / 60000 + 1;
  }
  return {};
}

Result<void> read_user_messages(sqlite::Connection& c, Tally& t) {
  const std::string text =
      "SELECT x.ts, x.session_key " + std::string(kMessageFilter) + " AND x.kind = 'user' ORDER BY x.ts";
  LV_TRY(Statement stmt, prepare_range(c, text, t.since, t.until));
  for (;;) {
    LV_TRY(const bool more, stmt.step());
    if (!more) return {};
    LV_TRY(const std::int64_t ts, sql::i64(stmt, 0));
    LV_TRY(const std::string key, sql::text(stmt, 1));
    Tree tree = tree_of(t, key);
    ++t.user_counts[key];
    t.user_messages.push_back(UserMessage{std::move(tree.root), ts, std::move(tree.project)});
  }
}

void longest_session(const Tally& t, std::optional<Longest>& out) {
  std::optional<std::tuple<std::string, std::int64_t, std::int64_t>> best;
  for (const auto& [key, span] : t.spans) {
    const auto it = t.user_counts.find(key);
    const std::int64_t count = it == t.user_counts.end() ? 0 : it->second;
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
    ++d.heat[static_cast<std::size_t>(calendar::weekday(stamp.day))][static_cast<std::size_t>(stamp.hour)];
    DayActivity& day = by_day[stamp.day];
    day.roots.insert(m.root);
    ++day.prompts;
  }
  d.active_days = static_cast<std::int64_t>(by_day.size());
  std::int64_t run = 0;
  std::optional<std::int64_t> previous;
  for (const auto& [day, activity] : by_day) {
    run = previous && day == *previous + 1 ? run + 1 : 1;
    d.longest_streak = std::max(d.longest_streak, run);
    previous = day;
  }

  const auto& msgs = t.user_messages;
  std::optional<std::pair<std::size_t, std::size_t>> stretch;
  std::int64_t stretch_minutes = -1;
  for (const auto& [first, last] : gap_runs(msgs.size(), [&](std::size_t i) { return msgs[i].ts; }, 1'800'000)) {
    const std::int64_t minutes = (msgs[last].ts - msgs[first].ts) / 60000 + 5;
    d.active_minutes += minutes;
    if (minutes > stretch_minutes) {
      stretch_minutes = minutes;
      stretch.emplace(first, last);
    }
  }
  if (!stretch) return;
  std::map<std::string, std::int64_t> projects;
  for (std::size_t i = stretch->first; i <= stretch->second; ++i) ++projects[msgs[i].project];
  const auto top = std::max_element(projects.begin(), projects.end(),
                                    [](const auto& a, const auto& b) { return a.second < b.second; });
  LongestStretch s;
  s.date = calendar::date_text(calendar::local_stamp(msgs[stretch->first].ts).day);
  s.minutes = stretch_minutes;
  s.project = model::project_name(std::string_view(top->first));
  d.records.longest_stretch = std::move(s);
}

void calendar_span(const Tally& t, Overview& d) {
  if (t.first_activity == kNever) return;
  const std::int64_t first = calendar::local_stamp(t.first_activity).day;
  d.first_day = calendar::date_text(first);
  d.days = t.today - first + 1;
  const std::int64_t last_monday = t.today - calendar::weekday(t.today);
  for (std::int64_t monday = first - calendar::weekday(first); monday <= last_monday; monday += 7) {
    d.weeks.push_back(
        WeekTokens{calendar::date_text(monday), static_cast<std::uint64_t>(sum_days(t, monday, monday + 7))});
  }
}

void busiest_day(const Tally& t, const std::map<std::int64_t, DayActivity>& by_day, Overview& d) {
  const std::pair<const std::int64_t, std::int64_t>* best = nullptr;
  for (const auto& entry : t.day_tokens) {
    if (!best || entry.second >= best->second) best = &entry;
  }
  if (!best) return;
  BusiestDay b;
  b.date = calendar::date_text(best->first);
  b.tokens = best->second;
  if (const auto it = by_day.find(best->first); it != by_day.end()) {
    b.sessions = static_cast<std::int64_t>(it->second.roots.size());
    b.prompts = it->second.prompts;
  }
  d.records.busiest_day = std::move(b);
}

// Fills a record's session from the index; a session that cannot be read
// drops the record.
template <class Record>
void resolve(index::Db& db, std::optional<Record>& record) {
  if (!record) return;
  auto found = db.session(record->session.key);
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

Result<Overview> load(index::Db& db, std::int64_t days) { return load_at(db, days, timefmt::now_ms()); }

Result<Overview> load_at(index::Db& db, std::int64_t days, std::int64_t now_ms) {
  LV_TRY(sqlite::Connection * c, db.conn());
  Overview d;
  d.range_days = days;
  Tally t;
  t.today = calendar::local_stamp(now_ms).day;
  t.until = now_ms + 1;
  t.since = days > 0 ? calendar::local_midnight(t.today - (days - 1)).value_or(0) : 0;

  LV_CHECK(mark_hidden(*c));
  LV_CHECK(read_trees(*c, t));
  LV_CHECK(read_usage(*c, t, d));
  LV_CHECK(recent_and_before(*c, t, days, d));
  rank_models(t, d);

  std::optional<Biggest> biggest;
  for (const std::string& root : t.tree_order) {
    const Totals& usage = t.tree_usage.at(root);
    if (!biggest || usage.tokens > biggest->tokens) {
      biggest.emplace();
      biggest->session.key = root;
      biggest->tokens = usage.tokens;
      biggest->cost = usage.cost;
    }
  }
  if (t.priciest) d.records.priciest_call = priciest_call(*c, *t.priciest);

  LV_CHECK(read_sessions(*c, t, d));
  rank_projects(t, d);
  LV_CHECK(read_message_minutes(*c, t, d));
  LV_CHECK(read_user_messages(*c, t));
  longest_session(t, d.records.longest);
  if (!t.user_messages.empty()) t.first_activity = std::min(t.first_activity, t.user_messages.front().ts);
  std::map<std::int64_t, DayActivity> by_day;
  user_activity(t, d, by_day);
  calendar_span(t, d);
  busiest_day(t, by_day, d);

  d.records.biggest = std::move(biggest);
  if (t.most_subagents) {
    MostSubagents m;
    m.session.key = t.most_subagents->first;
    m.count = t.most_subagents->second;
    d.records.most_subagents = std::move(m);
  }
  resolve(db, d.records.biggest);
  resolve(db, d.records.longest);
  resolve(db, d.records.priciest_call);
  resolve(db, d.records.most_subagents);
  return d;
}

}  // namespace lumivore_core::overview
