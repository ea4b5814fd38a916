/*
 * Turns each adapter's candidate log roots into DataSource entries and derives the settings page's
 * lists, texts and measurement requests from them. collect_data_sources checks whether each root
 * exists once, up front; found_sources, missing_sources and found_source_roots then only read that
 * stored flag. The count job takes the requests, asks the index for session counts when one opens,
 * and sums file sizes with dir_size. The remaining helpers format paths, sizes, counts and name
 * lists, and edit the list of switched-off agent ids.
 */
#include "settings/data_sources.h"

#include <cstdlib>
#include <system_error>
#include <utility>

#include "analysis/numbers.h"
#include "base/utf8.h"
#include "format/numbers.h"

namespace lumivore::settings_view {

namespace fs = std::filesystem;

// Reads the flags stored by check_source_roots; nothing on disk is checked again.
bool DataSource::found() const {
  for (const SourceRoot& root : roots) {
    if (root.exists) return true;
  }
  return false;
}

// The pointers point into roots and stay valid only while that vector is unchanged and alive.
std::vector<const SourceRoot*> DataSource::existing_roots() const {
  std::vector<const SourceRoot*> out;
  for (const SourceRoot& root : roots) {
    if (root.exists) out.push_back(&root);
  }
  return out;
}

bool root_exists(const fs::path& path) {
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  // fs::status follows links, so a dangling link reports not_found. Any error, such as a denied
  // permission, also counts as missing.
  return !ec && st.type() != fs::file_type::not_found;
}

// Paths are taken by value and moved into the results, in their original order.
std::vector<SourceRoot> check_source_roots(std::vector<fs::path> paths) {
  std::vector<SourceRoot> out;
  out.reserve(paths.size());
  for (fs::path& path : paths) {
    const bool exists = root_exists(path);
    out.push_back({std::move(path), exists});
  }
  return out;
}

std::vector<DataSource> collect_data_sources(
    const std::vector<std::unique_ptr<lumivore_core::adapters::Adapter>>& adapters) {
  std::vector<DataSource> out;
  out.reserve(adapters.size());
  for (const auto& adapter : adapters) {
    // sessions and bytes start empty, to be filled in later from the count results.
    out.push_back({std::nullopt, std::nullopt, check_source_roots(adapter->roots()), adapter->agent()});
  }
  return out;
}

// Both filters return pointers into sources in their original order, so they must not outlive it.
std::vector<const DataSource*> found_sources(const std::vector<DataSource>& sources) {
  std::vector<const DataSource*> out;
  for (const DataSource& s : sources) {
    if (s.found()) out.push_back(&s);
  }
  return out;
}

std::vector<const DataSource*> missing_sources(const std::vector<DataSource>& sources) {
  std::vector<const DataSource*> out;
  for (const DataSource& s : sources) {
    if (!s.found()) out.push_back(&s);
  }
  return out;
}

std::vector<CountRequest> found_source_roots(const std::vector<DataSource>& sources) {
  std::vector<CountRequest> out;
  for (const DataSource& s : sources) {
    CountRequest request{s.agent, {}};
    for (const SourceRoot* root : s.existing_roots()) request.roots.push_back(root->path);
    // A source with no existing root gets no request, so there can be fewer requests than sources.
    if (!request.roots.empty()) out.push_back(std::move(request));
  }
  return out;
}

std::uint64_t dir_size(const fs::path& root) {
  std::error_code ec;
  // symlink_status does not follow the link, so a link root can be told apart from a real
  // directory.
  const fs::file_status st = fs::symlink_status(root, ec);
  if (ec) return 0;
  if (fs::is_regular_file(st)) {
    const auto size = fs::file_size(root, ec);
    return ec ? 0 : size;
  }
  // A root given as a link is the agent's place: follow that one link.
  if (fs::is_symlink(st)) {
    const fs::file_status target = fs::status(root, ec);
    if (ec) return 0;
    if (fs::is_regular_file(target)) {
      // file_size follows the link, so this counts the target file.
      const auto size = fs::file_size(root, ec);
      return ec ? 0 : size;
    }
    if (!fs::is_directory(target)) return 0;
  } else if (!fs::is_directory(st)) {
    return 0;
  }
  std::uint64_t total = 0;
  // A root that cannot be opened counts 0, and subdirectories without permission are skipped.
  fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
  if (ec) return 0;
  // Errors while advancing are cleared and the walk goes on.
  for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
    if (ec) {
      ec.clear();
      continue;
    }
    std::error_code entry_ec;
    // Links found inside the tree are neither counted nor entered; in the test, both a directory
    // link and a file link add nothing.
    if (it->is_symlink(entry_ec) || entry_ec) continue;
    if (!it->is_regular_file(entry_ec) || entry_ec) continue;
    const auto size = it->file_size(entry_ec);
    if (!entry_ec) total += size;
  }
  return total;
}

