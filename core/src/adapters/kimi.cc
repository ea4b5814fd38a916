/*
 * Finds Kimi wire.jsonl logs under <root>/<group>/<session>/agents/<agent>/ and parses them into
 * FileDelta rows. The main agent is keyed "kimi:<session>" and every other agent
 * "kimi:<session>/<agent>". Each parse first reads the session's state.json for project, title,
 * creation time and, for subagents, the parent key. It then passes each line from `start` to
 * decode_wire_record through a RecordCtx that refers to the delta and the ParseState. The end
 * offset and the serialized state go back into the delta for the next call.
 */
#include "adapters/kimi.h"

#include "adapters/helpers.h"
#include "adapters/kimi_wire.h"
#include "adapters/line_reader.h"
#include "base/env.h"
#include "base/file.h"
#include "base/logjson.h"
#include "base/paths.h"
#include "model/text.h"
#include "base/utf8.h"

namespace lumivore_core::adapters::kimi {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kKeyPrefix = "kimi:";

// The entries of `dir` that are directories by their own type (a link to a
// directory is not followed).
std::vector<fs::path> subdirectories(const fs::path& dir) {
  // symlink_status keeps links to directories out, and an entry whose status fails is dropped.
  std::vector<fs::path> out;
  for (const fs::directory_entry& e : dir_entries(dir)) {
    std::error_code ec;
    if (fs::is_directory(e.symlink_status(ec)) && !ec) out.push_back(e.path());
  }
  return out;
}

std::optional<std::string_view> non_blank(std::optional<std::string_view> s) {
  if (!s || utf8::trim(*s).empty()) return std::nullopt;
  return utf8::trim(*s);
}

// Project, titles, times and parent from the session's state.json.
void session_fields(model::FileDelta& delta, logjson::Value st, const std::string& session_id,
                    const std::string& agent_id, bool main_agent) {
  // When "cwd" is a text, "workDir" is never read, even if cwd is empty: {"cwd":"","workDir":"/w"}
  // sets no project.
  if (auto cwd = logjson::get_str(st, "cwd")) {
    if (!cwd->empty()) delta.project_path = std::string(*cwd);
  } else if (auto dir = logjson::get_str(st, "workDir"); dir && !dir->empty()) {
    delta.project_path = std::string(*dir);
  }
  if (main_agent) {
    // Comparing with true skips both a missing flag and a non-boolean one.
    if (logjson::get_bool(st, "isCustomTitle") == true) {
      if (auto title = non_blank(logjson::get_str(st, "title"))) delta.custom_title = model::clip(*title, kTitleChars);
    }
    std::optional<std::int64_t> created;
    // createdAt is tried as an integer time within kLastMs, then as an RFC 3339 text. A found time
    // sets both ends of the span, which later records widen.
    if (auto v = logjson::get(st, "createdAt")) {
      created = log_time(logjson::i64(*v));
      if (!created) created = rfc3339_ms(*v);
    }
    if (created) {
      delta.created_at = created;
      delta.updated_at = created;
    }
    return;
  }
  // A subagent's parent comes from agents[agent_id].parentAgentId, else from its labels, else
  // "main". In session s1, parent "main" gives "kimi:s1" and parent "a2" gives "kimi:s1/a2".
  std::optional<logjson::Value> entry;
  if (auto agents = logjson::get(st, "agents")) entry = logjson::get(*agents, agent_id);
  const std::optional<logjson::Value> labels = entry ? logjson::get(*entry, "labels") : std::nullopt;
  std::optional<std::string_view> parent = entry ? logjson::get_str(*entry, "parentAgentId") : std::nullopt;
  if (!parent && labels) parent = logjson::get_str(*labels, "parentAgentId");
  const std::string_view parent_id = parent.value_or("main");
  delta.parent_key = std::string(kKeyPrefix) + session_id;
  if (parent_id != "main") delta.parent_key->append("/").append(parent_id);
  if (labels) {
    if (auto task = non_blank(logjson::get_str(*labels, "swarmItem"))) delta.ai_title = first_line(*task, kTitleChars);
  }
}

}  // namespace

