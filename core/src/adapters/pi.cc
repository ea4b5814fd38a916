/*
 * Finds the JSONL session logs of the Pi-family agents under their roots and parses each one from
 * a byte offset into a FileDelta. parse uses the first root that contains the file and looks for a
 * parent log between the file and that root. If it finds one, the file is a sub-agent, keyed by
 * the parent's session id and the file's path under the parent's directory. Each line's record is
 * unwrapped and passed to record() together with the carried ParseState.
 */
#include "adapters/pi.h"

#include <algorithm>
#include <array>
#include <fstream>

#include "adapters/helpers.h"
#include "adapters/line_reader.h"
#include "adapters/pi_record.h"
#include "base/env.h"
#include "base/logjson.h"
#include "base/paths.h"
#include "base/utf8.h"

namespace lumivore_core::adapters::pi {
namespace {

namespace fs = std::filesystem;

// A first line longer than this has no newline in the buffer, so the title is left unchanged.
constexpr std::size_t kTitleProbeBytes = 8192;

// Drops the empty component that a trailing separator yields, so "/a/b/" and "/a/b" compare equal.
std::vector<fs::path> components(const fs::path& path) {
  std::vector<fs::path> out;
  for (const fs::path& part : path) {
    if (!part.empty()) out.push_back(part);
  }
  return out;
}

// The components of `path` after those of `prefix`; none when `prefix` is
// not a prefix of it.
std::optional<std::vector<fs::path>> below(const fs::path& path, const fs::path& prefix) {
  std::vector<fs::path> all = components(path);
  const std::vector<fs::path> head = components(prefix);
  // Compares whole components, so "/r/ab" is not below "/r/a".
  if (head.size() > all.size() || !std::equal(head.begin(), head.end(), all.begin())) return std::nullopt;
  all.erase(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(head.size()));
  return all;
}

// The log of the session that `file` is a sub-agent of: a file named like
// one of the directories between the file and its root, plus ".jsonl".
// The one nearest the root wins.
std::optional<fs::path> parent_log(const fs::path& file, const fs::path& root) {
  std::optional<fs::path> found;
  if (!file.has_parent_path()) return found;
  // Walks up toward the root and stops at the root or when leaving it. Each hit overwrites found,
  // so the match nearest the root is kept. For file R/s/t/x.jsonl it checks R/s/t.jsonl, then
  // R/s.jsonl.
  for (fs::path d = file.parent_path();; d = d.parent_path()) {
    const auto rest = below(d, root);
    if (!rest || rest->empty()) break;
    fs::path candidate = d;
    candidate += ".jsonl";
    std::error_code ec;
    // With the error_code overload, an unreadable path counts as a miss instead of throwing.
    if (fs::is_regular_file(candidate, ec)) found = std::move(candidate);
    if (!d.has_parent_path() || d.parent_path() == d) break;
  }
  return found;
}

// Sub-agent logs name their parent by path; everything else is a main
// session.
struct Identity {
  std::string key;
  std::optional<std::string> parent_key;
};

// For parent R/s.jsonl and file R/s/t/x.jsonl, the key is "<agent>:s/t/x" and the parent key is
// "<agent>:s". A file outside the parent's directory uses every component of its path.
Identity subagent_identity(const fs::path& file, const fs::path& parent, std::string_view agent_id) {
  const std::string parent_id = session_id(parent);
  fs::path parent_dir = parent;
  parent_dir.replace_extension();
  fs::path stemmed = file;
  stemmed.replace_extension();
  const std::vector<fs::path> rel = below(stemmed, parent_dir).value_or(components(stemmed));
  std::string name;
  for (const fs::path& part : rel) {
    if (!name.empty()) name += '/';
    name += utf8::lossy(part.native());
  }
  std::replace(name.begin(), name.end(), '\\', '/');
  std::string parent_key = std::string(agent_id) + ":" + parent_id;
  return Identity{parent_key + "/" + name, std::move(parent_key)};
}

// omp rewrites its title record on the first line, which a resumed read
// would not see again.
void refresh_title(const fs::path& path, model::FileDelta& delta) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return;
  std::array<char, kTitleProbeBytes> buf;
  in.read(buf.data(), buf.size());
  const std::string_view head(buf.data(), static_cast<std::size_t>(in.gcount()));
  const std::size_t nl = head.find('\n');
  if (nl == std::string_view::npos) return;
  logjson::LineParser parser;
  const std::optional<logjson::Value> rec = parser.parse(head.substr(0, nl));
  if (!rec || logjson::get_str(*rec, "type") != "title") return;
  apply_title(delta, logjson::get_str(*rec, "title"), logjson::get_str(*rec, "source"));
}

// Some writers wrap a record as {"<name>": {"_0": <record>}}.
logjson::Value unwrap(logjson::Value v) {
  logjson::Object obj;
  // For example, {"x":{"_0":{...}}} yields the inner object. Any other value, including a
  // one-member object with no object "_0", is returned unchanged.
  if (v.get_object().get(obj) != simdjson::SUCCESS || obj.size() != 1) return v;
  const logjson::Value inner = (*obj.begin()).value;
  if (auto rec = logjson::get(inner, "_0"); rec && logjson::is_object(*rec)) return *rec;
  return v;
}

}  // namespace

