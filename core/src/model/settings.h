// The user's settings, kept as settings.json in the data directory.
//
// A default-constructed `Settings` is the record used for missing keys,
// broken files and installs that already have data (every switch on, the
// first-run guide done); `first_run` is the record of a data directory seen
// for the first time. The record is a plain value, copied freely; nothing
// here locks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/agent.h"
#include "base/error.h"

namespace lumivore_core::settings {

struct QuotaSource {
  std::string agent;     // an agent id
  bool read = false;     // the agent's quota is fetched and read
  bool menubar = false;  // shown in the menu-bar title (only where `read` is set too)

  friend bool operator==(const QuotaSource&, const QuotaSource&) = default;
};

// An AI engine: the agent whose command-line tool runs, with model and
// reasoning effort.
struct AiChoice {
  std::string agent;
  std::string model;
  std::optional<std::string> effort;

  friend bool operator==(const AiChoice&, const AiChoice&) = default;
};

struct AiTest {
  std::int64_t at = 0;  // Unix epoch milliseconds
  double secs = 0;
  std::int64_t tokens = 0;

  friend bool operator==(const AiTest&, const AiTest&) = default;
};

// Field order is the key order of the file.
struct Settings {
  bool onboarded = true;
  std::vector<std::string> agents_off;  // agent ids, any text, duplicates kept
  std::vector<QuotaSource> quota = {{"codex", true, true}, {"claude", true, true}, {"grok", true, true}};
  bool claude_auto_renew = true;
  bool menubar_tokens = true;
  std::optional<AiChoice> ai;
  std::optional<AiChoice> fallback_ai;
  std::optional<AiTest> ai_last_test;
  std::string pi_path;  // empty: the agent runner searches for pi
  bool auto_daily = true;

  // Only Codex's quota read, nothing automatic, the guide not yet seen.
  static Settings first_run();

  // Reads settings.json from the data directory; never fails. A missing
  // file is a first run (the first-run record is written and returned)
  // unless the directory already holds data of an earlier install, which
  // gives parse("{}") and writes nothing. A file that exists but cannot be
  // read, is no regular file, is larger than 1 MB or is no JSON gives the
  // defaults and a "[settings] ..." line on stderr that names the file (and
  // where the JSON breaks), and is left alone.
  static Settings load();

  // The record that a file's bytes stand for; never fails. Unparsable
  // bytes give the defaults; one wrongly typed field gives the defaults
  // too, while a bad AI choice or test costs only its own field. Files of
  // earlier versions are carried forward, and the quota list is normalised
  // to the first entry of each of codex, claude and grok.
  static Settings parse(std::string_view bytes);

  // The file's text: pretty JSON, two-space indentation, compatibility keys
  // for earlier versions.
  std::string text() const;

  // Writes text() as settings.json into `dir`, creating it, through
  // "settings.json.tmp" and a rename, so a reader sees either the old or the
  // new whole file.
  Result<void> save_to(const std::filesystem::path& dir) const;
  // save_to the data directory.
  Result<void> save() const;

  // False when the agent's id is in `agents_off` (exact match).
  bool includes(model::Agent agent) const;
  // True when a quota entry for exactly this agent has `read` set.
  bool reads_quota(model::Agent agent) const;

  friend bool operator==(const Settings&, const Settings&) = default;
};

}  // namespace lumivore_core::settings
