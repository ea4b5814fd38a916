/*
 * Builds the JSON documents the command-line tool prints, each a Json object filled key by key, so
 * the printed order follows the assignments. session is the core document; transcript and turns
 * nest it under "session" through with_session and add their list, while search and bill stand
 * alone. Helpers turn a turn, a search hit and a model's effort into objects, and or_null writes
 * an absent optional as null with its key kept.
 */
#include "analysis/documents.h"

#include <cmath>
#include <string>

#include "model/resume.h"

namespace lumivore_core::documents {
namespace {

using json::Json;
using json::number;

// A null Json for an empty optional, so callers can always assign the key.
template <class T>
Json or_null(const std::optional<T>& value) {
  if (!value) return nullptr;
  return Json(*value);
}

// Four decimals, halves away from zero (std::round's rule).
double round_to_4_decimals(double cost) { return std::round(cost * 10000.0) / 10000.0; }

// The UTF-8 ellipsis that marks a text cut short; message checks whether a text ends with these
// bytes.
constexpr std::string_view kEllipsis = "…";

// The turn's signals go into a nested object, and its cost passes through json::number unrounded,
// keeping full precision.
Json turn_object(const turns::Turn& t) {
  const turns::Signals& s = t.signals;
  Json signals = Json::object();
  signals["duration_ms"] = s.duration_ms;
  signals["tool_calls"] = s.tool_calls;
  signals["tool_errors"] = s.tool_errors;
  signals["files_changed"] = s.files_changed;
  signals["interrupted"] = s.interrupted;
  signals["compactions"] = s.compactions;
  signals["model_calls"] = s.model_calls;
  signals["tokens"] = s.tokens;
  signals["context_after"] = s.context_after;
  signals["subagent_tokens"] = s.subagent_tokens;
  signals["cost"] = number(s.cost);
  signals["reply_preview"] = s.reply_preview;

  Json out = Json::object();
  out["n"] = t.n;
  out["seq"] = t.seq;
  out["ts"] = or_null(t.ts);
  out["prompt"] = t.prompt;
  out["prompt_chars"] = t.prompt_chars;
  out["images"] = t.images;
  out["signals"] = std::move(signals);
  return out;
}

// Only key, agent, title and project of the hit's session appear, flat beside the hit's own
// fields.
Json hit_object(const index::SearchHit& hit) {
  Json out = Json::object();
  out["session_key"] = hit.session.key;
  out["agent"] = hit.session.agent.id();
  out["title"] = hit.session.title;
  out["parent_title"] = or_null(hit.parent_title);
  out["project"] = hit.session.project;
  out["seq"] = hit.seq;
  out["ts"] = or_null(hit.ts);
  out["kind"] = model::to_text(hit.kind);
  out["snippet"] = hit.snippet;
  return out;
}


// A document that nests the full session document, schema and all, before
// its list.
Json with_session(std::string_view schema, const model::SessionInfo& info,
                  const std::optional<index::SessionUsage>& usage, std::string_view list_key, Json list) {
  // Keys come in the order schema, session, then the list, such as "messages" for a transcript.
  Json out = Json::object();
  out["schema"] = schema;
  // The nested document carries its own "lumivore.session/1" schema beside the outer one.
  out["session"] = session(info, usage);
  out[list_key] = std::move(list);
  return out;
}

// The keys "cache_write" and "cache_read" are singular, though the fields they come from are
// plural.
Json model_object(const index::ModelEffort& m) {
  Json out = Json::object();
  out["model"] = m.model;
  out["effort"] = m.effort;
  out["calls"] = m.calls;
  out["tokens"] = m.tokens;
  out["cost"] = m.cost;
  out["input"] = m.input;
  out["output"] = m.output;
  out["cache_write"] = m.cache_writes;
  out["cache_read"] = m.cache_reads;
  return out;
}

}  // namespace

// Every key is written whatever the session holds; absent optional fields and a missing usage
// become null.
Json session(const model::SessionInfo& info, const std::optional<index::SessionUsage>& usage) {
  Json out = Json::object();
  out["schema"] = "lumivore.session/1";
  out["key"] = info.key;
  out["agent"] = info.agent.id();
  out["kind"] = model::to_text(info.kind);
  out["parent_key"] = or_null(info.parent_key);
  out["title"] = info.title;
  out["project"] = info.project;
  out["project_path"] = info.project_path;
  out["git_branch"] = or_null(info.git_branch);
  out["model"] = or_null(info.model);
  out["source"] = or_null(info.source);
  out["created_ms"] = info.created_at;
  out["updated_ms"] = info.updated_at;
  out["user_msgs"] = info.user_msgs;
  out["assistant_msgs"] = info.assistant_msgs;
  out["subagents"] = info.subagents;
  out["tokens"] = usage ? Json(usage->tokens) : Json(nullptr);
  // Rounded to four decimals, then passed through json::number; the tests show a NaN or infinite
  // cost printing as null, and 0.123456 as 0.1235.
  out["cost_usd"] = usage ? number(round_to_4_decimals(usage->cost)) : Json(nullptr);
  // resume_command yields no value for some sessions, which prints as null.
  out["resume"] = or_null(model::resume_command(info));
  return out;
}

Json message(const model::Message& msg) {
  // A tool call's input, when it has one, is its detail; that is what gets cut.
  const bool clipped = msg.kind == model::MsgKind::ToolCall ? msg.detail && msg.detail->ends_with(kEllipsis)
                                                            : msg.text.ends_with(kEllipsis);
  // For example, a tool call whose text ends in "…" but whose detail is "{}" reports false, and a
  // tool result's detail is never checked.
  Json out = Json::object();
  out["seq"] = msg.seq;
  out["ts"] = or_null(msg.ts);
  out["kind"] = model::to_text(msg.kind);
  out["name"] = or_null(msg.name);
  out["text"] = msg.text;
  out["detail"] = or_null(msg.detail);
  out["is_error"] = msg.is_error;
  out["clipped"] = clipped;
  return out;
}

Json transcript(const model::SessionInfo& info, const std::optional<index::SessionUsage>& usage,
                std::span<const model::Message> messages) {
  Json list = Json::array();
  // Messages keep the span's order; an empty span gives [].
  for (const model::Message& m : messages) list.push_back(message(m));
  return with_session("lumivore.transcript/1", info, usage, "messages", std::move(list));
}

Json turns(const model::SessionInfo& info, const std::optional<index::SessionUsage>& usage,
           std::span<const turns::Turn> list) {
  Json items = Json::array();
  for (const turns::Turn& t : list) items.push_back(turn_object(t));
  return with_session("lumivore.turns/1", info, usage, "turns", std::move(items));
}

Json search(std::string_view query, std::span<const index::SearchHit> hits) {
  Json items = Json::array();
  for (const index::SearchHit& hit : hits) items.push_back(hit_object(hit));
  Json out = Json::object();
  out["schema"] = "lumivore.search/1";
  out["query"] = query;
  out["hits"] = std::move(items);
  return out;
}

Json bill(analysis::Date date, const analysis::DayBill& bill) {
  Json agents = Json::array();
  for (const analysis::AgentBill& a : bill.agents) {
    Json agent = Json::object();
    agent["agent"] = a.agent.id();
    agent["name"] = a.agent.display_name();
    agent["tokens"] = a.tokens;
    agent["cost"] = a.cost;
    agent["calls"] = a.calls;
    // A known quota becomes {"spent_pct": value}; otherwise the key holds null.
    if (a.quota_spent) {
      agent["quota"] = Json{{"spent_pct", *a.quota_spent}};
    } else {
      agent["quota"] = nullptr;
    }
    Json models = Json::array();
    for (const auto& m : a.models) models.push_back(model_object(m));
    agent["models"] = std::move(models);
    agents.push_back(std::move(agent));
  }
  Json out = Json::object();
  // Printed as "%Y-%m-%d" through analysis::format_date.
  out["date"] = analysis::format_date(date);
  out["tokens"] = bill.tokens;
  out["cost"] = bill.cost;
  out["calls"] = bill.calls;
  out["agents"] = std::move(agents);
  return out;
}

}  // namespace lumivore_core::documents