// An unset, empty or non-UTF-8 value counts as unset. Only a leading "~/" is expanded.
std::optional<fs::path> env_dir(std::string_view name) {
  const std::optional<std::string> value = getenv_str(name);
  if (!value || value->empty() || !utf8::valid(*value)) return std::nullopt;
  if (value->starts_with("~/")) return paths::home() / value->substr(2);
  return fs::path(*value);
}

// "a_b_c" gives "b_c", while "abc_" and "abc" are kept whole.
std::string session_id(const fs::path& path) {
  std::string stem = utf8::lossy(path.stem().native());
  const std::size_t underscore = stem.find('_');
  if (underscore != std::string::npos && underscore + 1 < stem.size()) return stem.substr(underscore + 1);
  return stem;
}

Pi Pi::pi() {
  if (auto dir = env_dir("PI_CODING_AGENT_SESSION_DIR")) return Pi({*dir}, model::Agent::Pi);
  const fs::path base = env_dir("PI_CODING_AGENT_DIR").value_or(paths::home() / ".pi" / "agent");
  return Pi({base / "sessions"}, model::Agent::Pi);
}

Pi Pi::omp() {
  // This is a name joined to the home directory, not a full path.
  std::string name = getenv_str("PI_CONFIG_DIR").value_or("");
  if (name.empty()) name = ".omp";
  const fs::path base = paths::home() / name;
  std::vector<fs::path> roots = {base / "agent" / "sessions"};
  std::error_code ec;
  // Profile roots follow the default root and are sorted. An iteration error keeps the profiles
  // found so far. Order matters because parse uses the first root that contains a file.
  fs::directory_iterator it(base / "profiles", ec);
  if (!ec) {
    std::vector<fs::path> profiles;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
      if (ec) break;
      profiles.push_back(it->path() / "agent" / "sessions");
    }
    std::stable_sort(profiles.begin(), profiles.end());
    roots.insert(roots.end(), profiles.begin(), profiles.end());
  }
  return Pi(std::move(roots), model::Agent::Omp);
}

Pi Pi::popagent() { return Pi({paths::home() / ".popagent" / "sessions"}, model::Agent::PopAgent); }

std::vector<FileRef> Pi::discover() const {
  std::vector<FileRef> files;
  for (const fs::path& root : roots_) {
    std::vector<FileRef> found = jsonl_files(root, agent_);
    files.insert(files.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
  }
  return files;
}

Result<model::FileDelta> Pi::parse(const FileRef& file, std::uint64_t start, ParseState state,
                                   const LineSource& lines) const {
  const std::string_view agent_id = agent_.id();
  const auto root = std::find_if(roots_.begin(), roots_.end(),
                                 [&](const fs::path& r) { return below(file.path, r).has_value(); });
  const std::optional<fs::path> parent = root == roots_.end() ? std::nullopt : parent_log(file.path, *root);

  std::optional<std::string> parent_key;
  if (parent) {
    Identity id = subagent_identity(file.path, *parent, agent_id);
    state.key = std::move(id.key);
    parent_key = std::move(id.parent_key);
  } else if (state.key.empty()) {
    state.key = std::string(agent_id) + ":" + session_id(file.path);
  }

  model::FileDelta delta = model::FileDelta::make(file, start, state.key);
  delta.native_id = std::string(model::native_id_of(delta.key));
  delta.kind = parent ? model::SessionKind::Subagent : model::SessionKind::Main;
  if (parent) {
    delta.parent_key = std::move(parent_key);
    delta.source = "subagent";
  }
  // A resumed read starts past the first line, so omp's title is read again here.
  if (start != 0 && agent_ == model::Agent::Omp) refresh_title(file.path, delta);

  const bool model_named = start != 0 && state.model.has_value();
  RecordCtx ctx{delta, agent_id, state, parent.has_value(), agent_, model_named};
  logjson::LineParser parser;
  auto read = lines.lines(file.path, start, [&](std::string_view line, std::uint64_t offset) {
    // Lines that read_record rejects are skipped.
    if (const std::optional<logjson::Value> v = read_record(parser, line, delta)) record(ctx, unwrap(*v), offset);
  });
  if (!read) return fail(std::move(read).error());
  delta.offset = read->end;
  delta.skipped_lines = read->skipped;
  // Copies the key from the state again after the records, so the delta carries the state's final
  // key.
  delta.key = state.key;
  delta.state = state.to_json();
  return delta;
}

}  // namespace lumivore_core::adapters::pi
