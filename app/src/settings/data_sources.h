// The agents' log places as the settings page and the first-run guide list
// them: which candidate roots exist, how they read on screen, and the
// per-source session count and disk use (measured off the UI thread).
// Plain functions, no Qt.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "adapters/adapter.h"
#include "index/reader.h"
#include "model/agent.h"

namespace lumivore::settings_view {

using lumivore_core::model::Agent;

struct SourceRoot {
  std::filesystem::path path;
  bool exists = false;  // metadata readable, links followed, when the list was built
};

struct DataSource {
  std::optional<std::int64_t> sessions;  // none until counted, or without an index
  std::optional<std::uint64_t> bytes;    // none until measured
  std::vector<SourceRoot> roots;
  Agent agent = Agent::Claude;

  bool found() const;
  std::vector<const SourceRoot*> existing_roots() const;
};

// One per adapter, in adapter order.
std::vector<DataSource> collect_data_sources(const std::vector<std::unique_ptr<lumivore_core::adapters::Adapter>>& adapters);
std::vector<SourceRoot> check_source_roots(std::vector<std::filesystem::path> paths);
// A dangling link or any error is missing.
bool root_exists(const std::filesystem::path& path);

std::vector<const DataSource*> found_sources(const std::vector<DataSource>& sources);
std::vector<const DataSource*> missing_sources(const std::vector<DataSource>& sources);

struct CountRequest {
  Agent agent;
  std::vector<std::filesystem::path> roots;  // the existing ones
};
struct CountResult {
  Agent agent;
  std::optional<std::int64_t> sessions;
  std::uint64_t bytes = 0;
};

std::vector<CountRequest> found_source_roots(const std::vector<DataSource>& sources);
// One result per request; a failed count (or no index) gives no count, the
// size is summed anyway.
std::vector<CountResult> source_counts(const std::vector<CountRequest>& requests,
                                       lumivore_core::index::Reader* db);
// The job's body: opens the index read-only itself, goes on without one.
std::vector<CountResult> source_counts_job(const std::vector<CountRequest>& requests,
                                           const std::filesystem::path& index_path);

// Bytes of every regular file below `root`, links not followed; a file
// root counts itself; unreadable entries count nothing.
std::uint64_t dir_size(const std::filesystem::path& root);

// The path as UTF-8 (invalid bytes as U+FFFD) with $HOME as "~" when the
// path is HOME itself or continues with "/" after it.
std::string display_path(std::string_view path_bytes);
std::string display_path(const std::filesystem::path& path);
std::vector<std::string> roots_display_paths(const std::vector<SourceRoot>& roots);

// p, "{p} 等 {n} 处", or empty without an existing root.
std::string location_text(const DataSource& source);
// The first place alone, or "{first} 等 {n} 处" for two or more.
std::string places_text(std::string first, std::size_t n);
// format_count from 100,000, format_thousands below, empty when unknown.
std::string session_count_text(std::optional<std::int64_t> sessions);
// Decimal units: "999 B", "1 KB", "1000 KB", "1 MB", "1.5 GB".
std::string byte_size_text(std::uint64_t bytes);

void remove_agent_id(std::vector<std::string>& ids, Agent agent);
// Every copy removed, then the id appended once when switched off.
void set_agent_off(std::vector<std::string>& ids, Agent agent, bool included);

// "A、B、C".
std::string join_names(const std::vector<std::string>& names);

}  // namespace lumivore::settings_view
