/*
 * Builds the Day for one local day from the index, leaving out the program's own runs.
 * gather_sessions groups the day's messages under their root session and drops roots that are not
 * indexed or are internal. It fills the per-session and day counters and returns every message
 * time, sorted. count_minutes needs those times and the listed sessions' prompt positions, so it
 * must run after gather_sessions. Usage totals, the audit and the bill come from further queries,
 * and the first query that fails ends the load.
 */
#include "analysis/day.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "analysis/own_runs.h"
#include "analysis/week.h"

namespace lumivore_core::analysis {
namespace {

// Times are milliseconds: a slot is 15 minutes, messages up to 10 minutes apart share an agent
// run, and prompts up to 30 minutes apart share a prompt run.
constexpr std::int64_t kSlot = 900000;
constexpr std::int64_t kAgentGap = 600000;
constexpr std::int64_t kPromptGap = 1800000;

bool is_interruption(const model::Message& m) {
  if (m.kind != model::MsgKind::Meta) return false;
  // Grok and dsh write a meta record named "interrupt"; Claude Code and
  // Codex leave these texts.
  return m.name == "interrupt" || m.text.starts_with("[Request interrupted") || m.text.starts_with("<turn_aborted>");
}

// Counts, per 15-minute slot, the root sessions with a message in it. Each
// session is added in one go, so remembering the last one per slot keeps
// the count distinct.
class Slots {
 public:
  // try_emplace starts a new slot at count 0 with this session as its last, and the check then
  // counts it. A later message of the same session in that slot finds last equal and adds nothing,
  // so two sessions in one slot give 2 however many messages each has.
  void add(std::int64_t ts, std::size_t session) {
    auto [it, added] = slots_.try_emplace(ts / kSlot, Slot{0, session});
    if (added || it->second.last != session) {
      ++it->second.count;
      it->second.last = session;
    }
  }
  // Zero when no message was ever added.
  std::int64_t peak() const {
    std::int64_t best = 0;
    for (const auto& [slot, s] : slots_) best = std::max(best, s.count);
    return best;
  }

