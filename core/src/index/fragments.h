// The SQL pieces that say what the index's rows mean, written once for the
// index's queries and the overview's: which sessions are visible, what a
// call's tokens add up to, and which sessions are the program's own AI runs.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lumivore_core::index::sql {

// Visible unless the user hid it or, never having chosen, a script ran it;
// over the sessions table as `alias`.
std::string visible(std::string_view alias = "s");

// The keys of every session whose family's top-level session is not
// visible: the sub-agents of a hidden session go with it.
std::string hidden_family_keys();

// The user's prompts: user messages of main sessions. What a main agent
// tells its sub-agent, or an agent asks of itself in an internal session,
// is user-kind too but the agents' own. Over the messages table as `alias`.
std::string prompt(std::string_view alias = "m");

// The project path a session's usage counts for: a sub-agent's is its
// parent's, wherever it ran (a sub-folder, a worktree). A sub-agent whose
// parent is not indexed keeps its own. Over the sessions table as `alias`.
std::string usage_project(std::string_view alias = "s");

// Every token a call was billed for, over the usage table as `u`.
inline constexpr std::string_view kTokenSum =
    "(u.input + u.output + u.cache_write_5m + u.cache_write_1h + u.cache_read)";

// The directories the program's own AI runs start agent tools in, each as
// the runs may record it (plain and canonical). Passed in, so the index
// need not know the runner.
using OwnRunDirs = std::vector<std::filesystem::path> (*)();

// The condition over the bare column project_path that recognises the own
// AI runs: the usual temporary directories' "lumivore-ai" and the
// directories `dirs` gives now (none without a function).
std::string own_run_clause(OwnRunDirs dirs);

// Which sessions a time-range query counts.
struct Scope {
  // Set: the own AI runs in these directories are left out.
  OwnRunDirs leave_out_own_runs = nullptr;
};

// " AND <key_column> NOT IN (<the own AI runs>)" when the scope leaves them
// out, else nothing.
std::string own_run_exclusion(const Scope& scope, std::string_view key_column);

}  // namespace lumivore_core::index::sql