std::vector<CountResult> source_counts(const std::vector<CountRequest>& requests, lumivore_core::index::Reader* db) {
  std::vector<CountResult> out;
  out.reserve(requests.size());
  for (const CountRequest& request : requests) {
    CountResult result{request.agent, std::nullopt, 0};
    if (db) {
      // The count is kept only when the index returns one; otherwise sessions stays empty.
      if (auto count = db->indexed_session_count(request.agent)) result.sessions = *count;
    }
    // Sizes are summed whether or not there is an index.
    for (const fs::path& root : request.roots) result.bytes += dir_size(root);
    out.push_back(result);
  }
  return out;
}

std::vector<CountResult> source_counts_job(const std::vector<CountRequest>& requests, const fs::path& index_path) {
  std::error_code ec;
  // Without an index file, all counts stay empty but sizes are still measured.
  if (!fs::exists(index_path, ec)) return source_counts(requests, nullptr);
  auto db = lumivore_core::index::Reader::open(index_path);
  // A failed open is treated like having no index.
  return source_counts(requests, db ? &*db : nullptr);
}

std::string display_path(std::string_view path_bytes) {
  std::string text = lumivore_core::utf8::lossy(path_bytes);
  const char* raw_home = std::getenv("HOME");
  if (!raw_home) return text;
  std::string_view home(raw_home);
  // The text has U+FFFD in place of invalid bytes, so an invalid HOME is never matched against it.
  if (!lumivore_core::utf8::valid(home)) return text;
  while (home.size() > 1 && home.back() == '/') home.remove_suffix(1);
  // A HOME of "/" is not replaced, since every absolute path starts with it.
  if (home.empty() || home == "/") return text;
  if (!std::string_view(text).starts_with(home)) return text;
  const std::string_view rest = std::string_view(text).substr(home.size());
  // This match must end at a path boundary: "/home/bob2/x" leaves rest "2/x" and is returned
  // unchanged.
  if (!rest.empty() && rest.front() != '/') return text;
  // An empty rest, which is HOME itself, becomes "~".
  return "~" + std::string(rest);
}

std::string display_path(const fs::path& path) { return display_path(std::string_view(path.native())); }

std::vector<std::string> roots_display_paths(const std::vector<SourceRoot>& roots) {
  std::vector<std::string> out;
  out.reserve(roots.size());
  for (const SourceRoot& root : roots) out.push_back(display_path(root.path));
  return out;
}

std::string location_text(const DataSource& source) {
  const auto roots = source.existing_roots();
  if (roots.empty()) return {};
  // Shows the first existing root and the number of existing roots: ("~/a", 2) gives "~/a 等 2 处".
  return places_text(display_path(roots.front()->path), roots.size());
}

std::string places_text(std::string first, std::size_t n) {
  if (n < 2) return first;
  return first + " 等 " + std::to_string(n) + " 处";
}

std::string session_count_text(std::optional<std::int64_t> sessions) {
  if (!sessions) return {};
  // From 100,000 the compact form is used, so 100000 shows as "10.0 万" and 99999 as "99,999".
  return *sessions >= 100'000 ? ui::format_count(*sessions) : ui::format_thousands(*sessions);
}

std::string byte_size_text(std::uint64_t bytes) {
  const double b = static_cast<double>(bytes);
  // The thresholds step by 1000, and the text rounds without moving to the next unit: 999,999
  // gives 999.999 → "1000 KB", and 1.5e9 gives "1.5 GB".
  if (bytes < 1'000) return std::to_string(bytes) + " B";
  if (bytes < 1'000'000) return lumivore_core::analysis::fixed(b / 1e3, 0) + " KB";
  if (bytes < 1'000'000'000) return lumivore_core::analysis::fixed(b / 1e6, 0) + " MB";
  return lumivore_core::analysis::fixed(b / 1e9, 1) + " GB";
}

// std::erase removes every matching copy, not just the first.
void remove_agent_id(std::vector<std::string>& ids, Agent agent) { std::erase(ids, std::string(agent.id())); }

void set_agent_off(std::vector<std::string>& ids, Agent agent, bool included) {
  remove_agent_id(ids, agent);
  // The list holds the switched-off ids: switching off appends the id at the end, and switching on
  // only removes it.
  if (!included) ids.emplace_back(agent.id());
}

std::string join_names(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& name : names) {
    // A separator goes before every name except the first; an empty list gives "".
    if (!out.empty()) out += "、";
    out += name;
  }
  return out;
}

}  // namespace lumivore::settings_view
