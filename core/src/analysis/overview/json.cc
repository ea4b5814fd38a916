// The overview document's JSON form. Writing keeps the declaration order;
// reading is strict about presence and types, since a cached text that does
// not fit is better dropped than shown half-filled.
#include <cmath>
#include <limits>

#include "base/json_unique.h"
#include "analysis/overview/overview.h"

namespace lumivore_core::overview {

using json::Json;
using json::number;

namespace {

// The agent is written by its variant name, or null when there is none. read_agent maps the name
// back with from_variant_name.
Json agent_json(const std::optional<model::Agent>& agent) {
  return agent ? Json(std::string(agent->variant_name())) : Json(nullptr);
}

// A pair [count, tokens]. read_rest accepts exactly two integers.
Json rest_json(const Rest& r) { return Json::array({r.count, r.tokens}); }

// Writes agent even when there is none, as null. read_ref also accepts the member missing.
Json ref_json(const SessionRef& r) {
  Json o = Json::object();
  o["key"] = r.key;
  o["title"] = r.title;
  o["agent"] = agent_json(r.agent);
  o["project"] = r.project;
  return o;
}

// An empty optional becomes null; otherwise the value goes through to.
template <class T, class F>
Json optional_json(const std::optional<T>& v, F to) {
  return v ? to(*v) : Json(nullptr);
}

// Each record is a fixed-length array. Its element order must match the elements() call for it in
// read_records; biggest, for example, is [session, tokens, cost].
Json records_json(const Records& r) {
  Json o = Json::object();
  o["biggest"] = optional_json(r.biggest, [](const Biggest& b) {
    // Costs pass through json::number. The reader takes a number or null, and reads null as NaN.
    return Json::array({ref_json(b.session), b.tokens, number(b.cost)});
  });
  o["longest"] = optional_json(r.longest, [](const Longest& l) {
    return Json::array({ref_json(l.session), l.span_ms, l.prompts});
  });
  o["busiest_day"] = optional_json(r.busiest_day, [](const BusiestDay& d) {
    return Json::array({d.date, d.tokens, d.sessions, d.prompts});
  });
  o["priciest_call"] = optional_json(r.priciest_call, [](const PriciestCall& p) {
    return Json::array({ref_json(p.session), p.ts, p.context_tokens, number(p.cost)});
  });
  o["most_subagents"] = optional_json(r.most_subagents, [](const MostSubagents& m) {
    return Json::array({ref_json(m.session), m.count});
  });
  o["longest_stretch"] = optional_json(r.longest_stretch, [](const LongestStretch& s) {
    return Json::array({s.date, s.minutes, s.project});
  });
  return o;
}

}  // namespace

// Keys are written in declaration order. from_json requires every top-level key written here, so
// adding a field means reading it there too, or old cached texts must still carry it.
Json to_json(const Overview& d) {
  Json o = Json::object();
  o["range_days"] = d.range_days;
  o["first_day"] = d.first_day;
  o["days"] = d.days;
  o["agents"] = d.agents;
  o["tokens"] = d.tokens;
  o["cost"] = number(d.cost);
  o["fresh"] = d.fresh;
  o["cache_read"] = d.cache_read;
  o["recent"] = d.recent;
  o["before"] = d.before;
  o["sessions"] = d.sessions;
  o["subagents"] = d.subagents;
  o["prompts"] = d.prompts;
  o["replies"] = d.replies;
  o["tool_calls"] = d.tool_calls;
  o["tool_errors"] = d.tool_errors;
  o["agent_minutes"] = d.agent_minutes;
  o["active_minutes"] = d.active_minutes;
  o["active_days"] = d.active_days;
  o["longest_streak"] = d.longest_streak;
  Json weeks = Json::array();
  // Each week is a pair [monday, tokens]. read_week requires a text and a non-negative integer.
  for (const WeekTokens& w : d.weeks) weeks.push_back(Json::array({w.monday, w.tokens}));
  o["weeks"] = std::move(weeks);
  Json agents = Json::array();
  for (const AgentRow& a : d.by_agent) {
    Json row = Json::object();
    row["agent"] = agent_json(a.agent);
    row["sessions"] = a.sessions;
    row["calls"] = a.calls;
    row["tokens"] = a.tokens;
    row["cost"] = number(a.cost);
    row["first_ms"] = a.first_ms;
    row["last_ms"] = a.last_ms;
    agents.push_back(std::move(row));
  }
  o["by_agent"] = std::move(agents);
  Json heat = Json::array();
  // One array of hour counts per day. read_heat accepts only 7 days of 24 hours.
  for (const auto& day : d.heat) {
    Json hours = Json::array();
    for (std::uint64_t n : day) hours.push_back(n);
    heat.push_back(std::move(hours));
  }
  o["heat"] = std::move(heat);
  Json projects = Json::array();
  for (const ProjectRow& p : d.projects) {
    Json row = Json::object();
    row["path"] = p.path;
    row["name"] = p.name;
    row["sessions"] = p.sessions;
    row["tokens"] = p.tokens;
    row["cost"] = number(p.cost);
    projects.push_back(std::move(row));
  }
  o["projects"] = std::move(projects);
  o["projects_rest"] = rest_json(d.projects_rest);
  Json models = Json::array();
  for (const ModelRow& m : d.models) {
    Json row = Json::object();
    row["model"] = m.model;
    row["calls"] = m.calls;
    row["tokens"] = m.tokens;
    row["cost"] = number(m.cost);
    models.push_back(std::move(row));
  }
  o["models"] = std::move(models);
  o["models_rest"] = rest_json(d.models_rest);
  o["records"] = records_json(d.records);
  return o;
}

// A compact text of the JSON, which parse reads back.
std::string to_text(const Overview& doc) { return json::compact(to_json(doc)); }

namespace {

// Typed reads; each failure names what did not fit.
Result<std::int64_t> read_i64(const Json& v, std::string_view what) {
  // Takes whatever json::as_i64 accepts, and fails with "invalid" and the field's name otherwise.
  if (auto n = json::as_i64(v)) return *n;
  return fail("invalid " + std::string(what));
}

Result<std::uint64_t> read_u64(const Json& v, std::string_view what) {
  // Unsigned values are taken first. A signed value is accepted only when it is not negative, so
  // -1 fails rather than wrapping.
  if (v.is_number_unsigned()) return v.get<std::uint64_t>();
  if (v.is_number_integer() && v.get<std::int64_t>() >= 0) return static_cast<std::uint64_t>(v.get<std::int64_t>());
  return fail("invalid " + std::string(what));
}

Result<double> read_f64(const Json& v, std::string_view what) {
  // Null reads as NaN, the counterpart of a cost that was written as null.
  if (v.is_null()) return std::numeric_limits<double>::quiet_NaN();
  if (v.is_number()) return v.get<double>();
  return fail("invalid " + std::string(what));
}

Result<std::string> read_text(const Json& v, std::string_view what) {
  if (v.is_string()) return v.get<std::string>();
  return fail("invalid " + std::string(what));
}

Result<std::optional<model::Agent>> read_agent(const Json& v) {
  // Null means no agent. A name unknown to from_variant_name fails with that function's error.
  if (v.is_null()) return std::optional<model::Agent>();
  if (!v.is_string()) return fail("invalid agent");
  LV_TRY(const model::Agent agent, model::Agent::from_variant_name(v.get<std::string>()));
  return std::optional<model::Agent>(agent);
}

// Fails when the value is not an object or lacks the member. Extra members are never checked.
Result<const Json*> member(const Json& object, std::string_view name) {
  if (!object.is_object()) return fail("expected an object");
  const auto it = object.find(name);
  if (it == object.end()) return fail("missing field `" + std::string(name) + "`");
  return &*it;
}

// One read overload per target type, so field and elements pick the reader from the type of the
// member they fill.
Result<void> read(const Json& v, std::string_view what, std::int64_t& out) {
  LV_TRY(out, read_i64(v, what));
  return {};
}
Result<void> read(const Json& v, std::string_view what, std::uint64_t& out) {
  LV_TRY(out, read_u64(v, what));
  return {};
}
Result<void> read(const Json& v, std::string_view what, double& out) {
  LV_TRY(out, read_f64(v, what));
  return {};
}
Result<void> read(const Json& v, std::string_view what, std::string& out) {
  LV_TRY(out, read_text(v, what));
  return {};
}
Result<void> read(const Json& v, std::string_view, std::optional<model::Agent>& out) {
  LV_TRY(out, read_agent(v));
  return {};
}

// Declared here so the templates field and elements, defined before the readers these overloads
// wrap, can find them.
Result<void> read(const Json& v, std::string_view what, Rest& out);
Result<void> read(const Json& v, std::string_view what, SessionRef& out);
Result<void> read(const Json& v, std::string_view what, Heat& out);
Result<void> read(const Json& v, std::string_view what, Records& out);

// The object's member `name`, which must be there, read into `out`.
template <class T>
Result<void> field(const Json& object, std::string_view name, T& out) {
  // A missing member fails with "missing field `name`", and a mistyped one with the reader's
  // "invalid" and the name.
  LV_TRY(const Json* m, member(object, name));
  return read(*m, name, out);
}

// A row's agent: a missing member means none, as null does.
Result<void> agent_field(const Json& object, std::optional<model::Agent>& out) {
  // The agent is optional, unlike the members read through field.
  if (!object.is_object()) return fail("expected an object");
  const auto it = object.find("agent");
  if (it == object.end()) {
    out.reset();
    return {};
  }
  return read(*it, "agent", out);
}

Result<const Json*> tuple(const Json& v, std::size_t n, std::string_view what) {
  // Only an array of exactly n elements passes, and it is returned as a pointer to the same value.
  if (!v.is_array() || v.size() != n) return fail("invalid " + std::string(what));
  return &v;
}

template <class T, class F>
Result<std::vector<T>> read_list(const Json& v, std::string_view what, F read) {
  if (!v.is_array()) return fail("invalid " + std::string(what));
  std::vector<T> out;
  out.reserve(v.size());
  for (const Json& e : v) {
    LV_TRY(T item, read(e));
    out.push_back(std::move(item));
  }
  return out;
}

Result<Rest> read_rest(const Json& v, std::string_view what) {
  LV_TRY(const Json* t, tuple(v, 2, what));
  Rest r;
  LV_TRY(r.count, read_i64((*t)[0], what));
  LV_TRY(r.tokens, read_i64((*t)[1], what));
  return r;
}

Result<SessionRef> read_ref(const Json& v) {
  SessionRef r;
  LV_CHECK(field(v, "key", r.key));
  LV_CHECK(field(v, "title", r.title));
  LV_CHECK(agent_field(v, r.agent));
  LV_CHECK(field(v, "project", r.project));
  return r;
}

// A record that is missing or null is absent; one that is there must fit.
template <class T, class F>
Result<std::optional<T>> read_record(const Json& records, std::string_view name, std::size_t arity, F read) {
  // records is known to be an object here, because read_records checks it first.
  const auto it = records.find(name);
  if (it == records.end() || it->is_null()) return std::optional<T>();
  // A record that is present must have its exact arity, or the whole document fails.
  LV_TRY(const Json* t, tuple(*it, arity, name));
  LV_TRY(T value, read(*t));
  return std::optional<T>(std::move(value));
}

// The elements of a record tuple, in order, each read into its target.
template <class... T>
Result<void> elements(const Json& t, std::string_view what, T&... out) {
  // i walks the tuple in step with the targets. tuple() has checked the length against the arity,
  // so the index stays in range as long as the arity matches the number of targets.
  std::size_t i = 0;
  Result<void> r;
  ((r ? void(r = read(t[i++], what, out)) : void()), ...);
  return r;
}

// Each record is optional on its own, but any record present must fit or the whole document fails.
Result<Records> read_records(const Json& v) {
  if (!v.is_object()) return fail("invalid records");
  Records r;
  LV_TRY(r.biggest, read_record<Biggest>(v, "biggest", 3, [](const Json& t) -> Result<Biggest> {
           Biggest b;
           LV_CHECK(elements(t, "biggest", b.session, b.tokens, b.cost));
           return b;
         }));
  LV_TRY(r.longest, read_record<Longest>(v, "longest", 3, [](const Json& t) -> Result<Longest> {
           Longest l;
           LV_CHECK(elements(t, "longest", l.session, l.span_ms, l.prompts));
           return l;
         }));
  LV_TRY(r.busiest_day, read_record<BusiestDay>(v, "busiest_day", 4, [](const Json& t) -> Result<BusiestDay> {
           BusiestDay d;
           LV_CHECK(elements(t, "busiest_day", d.date, d.tokens, d.sessions, d.prompts));
           return d;
         }));
  LV_TRY(r.priciest_call, read_record<PriciestCall>(v, "priciest_call", 4, [](const Json& t) -> Result<PriciestCall> {
           PriciestCall p;
           LV_CHECK(elements(t, "priciest_call", p.session, p.ts, p.context_tokens, p.cost));
           return p;
         }));
  LV_TRY(r.most_subagents,
         read_record<MostSubagents>(v, "most_subagents", 2, [](const Json& t) -> Result<MostSubagents> {
           MostSubagents m;
           LV_CHECK(elements(t, "most_subagents", m.session, m.count));
           return m;
         }));
  LV_TRY(r.longest_stretch,
         read_record<LongestStretch>(v, "longest_stretch", 3, [](const Json& t) -> Result<LongestStretch> {
           // longest_stretch is [date, minutes, project], with no session reference.
           LongestStretch s;
           LV_CHECK(elements(t, "longest_stretch", s.date, s.minutes, s.project));
           return s;
         }));
  return r;
}

Result<AgentRow> read_agent_row(const Json& v) {
  // Rows read their members in to_json's order. A missing agent reads as none, while every other
  // member is required.
  AgentRow a;
  LV_CHECK(agent_field(v, a.agent));
  LV_CHECK(field(v, "sessions", a.sessions));
  LV_CHECK(field(v, "calls", a.calls));
  LV_CHECK(field(v, "tokens", a.tokens));
  LV_CHECK(field(v, "cost", a.cost));
  LV_CHECK(field(v, "first_ms", a.first_ms));
  LV_CHECK(field(v, "last_ms", a.last_ms));
  return a;
}

Result<ProjectRow> read_project_row(const Json& v) {
  ProjectRow p;
  LV_CHECK(field(v, "path", p.path));
  LV_CHECK(field(v, "name", p.name));
  LV_CHECK(field(v, "sessions", p.sessions));
  LV_CHECK(field(v, "tokens", p.tokens));
  LV_CHECK(field(v, "cost", p.cost));
  return p;
}

Result<ModelRow> read_model_row(const Json& v) {
  ModelRow m;
  LV_CHECK(field(v, "model", m.model));
  LV_CHECK(field(v, "calls", m.calls));
  LV_CHECK(field(v, "tokens", m.tokens));
  LV_CHECK(field(v, "cost", m.cost));
  return m;
}

Result<Heat> read_heat(const Json& v) {
  // Zero-initialised. Every cell is then overwritten or the read fails, so a partial heat map
  // never escapes.
  Heat heat{};
  LV_TRY(const Json* days, tuple(v, 7, "heat"));
  for (std::size_t d = 0; d < 7; ++d) {
    LV_TRY(const Json* hours, tuple((*days)[d], 24, "heat"));
    for (std::size_t h = 0; h < 24; ++h) {
      // A negative or non-integer count fails the heat map.
      LV_TRY(heat[d][h], read_u64((*hours)[h], "heat"));
    }
  }
  return heat;
}

Result<WeekTokens> read_week(const Json& v) {
  LV_TRY(const Json* t, tuple(v, 2, "weeks"));
  WeekTokens w;
  // monday is kept as written, and its date form is not checked.
  LV_TRY(w.monday, read_text((*t)[0], "weeks"));
  LV_TRY(w.tokens, read_u64((*t)[1], "weeks"));
  return w;
}

Result<void> read(const Json& v, std::string_view what, Rest& out) {
  LV_TRY(out, read_rest(v, what));
  return {};
}
Result<void> read(const Json& v, std::string_view, SessionRef& out) {
  LV_TRY(out, read_ref(v));
  return {};
}
Result<void> read(const Json& v, std::string_view, Heat& out) {
  LV_TRY(out, read_heat(v));
  return {};
}
Result<void> read(const Json& v, std::string_view, Records& out) {
  LV_TRY(out, read_records(v));
  return {};
}

}  // namespace

Result<Overview> from_json(const Json& v) {
  // Fields are read in to_json's order. The first missing or mistyped one fails the whole
  // document, and members not listed here are ignored.
  Overview d;
  LV_CHECK(field(v, "range_days", d.range_days));
  LV_CHECK(field(v, "first_day", d.first_day));
  LV_CHECK(field(v, "days", d.days));
  LV_CHECK(field(v, "agents", d.agents));
  LV_CHECK(field(v, "tokens", d.tokens));
  LV_CHECK(field(v, "cost", d.cost));
  LV_CHECK(field(v, "fresh", d.fresh));
  LV_CHECK(field(v, "cache_read", d.cache_read));
  LV_CHECK(field(v, "recent", d.recent));
  LV_CHECK(field(v, "before", d.before));
  LV_CHECK(field(v, "sessions", d.sessions));
  LV_CHECK(field(v, "subagents", d.subagents));
  LV_CHECK(field(v, "prompts", d.prompts));
  LV_CHECK(field(v, "replies", d.replies));
  LV_CHECK(field(v, "tool_calls", d.tool_calls));
  LV_CHECK(field(v, "tool_errors", d.tool_errors));
  LV_CHECK(field(v, "agent_minutes", d.agent_minutes));
  LV_CHECK(field(v, "active_minutes", d.active_minutes));
  LV_CHECK(field(v, "active_days", d.active_days));
  LV_CHECK(field(v, "longest_streak", d.longest_streak));
  // Lists have no read overload, so they go through member and read_list with their own row
  // reader.
  LV_TRY(const Json* weeks, member(v, "weeks"));
  LV_TRY(d.weeks, read_list<WeekTokens>(*weeks, "weeks", read_week));
  LV_TRY(const Json* by_agent, member(v, "by_agent"));
  LV_TRY(d.by_agent, read_list<AgentRow>(*by_agent, "by_agent", read_agent_row));
  LV_CHECK(field(v, "heat", d.heat));
  LV_TRY(const Json* projects, member(v, "projects"));
  LV_TRY(d.projects, read_list<ProjectRow>(*projects, "projects", read_project_row));
  LV_CHECK(field(v, "projects_rest", d.projects_rest));
  LV_TRY(const Json* models, member(v, "models"));
  LV_TRY(d.models, read_list<ModelRow>(*models, "models", read_model_row));
  LV_CHECK(field(v, "models_rest", d.models_rest));
  LV_CHECK(field(v, "records", d.records));
  return d;
}

Result<Overview> parse(std::string_view text) {
  // The text is parsed with json::parse_unique, then fitted by from_json. Either failure is
  // returned unchanged.
  LV_TRY(const Json value, json::parse_unique(text));
  return from_json(value);
}

}  // namespace lumivore_core::overview
