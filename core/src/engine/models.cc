/*
 * Builds the agent, model and effort choices offered for running a prompt, and maps a logged model
 * name to the form an agent's command takes. The usage index gives one window of recent rows.
 * recent_use totals these per agent, and recent_models totals them per model along with the
 * efforts seen. options joins these with the saved choices, pi's own model listing, and provider
 * hints from OpenCode stores, Pi logs and Kimi's config to name each model. It then merges names
 * that coincide and orders models and agents by recent tokens. The overload without a database
 * lists only available agents and their efforts.
 */
#include "engine/models.h"

#include <algorithm>
#include <chrono>

#include <sqlite3.h>

#include "base/file.h"
#include "adapters/opencode.h"
#include "adapters/store_ro.h"
#include "engine/call.h"
#include "engine/engines.h"
#include "base/env.h"
#include "base/json.h"
#include "base/paths.h"
#include "quota/common.h"
#include "base/utf8.h"

namespace lumivore_core::engine {

using model::Agent;

namespace {

// Upper bound for the model listing call; a shorter limit already in force is kept.
constexpr std::chrono::seconds kPiListTimeout{30};

// The part after the last "/", the whole text without one.
std::string_view after_last_slash(std::string_view text) {
  // "p/m" gives "m" and "a/b/c" gives "c".
  const std::size_t slash = text.rfind('/');
  return slash == std::string_view::npos ? text : text.substr(slash + 1);
}

// Lines at line feeds, a carriage return before one dropped.
template <class F>
void for_each_line(std::string_view text, F&& f) {
  // "a\r\nb" gives "a" then "b". A text ending in a line feed yields no empty last line, and a
  // carriage return not followed by a line feed is kept.
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (nl != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    f(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
}

// The first key X of a `[models."X"]` section, in file order, whose last
// path part is the model.
std::optional<std::string> kimi_config_key(std::string_view model) {
  std::filesystem::path dir;
  // KIMI_CODE_HOME replaces the default ~/.kimi-code; a missing or unreadable config.toml reads as
  // empty and gives none.
  if (std::optional<std::string> home = getenv_str("KIMI_CODE_HOME")) {
    dir = *home;
  } else {
    dir = paths::home() / ".kimi-code";
  }
  const std::string config = file::read_text(dir / "config.toml").value_or("");
  constexpr std::string_view kOpen = "[models.\"";
  constexpr std::string_view kClose = "\"]";
  std::optional<std::string> found;
  for_each_line(config, [&](std::string_view line) {
    if (found) return;
    line = utf8::trim(line);
    // The length check rejects a line like `[models."]`, whose one quote would serve as both
    // marks. For `[models."p/m1"]` and model m1, the key found is p/m1.
    if (line.size() < kOpen.size() + kClose.size() || !line.starts_with(kOpen) || !line.ends_with(kClose)) return;
    const std::string_view key = line.substr(kOpen.size(), line.size() - kOpen.size() - kClose.size());
    if (after_last_slash(key) == model) found = std::string(key);
  });
  return found;
}

// The text of the first row of `sql` with the model bound as ?1; none when
// the statement cannot be prepared, has no row or gives no text.
std::optional<std::string> first_text(sqlite::Connection& conn, std::string_view sql, std::string_view model) {
  auto stmt = conn.prepare(sql);
  if (!stmt) return std::nullopt;
  stmt->bind(1, model);
  auto row = stmt->step();
  if (!row || !*row) return std::nullopt;
  // json_extract gives NULL when the path is absent, so only a real text value counts and such a
  // row yields none.
  if (sqlite3_column_type(stmt->raw(), 0) != SQLITE_TEXT) return std::nullopt;
  return stmt->text(0);
}

std::optional<std::string> opencode_provider(std::string_view model) {
  const adapters::opencode::OpenCode adapter;
  // Store roots are tried in order, and a root that cannot be opened is skipped. In each root the
  // session_message query runs before the message query. Within each query the newest matching row
  // by time_created names the provider.
  for (const std::filesystem::path& path : adapter.roots()) {
    auto conn = adapters::store_ro::open(path);
    if (!conn) continue;
    if (auto p = first_text(*conn,
                            "SELECT json_extract(data, '$.model.providerID') FROM session_message WHERE type = "
                            "'assistant' AND json_extract(data, '$.model.id') = ?1 ORDER BY time_created DESC LIMIT 1",
                            model)) {
      return p;
    }
    if (auto p = first_text(*conn,
                            "SELECT json_extract(data, '$.providerID') FROM message WHERE json_extract(data, "
                            "'$.modelID') = ?1 ORDER BY time_created DESC LIMIT 1",
                            model)) {
      return p;
    }
  }
  return std::nullopt;
}

// Depth first through objects only: the first object naming a provider and
// a model whose last path part is `model`.
std::optional<std::string> provider_in(const json::Json& value, std::string_view model) {
  // A non-object ends the search, so a provider inside an array is not found; members are visited
  // in items() order.
  if (!value.is_object()) return std::nullopt;
  const auto provider = value.find("provider");
  const auto used = value.find("model");
  if (provider != value.end() && provider->is_string() && used != value.end() && used->is_string() &&
      after_last_slash(used->get_ref<const std::string&>()) == model) {
    return provider->get<std::string>();
  }
  for (const auto& [key, member] : value.items()) {
    if (auto found = provider_in(member, model)) return found;
  }
  return std::nullopt;
}

}  // namespace

std::vector<PiModel> parse_pi_models(std::string_view listing) {
  // The listing is made valid UTF-8 first, and lines that parse_pi_model_line rejects are skipped.
  const std::string text = utf8::lossy(listing);
  std::vector<PiModel> models;
  for_each_line(text, [&](std::string_view line) {
    if (std::optional<PiModel> m = parse_pi_model_line(line)) models.push_back(std::move(*m));
  });
  return models;
}

Result<std::vector<PiModel>> list_pi_models(const std::filesystem::path& program) {
  const Limits outer = Limits::current();
  // Keeps the caller's cancellation and the smaller of its timeout and kPiListTimeout for as long
  // as guard lives.
  const auto guard = Limits::set(std::min<std::chrono::nanoseconds>(outer.timeout, kPiListTimeout), outer.cancel);
  const std::string args[] = {"--list-models"};
  LV_TRY(const CallOutput output, call(program, args, std::nullopt));
  return parse_pi_models(output.out);
}

Result<std::vector<PiModel>> Pi::models() {
  const std::optional<std::filesystem::path> program = pi_program();
  if (!program) return fail("找不到 pi");
  return list_pi_models(*program);
}

Result<std::vector<index::ModelEffort>> recent_rows(index::Reader& db, std::int64_t now) {
  // The window runs from kRecentWindowMs before now to one past now.
  return db.usage_by_model_effort(now - kRecentWindowMs, now + 1);
}

RecentUse recent_use(std::span<const index::ModelEffort> rows) {
  RecentUse use;
  for (const index::ModelEffort& row : rows) {
    // Linear lookup per row, summing tokens per agent in first-seen order. The stable sort keeps
    // that order among ties, so rows (A,5), (B,7), (A,3) give A 8 then B 7.
    auto it = std::find_if(use.begin(), use.end(), [&](const auto& e) { return e.first == row.agent; });
    if (it == use.end()) {
      use.emplace_back(row.agent, row.tokens);
    } else {
      it->second += row.tokens;
    }
  }
  std::stable_sort(use.begin(), use.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  return use;
}

Result<RecentUse> recent_use(index::Reader& db, std::int64_t now) {
  LV_TRY(const std::vector<index::ModelEffort> rows, recent_rows(db, now));
  return recent_use(rows);
}

std::vector<RecentModel> recent_models(std::span<const index::ModelEffort> rows, Agent agent) {
  std::vector<RecentModel> models;
  for (const index::ModelEffort& row : rows) {
    // Rows of other agents and rows without a model name are left out.
    if (row.agent != agent || row.model.empty()) continue;
    auto it = std::find_if(models.begin(), models.end(), [&](const RecentModel& m) { return m.model == row.model; });
    if (it == models.end()) {
      models.push_back(RecentModel{row.model, {}, 0});
      it = models.end() - 1;
    }
    it->tokens += row.tokens;
    // Each non-empty effort is kept once, in first-seen order.
    if (!row.effort.empty() && std::find(it->efforts.begin(), it->efforts.end(), row.effort) == it->efforts.end()) {
      it->efforts.push_back(row.effort);
    }
  }
  std::stable_sort(models.begin(), models.end(),
                   [](const RecentModel& a, const RecentModel& b) { return a.tokens > b.tokens; });
  return models;
}

Result<std::vector<RecentModel>> recent_models(index::Reader& db, Agent agent, std::int64_t now) {
  LV_TRY(const std::vector<index::ModelEffort> rows, recent_rows(db, now));
  return recent_models(rows, agent);
}

std::string command_model(Agent agent, std::string_view model) {
  // A name already holding a slash is taken to carry its provider and passes through unchanged;
  // the Grok suffix case does not look at the slash.
  const bool has_provider = model.find('/') != std::string_view::npos;
  if (agent == Agent::Kimi && !has_provider) {
    // Kimi: the config key ending in the model, so m1 becomes p/m1; when no key is found, the name
    // is left as it is.
    if (std::optional<std::string> key = kimi_config_key(model)) return *key;
  } else if (agent == Agent::OpenCode && !has_provider) {
    // OpenCode: the provider comes from its stores, so m becomes p/m.
    if (std::optional<std::string> provider = opencode_provider(model)) return *provider + "/" + std::string(model);
  } else if (agent == Agent::Grok && model.size() > 5 && model.ends_with("-build")) {
    model.remove_suffix(6);
  }
  return std::string(model);
}

std::optional<std::string> pi_provider_from_log(index::Reader& db, std::string_view model, std::int64_t since) {
  // Only the newest Pi log since the window start that mentions the model is read.
  auto log = db.latest_log_with_model(Agent::Pi, model, since);
  if (!log || !*log) return std::nullopt;
  const std::optional<std::string> text = file::read_text(**log);
  if (!text) return std::nullopt;
  std::optional<std::string> found;
  for_each_line(*text, [&](std::string_view line) {
    // Substring tests skip parsing lines that cannot name both the provider and the model; the
    // first line yielding a provider wins.
    if (found || line.find("\"provider\"") == std::string_view::npos || line.find(model) == std::string_view::npos) {
      return;
    }
    auto value = json::parse(line);
    if (value) found = provider_in(*value, model);
  });
  return found;
}

std::vector<std::string> efforts(const Engine& engine, std::span<const std::string> observed) {
  // The engine's own levels always come first, in its order; observed levels are added only when
  // the engine logs effort.
  const std::span<const std::string_view> levels = engine.effort_levels();
  std::vector<std::string> out(levels.begin(), levels.end());
  if (!engine.logs_effort()) return out;
  std::vector<std::string> extra;
  for (const std::string& e : observed) {
    if (!e.empty() && std::find(levels.begin(), levels.end(), e) == levels.end()) extra.push_back(e);
  }
  // Extras are ordered by effort_rank, then std::unique drops repeats that sit next to each other.
  // Levels {low, high} with observed {max, low, max} give low, high, max.
  std::stable_sort(extra.begin(), extra.end(),
                   [](const std::string& a, const std::string& b) { return effort_rank(a) < effort_rank(b); });
  extra.erase(std::unique(extra.begin(), extra.end()), extra.end());
  out.insert(out.end(), std::make_move_iterator(extra.begin()), std::make_move_iterator(extra.end()));
  return out;
}

// The Pi listing runs only when options calls it, which happens only for the Pi agent.
OptionSources default_sources() { return OptionSources{all(), [] { return Pi::models(); }}; }

std::vector<AgentOption> options(index::Reader& db, std::int64_t now, std::span<const settings::AiChoice> choices,
                                 const OptionSources& sources) {
  const std::int64_t since = now - kRecentWindowMs;
  // One query serves the recent use and every agent's models.
  const std::vector<index::ModelEffort> rows = recent_rows(db, now).value_or(std::vector<index::ModelEffort>{});
  const RecentUse use = recent_use(rows);
  std::vector<AgentOption> out;
  for (const EngineHandle& engine : sources.engines) {
    if (!engine->available()) continue;
    const Agent agent = engine->agent();
    const std::vector<RecentModel> recent = recent_models(rows, agent);
    std::vector<std::string> observed;
    for (const RecentModel& m : recent) observed.insert(observed.end(), m.efforts.begin(), m.efforts.end());
    std::vector<PiModel> pi;
    // pi's model list is fetched only for the Pi agent and only when a source is set; a failure
    // gives an empty list.
    if (agent == Agent::Pi && sources.pi_models) pi = sources.pi_models().value_or(std::vector<PiModel>{});

    std::vector<const settings::AiChoice*> own;
    std::vector<std::string_view> providers;
    for (const settings::AiChoice& c : choices) {
      if (c.agent != agent.id()) continue;
      own.push_back(&c);
      // Provider prefixes of this agent's saved choices, such as b from b/other, later steer which
      // listed provider is picked.
      if (const std::size_t slash = c.model.find('/'); slash != std::string::npos) {
        providers.push_back(std::string_view(c.model).substr(0, slash));
      }
    }

    AgentOption option;
    option.agent = agent;
    for (const RecentModel& m : recent) {
      std::string text;
      // Naming order: a saved choice whose last part equals the model wins outright, then pi's
      // listing, and otherwise command_model.
      const auto configured = std::find_if(own.begin(), own.end(), [&](const settings::AiChoice* c) {
        return after_last_slash(c->model) == m.model;
      });
      std::vector<const PiModel*> listed;
      for (const PiModel& p : pi) {
        if (p.model == m.model) listed.push_back(&p);
      }
      if (configured != own.end()) {
        text = (*configured)->model;
      } else if (!listed.empty()) {
        const PiModel* pick = nullptr;
        // Among several listings, the first whose provider also appears in a saved choice wins:
        // listings a/m and b/m with a saved b/other give b/m.
        for (const PiModel* p : listed) {
          if (std::find(providers.begin(), providers.end(), p->provider) != providers.end()) {
            pick = p;
            break;
          }
        }
        if (!pick && listed.size() == 1) pick = listed.front();
        // Still undecided: the provider last logged for this model chooses among the listings. The
        // first listing stands when the log gives none, or gives one that is not listed.
        if (!pick) {
          pick = listed.front();
          if (std::optional<std::string> logged = pi_provider_from_log(db, m.model, since)) {
            for (const PiModel* p : listed) {
              if (p->provider == *logged) {
                pick = p;
                break;
              }
            }
          }
        }
        text = pick->provider + "/" + pick->model;
      } else {
        text = command_model(agent, m.model);
      }
      // Two recent names can map to the same text, such as m1 and p/m1 under Kimi when its config
      // maps m1 to p/m1; their tokens are then added together.
      auto pair = std::find_if(option.models.begin(), option.models.end(),
                               [&](const auto& p) { return p.first == text; });
      if (pair == option.models.end()) {
        option.models.emplace_back(std::move(text), m.tokens);
      } else {
        pair->second += m.tokens;
      }
    }
    std::stable_sort(option.models.begin(), option.models.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    const auto u = std::find_if(use.begin(), use.end(), [&](const auto& e) { return e.first == agent; });
    // The agent's total over the window, or 0 when it has no rows.
    option.recent = u == use.end() ? 0 : u->second;
    option.efforts = efforts(*engine, observed);
    out.push_back(std::move(option));
  }
  // Agents with more recent tokens come first; ties, such as two unused agents, go by display
  // name.
  std::stable_sort(out.begin(), out.end(), [](const AgentOption& a, const AgentOption& b) {
    if (a.recent != b.recent) return a.recent > b.recent;
    return a.agent.display_name() < b.agent.display_name();
  });
  return out;
}

std::vector<AgentOption> options(index::Reader& db, std::int64_t now, std::span<const settings::AiChoice> choices) {
  return options(db, now, choices, default_sources());
}

// Without a database there are no models and no recent totals, only the fixed effort levels, and
// agents are ordered by display name.
std::vector<AgentOption> options(const OptionSources& sources) {
  std::vector<AgentOption> out;
  for (const EngineHandle& engine : sources.engines) {
    if (!engine->available()) continue;
    AgentOption option;
    option.agent = engine->agent();
    option.efforts = efforts(*engine, {});
    out.push_back(std::move(option));
  }
  std::stable_sort(out.begin(), out.end(), [](const AgentOption& a, const AgentOption& b) {
    return a.agent.display_name() < b.agent.display_name();
  });
  return out;
}

std::vector<AgentOption> options() { return options(default_sources()); }

}  // namespace lumivore_core::engine