Kimi::Kimi() {
  // KIMI_CODE_HOME replaces the home directory's .kimi-code when set; sessions live in its
  // "sessions" folder.
  const fs::path base =
      getenv_str("KIMI_CODE_HOME").transform([](std::string s) { return fs::path(std::move(s)); }).value_or(
          paths::home() / ".kimi-code");
  root_ = base / "sessions";
}

// Walks exactly three directory levels below the root. A wire file whose size cannot be read is
// skipped, and one whose time cannot be read gets 0.
std::vector<FileRef> Kimi::discover() const {
  std::vector<FileRef> out;
  for (const fs::path& group : subdirectories(root_)) {
    for (const fs::path& session : subdirectories(group)) {
      for (const fs::path& agent : subdirectories(session / "agents")) {
        const fs::path wire = agent / "wire.jsonl";
        std::error_code ec;
        if (!fs::is_regular_file(fs::status(wire, ec)) || ec) continue;
        const std::uintmax_t size = fs::file_size(wire, ec);
        if (ec) continue;
        const fs::file_time_type mtime = fs::last_write_time(wire, ec);
        out.push_back(FileRef{wire, size, ec ? 0 : file_mtime_ms(mtime), model::Agent::Kimi});
      }
    }
  }
  return out;
}

Result<model::FileDelta> Kimi::parse(const FileRef& file, std::uint64_t start, ParseState state,
                                     const LineSource& lines) const {
  // The three parent levels are checked against the layout used by discover before any name is
  // used as an id.
  const fs::path agent_dir = file.path.parent_path();
  const fs::path agents = agent_dir.parent_path();
  const fs::path session_dir = agents.parent_path();
  // Anything but <session>/agents/<agent>/<file> is no session: read to its
  // end, with nothing to write.
  if (agents.filename() != "agents" || session_dir.filename().empty() || agent_dir.filename().empty())
    return model::FileDelta::make(file, file.size, "");

  // Directory names become ids with invalid UTF-8 replaced, so the key is always valid text.
  const std::string session_id = utf8::lossy(session_dir.filename().native());
  const std::string agent_id = utf8::lossy(agent_dir.filename().native());
  const bool main_agent = agent_id == "main";
  std::string key = std::string(kKeyPrefix) + session_id;
  if (!main_agent) key.append("/").append(agent_id);
  model::FileDelta delta = model::FileDelta::make(file, start, std::move(key));
  // Every leading "kimi:" is stripped, so "kimi:s1/a2" gives the native id "s1/a2".
  std::string_view native = delta.key;
  while (native.starts_with(kKeyPrefix)) native.remove_prefix(kKeyPrefix.size());
  delta.native_id = std::string(native);
  delta.kind = main_agent ? model::SessionKind::Main : model::SessionKind::Subagent;
  if (!main_agent) delta.source = "subagent";

  // state.json is read on every call, including one resuming mid-file. A missing or unparsable
  // file leaves those fields unset.
  if (auto text = file::read_text(session_dir / "state.json")) {
    logjson::LineParser parser;
    if (auto st = parser.parse(*text)) session_fields(delta, *st, session_id, agent_id, main_agent);
  }
  // The model seen in earlier chunks of this file is carried over from the saved state.
  if (state.model) delta.model = state.model;

  // The context holds references into delta and state, so each decoded line writes straight into
  // them.
  RecordCtx ctx{.delta = delta,
                .messages = delta.messages,
                .usage = delta.usage,
                .model = state.model,
                .has_prompt = state.has_prompt,
                .effort = state.effort,
                .state = state,
                .session_id = session_id,
                .agent_id = agent_id,
                .parser = {}};
  auto read = lines.lines(file.path, start, [&](std::string_view line, std::uint64_t offset) {
    decode_wire_record(ctx, line, offset);
  });
  // A read failure returns the error and discards everything decoded in this call.
  if (!read) return fail(std::move(read).error());
  delta.offset = read->end;
  delta.skipped_lines = read->skipped;
  // The state is saved only after all lines are read, so it holds what those lines left behind,
  // such as the model and pending tool names.
  state.key = delta.key;
  delta.state = state.to_json();
  return delta;
}

}  // namespace lumivore_core::adapters::kimi