 private:
  struct Slot {
    std::int64_t count;
    std::size_t last;
  };
  std::unordered_map<std::int64_t, Slot> slots_;
};

// The day's messages grouped by root session (steps 2 to 7): the listed
// sessions, the counters, and every message time of the day, sorted.
Result<std::vector<std::int64_t>> gather_sessions(index::Reader& db, std::int64_t start, std::int64_t end, Day& day) {
  LV_TRY(std::vector<index::TimedMessage> timed, db.messages_between(start, end, kWithoutOwnRuns));
  struct Group {
    std::vector<model::Message> msgs;
    std::vector<std::size_t> prompt_at;
  };
  std::map<std::string, Group> groups;  // by root key, byte order
  for (index::TimedMessage& t : timed) {
    // A message goes under its parent key when it has one, else under its own session key, so a
    // sub-agent's messages belong to its parent's group.
    Group& g = groups[t.parent_key ? std::move(*t.parent_key) : std::move(t.session_key)];
    // The position is taken before the push, so it points at this message.
    if (t.prompt) g.prompt_at.push_back(g.msgs.size());
    g.msgs.push_back(std::move(t.message));
  }
  // Frees the moved-from messages before the per-session pass.
  timed = {};

  Slots slots;
  std::vector<std::int64_t> times;
  std::size_t listed = 0;
  for (auto& [root, group] : groups) {
    std::vector<model::Message>& msgs = group.msgs;
    LV_TRY(std::optional<model::SessionInfo> info, db.session(root));
    // A root missing from the index, such as an orphaned sub-agent's parent, or an internal root
    // drops the whole group: its messages, counters and times.
    if (!info || info->kind == model::SessionKind::Internal) continue;
    DaySession s;
    s.session = std::move(*info);
    bool has_time = false, has_reply = false;
    for (const model::Message& m : msgs) {
      if (!m.ts) continue;
      s.first = has_time ? std::min(s.first, *m.ts) : *m.ts;
      s.last = has_time ? std::max(s.last, *m.ts) : *m.ts;
      has_time = true;
    }
    // Groups without a timed message are skipped before listed grows, so each counted group gets
    // its own nonzero id for Slots.
    if (!has_time) continue;
    ++listed;
    for (const model::Message& m : msgs) {
      if (m.kind == model::MsgKind::Assistant) has_reply = true;
      if (m.kind == model::MsgKind::ToolCall) ++s.tools;
      if (m.kind == model::MsgKind::ToolResult && m.is_error) ++s.failures;
      if (is_interruption(m)) ++day.interruptions;
      if (m.name == "compact") ++day.compactions;
      if (!m.ts) continue;
      slots.add(*m.ts, listed);
      times.push_back(*m.ts);
    }
    // Each prompt adds to the local hour of its time.
    for (const std::size_t i : group.prompt_at) ++day.hours[local_hour(*msgs[i].ts)];
    s.prompts = static_cast<std::int64_t>(group.prompt_at.size());
    day.prompts += s.prompts;
    day.tool_calls += s.tools;
    day.tool_failures += s.failures;
    s.msgs = std::move(msgs);
    s.prompt_at = std::move(group.prompt_at);
    // Only sessions with a prompt or a reply are listed; the others still
    // count in the totals above.
    if (s.prompts > 0 || has_reply) day.sessions.push_back(std::move(s));
  }
  // Stable, so sessions with the same first time keep the map's byte order of root keys.
  std::stable_sort(day.sessions.begin(), day.sessions.end(),
                   [](const DaySession& a, const DaySession& b) { return a.first < b.first; });
  day.session_count = static_cast<std::int64_t>(day.sessions.size());
  day.peak_parallel = slots.peak();
  std::sort(times.begin(), times.end());
  return times;
}

void count_minutes(const std::vector<std::int64_t>& times, Day& day) {
  if (!times.empty()) {
    day.first = times.front();
    day.last = times.back();
  }
  // Each run of messages with gaps of at most 10 minutes adds its length in minutes plus one, so a
  // lone message counts 1.
  for (const std::int64_t r : run_minutes(times, kAgentGap)) day.agent_minutes += r + 1;
  std::vector<std::int64_t> prompts;
  for (const DaySession& s : day.sessions) {
    for (const std::size_t i : s.prompt_at) prompts.push_back(*s.msgs[i].ts);
  }
  std::sort(prompts.begin(), prompts.end());
  // Each prompt run adds 5 minutes: 09:00, 09:14 and 09:30 form one run of 30 that counts 35 and,
  // at 30 or more, is a long run.
  for (const std::int64_t r : run_minutes(prompts, kPromptGap)) {
    const std::int64_t m = r + 5;
    day.active_minutes += m;
    if (m >= 30) ++day.long_runs;
    day.longest_run = std::max(day.longest_run, m);
  }
}

Result<void> count_usage(index::Reader& db, std::int64_t start, std::int64_t end, Day& day) {
  LV_TRY(const auto agents, db.usage_by(index::UsageDim::Agent, start, end, kWithoutOwnRuns));
  for (const index::UsageTotal& t : agents) {
    day.cost += t.cost;
    day.tokens += tokens_of(t);
    day.fresh += t.input + t.output + t.cache_writes;
    day.cache_read += t.cache_reads;
    const auto agent = model::Agent::parse(t.key);
    // An agent key that does not parse is shown as the raw key.
    day.by_agent.push_back({agent ? std::string(agent->display_name()) : t.key, t.cost});
  }
  LV_TRY(const auto projects, db.usage_by(index::UsageDim::Project, start, end, kWithoutOwnRuns));
  // Keeps the first 8 project rows in the order the query returns them.
  for (std::size_t i = 0; i < projects.size() && i < 8; ++i) {
    day.by_project.push_back({project_label(projects[i].key), projects[i].cost});
  }
  return {};
}

}  // namespace

Result<Day> load_day(index::Reader& db, Date date) {
  Day day;
  day.date = format_date(date);
  const auto [start, end] = day_bounds(date);
  LV_TRY(const std::vector<std::int64_t> times, gather_sessions(db, start, end, day));
  count_minutes(times, day);
  LV_CHECK(count_usage(db, start, end, day));
  // The audit takes the day's usage calls together with the listed sessions, so it needs
  // gather_sessions done.
  LV_TRY(const auto calls, db.usage_calls_between(start, end, kWithoutOwnRuns));
  LV_TRY(day.audit, audit(calls, day.sessions, db, Period::Day));
  LV_TRY(day.bill, load_bill(db, date));
  return day;
}

}  // namespace lumivore_core::analysis
