// Which models and efforts the AI set-up offers for each installed agent
// tool. Nothing is configured for this: the offers are learned from the
// usage of the last 30 days and completed with what the tools themselves
// say (pi's model list, Kimi's configuration, OpenCode's database, Pi's
// session logs). Every operation blocks its thread and keeps no state.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/agent.h"
#include "index/reader.h"
#include "engine/engine.h"
#include "base/error.h"
#include "model/settings.h"

namespace lumivore_core::engine {

// The look-back of recent use: 30 days.
inline constexpr std::int64_t kRecentWindowMs = 2'592'000'000;

// A model as the usage rows record it.
struct RecentModel {
  std::string model;
  std::vector<std::string> efforts;  // distinct, non-empty, first seen first
  std::int64_t tokens = 0;

  friend bool operator==(const RecentModel&, const RecentModel&) = default;
};

// What the set-up offers for one installed engine.
struct AgentOption {
  // Texts ready for the tool's model option, with their recent tokens,
  // largest first.
  std::vector<std::pair<std::string, std::int64_t>> models;
  std::vector<std::string> efforts;
  std::int64_t recent = 0;  // the agent's tokens of the window
  model::Agent agent = model::Agent::Claude;
};

// Tokens per agent over the window, largest first.
using RecentUse = std::vector<std::pair<model::Agent, std::int64_t>>;

// --- the pi tool's model list -------------------------------------------

// The rows of a `pi --list-models` listing, in output order.
std::vector<PiModel> parse_pi_models(std::string_view listing);
// Runs `program --list-models` through the call machinery with a 30 s limit
// (a tighter limit of the calling thread wins), so a hanging tool cannot
// block its caller. The exit status is not examined.
Result<std::vector<PiModel>> list_pi_models(const std::filesystem::path& program);

// --- recent use ----------------------------------------------------------

// The usage rows of [now - 30 days, now + 1 ms).
Result<std::vector<index::ModelEffort>> recent_rows(index::Reader& db, std::int64_t now);
// Tokens per agent of those rows, largest first (stable).
RecentUse recent_use(std::span<const index::ModelEffort> rows);
Result<RecentUse> recent_use(index::Reader& db, std::int64_t now);
// One agent's rows grouped by model, largest first (stable).
std::vector<RecentModel> recent_models(std::span<const index::ModelEffort> rows, model::Agent agent);
Result<std::vector<RecentModel>> recent_models(index::Reader& db, model::Agent agent, std::int64_t now);

// --- recorded model to the tool's model option -------------------------

// Kimi: the configuration's model key ending in "/model"; OpenCode:
// "provider/model" from OpenCode's own database; Grok: without "-build".
// Anything else, or a model that already has a provider, is unchanged.
std::string command_model(model::Agent agent, std::string_view model);
// The provider under which Pi last used `model` since `since`, read from
// the newest Pi log that used it.
std::optional<std::string> pi_provider_from_log(index::Reader& db, std::string_view model, std::int64_t since);

// The engine's effort levels, then (when its logs record efforts) the
// other observed efforts from least to most effort.
std::vector<std::string> efforts(const Engine& engine, std::span<const std::string> observed);

// --- the offers ----------------------------------------------------------

// Where `options` takes its engines and pi's model list from.
struct OptionSources {
  std::vector<EngineHandle> engines;
  std::function<Result<std::vector<PiModel>>()> pi_models;
};
// engine::all() and Pi::models().
OptionSources default_sources();

// One option per available engine, largest recent use first, equal use by
// display name. `choices` are the configured AI choices (preferred first).
// Never fails: a failing source counts as empty.
std::vector<AgentOption> options(index::Reader& db, std::int64_t now, std::span<const settings::AiChoice> choices,
                                 const OptionSources& sources);
std::vector<AgentOption> options(index::Reader& db, std::int64_t now, std::span<const settings::AiChoice> choices);
// Without an index (before the first scan): every available engine with its
// own effort levels, no models and no recent use, by display name.
std::vector<AgentOption> options(const OptionSources& sources);
std::vector<AgentOption> options();

}  // namespace lumivore_core::engine
