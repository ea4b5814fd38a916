// The overview document's JSON form. Writing keeps the declaration order;
// reading is strict about presence and types, since a cached text that does
// not fit is better dropped than shown half-filled.
#include <cmath>
#include <limits>

#include "json_unique.h"
#include "overview.h"

namespace lumivore_core::overview {

using json::Json;

namespace {

// Non-finite doubles are written as null, since JSON numbers cannot hold NaN or infinity; read_f64
// turns null back into NaN, so an infinite cost reads back as NaN rather than as infinity.
Json number(double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }

// An absent agent is written as null and a present one by its variant name, the form read_agent
// hands to model::Agent::from_variant_name; a name that lookup rejects fails the whole read.
Json agent_json(const std::optional<model::Agent>& agent) {
  return agent ? Json(std::string(agent->variant_name())) : Json(nullptr);
}

// The leftover bucket is a two-element array, count first and tokens second, and read_rest
// requires exactly two entries in that order.
Json rest_json(const Rest& r) { return Json::array({r.count, r.tokens}); }

// Session references stay objects keyed by name, unlike the positional records that hold them, so
// read_ref finds each of the four fields by member lookup.
Json ref_json(const SessionRef& r) {
  Json o = Json::object();
  o["key"] = r.key;
  o["title"] = r.title;
  o["agent"] = agent_json(r.agent);
  o["project"] = r.project;
  return o;
}

// Applies the writer to a present value and writes null for an absent one; read_record treats that
// null, like a missing key, as absent.
template <class T, class F>
Json optional_json(const std::optional<T>& v, F to) {
  return v ? to(*v) : Json(nullptr);
}

// Each record is a positional array whose length and element order must match the arity and
// indexing in read_records, for example biggest as [session, tokens, cost] with arity 3; moving an
// element here without changing the reader makes texts written earlier fail to read.
Json records_json(const Records& r) {
  Json o = Json::object();
  o["biggest"] = optional_json(r.biggest, [](const Biggest& b) {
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

// Builds one object with a key for every Overview field; from_json requires every top-level key,
// so a key added to the reader alone rejects texts written before it, while one added here alone
// is ignored on reading.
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
  // Weeks are [monday, tokens] pairs; read_week reads the tokens back as unsigned.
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
  // Heat is written row by row as nested arrays; read_heat accepts only exactly 7 rows of 24
  // counts, so the shape here must stay the same.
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

// Compact text of the whole document; parse reads it back.
std::string to_text(const Overview& doc) { return json::compact(to_json(doc)); }

namespace {

// Typed reads; each failure names what did not fit.
Result<std::int64_t> read_i64(const Json& v, std::string_view what) {
  if (auto n = json::as_i64(v)) return *n;
  return fail("invalid " + std::string(what));
}

// Accepts an unsigned value as it is and a signed one only when it is not negative, so -1 fails
// while 18446744073709551615 passes; a floating-point number such as 2.0 passes neither test.
Result<std::uint64_t> read_u64(const Json& v, std::string_view what) {
  if (v.is_number_unsigned()) return v.get<std::uint64_t>();
  if (v.is_number_integer() && v.get<std::int64_t>() >= 0) return static_cast<std::uint64_t>(v.get<std::int64_t>());
  return fail("invalid " + std::string(what));
}

Result<double> read_f64(const Json& v, std::string_view what) {
  // Null stands for a non-finite value written by number(), so it reads as quiet NaN; any other
  // number, integer or not, is widened to double.
  if (v.is_null()) return std::numeric_limits<double>::quiet_NaN();
  if (v.is_number()) return v.get<double>();
  return fail("invalid " + std::string(what));
}

Result<std::string> read_text(const Json& v, std::string_view what) {
  if (v.is_string()) return v.get<std::string>();
  return fail("invalid " + std::string(what));
}

Result<std::optional<model::Agent>> read_agent(const Json& v) {
  // Same null convention as agent_json; for an unknown name the LV_TRY below passes on the
  // lookup's own failure.
  if (v.is_null()) return std::optional<model::Agent>();
  if (!v.is_string()) return fail("invalid agent");
  LV_TRY(const model::Agent agent, model::Agent::from_variant_name(v.get<std::string>()));
  return std::optional<model::Agent>(agent);
}

// Fails with "expected an object" for a non-object, so a list row that is a number or a string
// ends the read here; the returned pointer points into `object` and is valid only as long as it
// is.
Result<const Json*> member(const Json& object, std::string_view name) {
  if (!object.is_object()) return fail("expected an object");
  const auto it = object.find(name);
  if (it == object.end()) return fail("missing field `" + std::string(name) + "`");
  return &*it;
}

// Checks only that the value is an array of exactly n elements, so callers can index 0 to n-1
// afterwards; the element types are left to each caller.
Result<const Json*> tuple(const Json& v, std::size_t n, std::string_view what) {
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
  LV_TRY(const Json* key, member(v, "key"));
  LV_TRY(r.key, read_text(*key, "key"));
  LV_TRY(const Json* title, member(v, "title"));
  LV_TRY(r.title, read_text(*title, "title"));
  LV_TRY(const Json* agent, member(v, "agent"));
  LV_TRY(r.agent, read_agent(*agent));
  LV_TRY(const Json* project, member(v, "project"));
  LV_TRY(r.project, read_text(*project, "project"));
  return r;
}

// A record that is missing or null is absent; one that is there must fit.
template <class T, class F>
Result<std::optional<T>> read_record(const Json& records, std::string_view name, std::size_t arity, F read) {
  // Unlike member, a missing key is not an error here, so a text without one of the records still
  // reads; but a present value of the wrong length, such as biggest with two elements, fails.
  const auto it = records.find(name);
  if (it == records.end() || it->is_null()) return std::optional<T>();
  LV_TRY(const Json* t, tuple(*it, arity, name));
  LV_TRY(T value, read(*t));
  return std::optional<T>(std::move(value));
}

Result<Records> read_records(const Json& v) {
  // Records itself must be an object, even when every record inside it is absent.
  if (!v.is_object()) return fail("invalid records");
  Records r;
  // Each lambda indexes t only up to the arity passed beside it, which tuple has already checked;
  // the two must change together.
  LV_TRY(r.biggest, read_record<Biggest>(v, "biggest", 3, [](const Json& t) -> Result<Biggest> {
           Biggest b;
           LV_TRY(b.session, read_ref(t[0]));
           LV_TRY(b.tokens, read_i64(t[1], "biggest"));
           LV_TRY(b.cost, read_f64(t[2], "biggest"));
           return b;
         }));
  LV_TRY(r.longest, read_record<Longest>(v, "longest", 3, [](const Json& t) -> Result<Longest> {
           Longest l;
           LV_TRY(l.session, read_ref(t[0]));
           LV_TRY(l.span_ms, read_i64(t[1], "longest"));
           LV_TRY(l.prompts, read_i64(t[2], "longest"));
           return l;
         }));
  LV_TRY(r.busiest_day, read_record<BusiestDay>(v, "busiest_day", 4, [](const Json& t) -> Result<BusiestDay> {
           BusiestDay d;
           LV_TRY(d.date, read_text(t[0], "busiest_day"));
           LV_TRY(d.tokens, read_i64(t[1], "busiest_day"));
           LV_TRY(d.sessions, read_i64(t[2], "busiest_day"));
           LV_TRY(d.prompts, read_i64(t[3], "busiest_day"));
           return d;
         }));
  LV_TRY(r.priciest_call, read_record<PriciestCall>(v, "priciest_call", 4, [](const Json& t) -> Result<PriciestCall> {
           PriciestCall p;
           LV_TRY(p.session, read_ref(t[0]));
           LV_TRY(p.ts, read_i64(t[1], "priciest_call"));
           LV_TRY(p.context_tokens, read_i64(t[2], "priciest_call"));
           LV_TRY(p.cost, read_f64(t[3], "priciest_call"));
           return p;
         }));
  LV_TRY(r.most_subagents, read_record<MostSubagents>(v, "most_subagents", 2, [](const Json& t) -> Result<MostSubagents> {
           MostSubagents m;
           LV_TRY(m.session, read_ref(t[0]));
           LV_TRY(m.count, read_i64(t[1], "most_subagents"));
           return m;
         }));
  LV_TRY(r.longest_stretch, read_record<LongestStretch>(v, "longest_stretch", 3, [](const Json& t) -> Result<LongestStretch> {
           LongestStretch s;
           LV_TRY(s.date, read_text(t[0], "longest_stretch"));
           LV_TRY(s.minutes, read_i64(t[1], "longest_stretch"));
           LV_TRY(s.project, read_text(t[2], "longest_stretch"));
           return s;
         }));
  return r;
}

// Every field of a row is required; a row without first_ms fails instead of taking a default.
Result<AgentRow> read_agent_row(const Json& v) {
  AgentRow a;
  LV_TRY(const Json* agent, member(v, "agent"));
  LV_TRY(a.agent, read_agent(*agent));
  LV_TRY(const Json* sessions, member(v, "sessions"));
  LV_TRY(a.sessions, read_i64(*sessions, "sessions"));
  LV_TRY(const Json* calls, member(v, "calls"));
  LV_TRY(a.calls, read_i64(*calls, "calls"));
  LV_TRY(const Json* tokens, member(v, "tokens"));
  LV_TRY(a.tokens, read_i64(*tokens, "tokens"));
  LV_TRY(const Json* cost, member(v, "cost"));
  LV_TRY(a.cost, read_f64(*cost, "cost"));
  LV_TRY(const Json* first, member(v, "first_ms"));
  LV_TRY(a.first_ms, read_i64(*first, "first_ms"));
  LV_TRY(const Json* last, member(v, "last_ms"));
  LV_TRY(a.last_ms, read_i64(*last, "last_ms"));
  return a;
}

Result<ProjectRow> read_project_row(const Json& v) {
  ProjectRow p;
  LV_TRY(const Json* path, member(v, "path"));
  LV_TRY(p.path, read_text(*path, "path"));
  LV_TRY(const Json* name, member(v, "name"));
  LV_TRY(p.name, read_text(*name, "name"));
  LV_TRY(const Json* sessions, member(v, "sessions"));
  LV_TRY(p.sessions, read_i64(*sessions, "sessions"));
  LV_TRY(const Json* tokens, member(v, "tokens"));
  LV_TRY(p.tokens, read_i64(*tokens, "tokens"));
  LV_TRY(const Json* cost, member(v, "cost"));
  LV_TRY(p.cost, read_f64(*cost, "cost"));
  return p;
}

Result<ModelRow> read_model_row(const Json& v) {
  ModelRow m;
  LV_TRY(const Json* model, member(v, "model"));
  LV_TRY(m.model, read_text(*model, "model"));
  LV_TRY(const Json* calls, member(v, "calls"));
  LV_TRY(m.calls, read_i64(*calls, "calls"));
  LV_TRY(const Json* tokens, member(v, "tokens"));
  LV_TRY(m.tokens, read_i64(*tokens, "tokens"));
  LV_TRY(const Json* cost, member(v, "cost"));
  LV_TRY(m.cost, read_f64(*cost, "cost"));
  return m;
}

// Any other number of rows or hours fails with "invalid heat", as does a negative or non-integer
// cell.
Result<Heat> read_heat(const Json& v) {
  Heat heat{};
  LV_TRY(const Json* days, tuple(v, 7, "heat"));
  for (std::size_t d = 0; d < 7; ++d) {
    LV_TRY(const Json* hours, tuple((*days)[d], 24, "heat"));
    for (std::size_t h = 0; h < 24; ++h) {
      LV_TRY(heat[d][h], read_u64((*hours)[h], "heat"));
    }
  }
  return heat;
}

// Week totals must be non-negative integers, unlike the signed token counts read with read_i64.
Result<WeekTokens> read_week(const Json& v) {
  LV_TRY(const Json* t, tuple(v, 2, "weeks"));
  WeekTokens w;
  LV_TRY(w.monday, read_text((*t)[0], "weeks"));
  LV_TRY(w.tokens, read_u64((*t)[1], "weeks"));
  return w;
}

}  // namespace

// Reads the fields in a fixed order and returns the first failure, so the error names the earliest
// field that is missing or mistyped: a text without "days" fails with "missing field `days`" even
// when later fields are wrong too.
Result<Overview> from_json(const Json& v) {
  Overview d;
  // Shared reader for the plain int64 fields; it reports both a missing key and a wrong type under
  // the field's own name.
  const auto i64_member = [&](std::string_view name, std::int64_t& out) -> Result<void> {
    LV_TRY(const Json* m, member(v, name));
    LV_TRY(out, read_i64(*m, name));
    return {};
  };
  LV_CHECK(i64_member("range_days", d.range_days));
  LV_TRY(const Json* first_day, member(v, "first_day"));
  LV_TRY(d.first_day, read_text(*first_day, "first_day"));
  LV_CHECK(i64_member("days", d.days));
  LV_TRY(const Json* agents, member(v, "agents"));
  // agents is the one top-level count read as unsigned, so a negative value fails here while the
  // other counts accept one.
  LV_TRY(d.agents, read_u64(*agents, "agents"));
  LV_CHECK(i64_member("tokens", d.tokens));
  LV_TRY(const Json* cost, member(v, "cost"));
  LV_TRY(d.cost, read_f64(*cost, "cost"));
  LV_CHECK(i64_member("fresh", d.fresh));
  LV_CHECK(i64_member("cache_read", d.cache_read));
  LV_CHECK(i64_member("recent", d.recent));
  LV_CHECK(i64_member("before", d.before));
  LV_CHECK(i64_member("sessions", d.sessions));
  LV_CHECK(i64_member("subagents", d.subagents));
  LV_CHECK(i64_member("prompts", d.prompts));
  LV_CHECK(i64_member("replies", d.replies));
  LV_CHECK(i64_member("tool_calls", d.tool_calls));
  LV_CHECK(i64_member("tool_errors", d.tool_errors));
  LV_CHECK(i64_member("agent_minutes", d.agent_minutes));
  LV_CHECK(i64_member("active_minutes", d.active_minutes));
  LV_CHECK(i64_member("active_days", d.active_days));
  LV_CHECK(i64_member("longest_streak", d.longest_streak));
  LV_TRY(const Json* weeks, member(v, "weeks"));
  LV_TRY(d.weeks, read_list<WeekTokens>(*weeks, "weeks", read_week));
  LV_TRY(const Json* by_agent, member(v, "by_agent"));
  LV_TRY(d.by_agent, read_list<AgentRow>(*by_agent, "by_agent", read_agent_row));
  LV_TRY(const Json* heat, member(v, "heat"));
  LV_TRY(d.heat, read_heat(*heat));
  LV_TRY(const Json* projects, member(v, "projects"));
  LV_TRY(d.projects, read_list<ProjectRow>(*projects, "projects", read_project_row));
  LV_TRY(const Json* projects_rest, member(v, "projects_rest"));
  LV_TRY(d.projects_rest, read_rest(*projects_rest, "projects_rest"));
  LV_TRY(const Json* models, member(v, "models"));
  LV_TRY(d.models, read_list<ModelRow>(*models, "models", read_model_row));
  LV_TRY(const Json* models_rest, member(v, "models_rest"));
  LV_TRY(d.models_rest, read_rest(*models_rest, "models_rest"));
  LV_TRY(const Json* records, member(v, "records"));
  LV_TRY(d.records, read_records(*records));
  return d;
}

// Parse failures are returned as they are; only a value that parses is checked against the
// document's shape by from_json.
Result<Overview> parse(std::string_view text) {
  LV_TRY(const Json value, json::parse_unique(text));
  return from_json(value);
}

}  // namespace lumivore_core::overview
