#include "adapters/claude.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "adapters/helpers.h"
#include "adapters/line_reader.h"
#include "base/env.h"
#include "base/paths.h"
#include "model/text.h"
#include "base/utf8.h"

namespace lumivore_core::adapters::claude {
namespace {

namespace fs = std::filesystem;
using model::MsgKind;

constexpr std::string_view kKeyPrefix = "claude:";

std::vector<std::string> components(const fs::path& path) {
  std::vector<std::string> out;
  for (const fs::path& part : path) {
    if (!part.empty()) out.push_back(utf8::lossy(part.native()));
  }
  return out;
}

// The components of `path` below `root`, or all of them for a path that is
// not below it (an archived log from another configuration directory).
// Only these are searched for "memory" and "subagents": a home or
// configuration directory that happens to hold such a name must not hide
// every log or turn every session into a sub-agent.
std::vector<std::string> components_below(const fs::path& path, const fs::path& root) {
  std::vector<std::string> all = components(path);
  const std::vector<std::string> prefix = components(root);
  if (prefix.size() < all.size() && std::equal(prefix.begin(), prefix.end(), all.begin()))
    all.erase(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(prefix.size()));
  return all;
}

struct Identity {
  std::string key;
  std::optional<std::string> parent_key;
  bool main_log = true;
};

Identity identify(const fs::path& path, const fs::path& projects) {
  const std::string stem = utf8::lossy(path.stem().native());
  const std::vector<std::string> parts = components_below(path, projects);
  const auto last = std::find(parts.rbegin(), parts.rend(), "subagents");
  if (last != parts.rend() && last.base() - 1 != parts.begin()) {
    const std::string& parent = *(last + 1);
    return {std::string(kKeyPrefix) + parent + "/" + stem, std::string(kKeyPrefix) + parent, false};
  }
  return {std::string(kKeyPrefix) + stem, std::nullopt, true};
}

std::string_view native_id(std::string_view key) {
  while (key.starts_with(kKeyPrefix)) key.remove_prefix(kKeyPrefix.size());
  return key;
}

bool is_true(logjson::Value v, std::string_view key) { return logjson::get_bool(v, key).value_or(false); }

std::optional<std::string> non_empty(std::optional<std::string_view> s) {
  if (!s || s->empty()) return std::nullopt;
  return std::string(*s);
}

// The text between `open` and `close` (or the end) after the first `open`,
// trimmed; empty when `open` does not occur.
std::string_view between(std::string_view s, std::string_view open, std::string_view close) {
  const auto at = s.find(open);
  if (at == std::string_view::npos) return {};
  s.remove_prefix(at + open.size());
  return utf8::trim(s.substr(0, s.find(close)));
}

struct Classified {
  MsgKind kind = MsgKind::User;
  std::optional<std::string> command;  // a slash command's display text; else the text shows as it is
};

// Claude Code logs commands, hook output and harness notices as user
// records; only what the user typed counts as a prompt.
Classified classify(std::string_view text) {
  static constexpr std::array<std::string_view, 7> kMetaPrefixes = {
      "<local-command", "<system-reminder>",   "<command-message>", "Caveat: The messages below",
      "[Request interrupted", "<task-notification>", "<bash-"};
  const std::string_view s = utf8::trim_start(text);
  if (s.starts_with("<command-name>")) {
    std::string command(between(s, "<command-name>", "</command-name>"));
    const std::string_view args = between(s, "<command-args>", "</command-args>");
    if (!args.empty()) {
      command += ' ';
      command += args;
    }
    return {MsgKind::Meta, std::move(command)};
  }
  for (std::string_view prefix : kMetaPrefixes) {
    if (s.starts_with(prefix)) return {MsgKind::Meta, {}};
  }
  return {};
}

std::int64_t tokens(logjson::Value object, std::string_view key) { return logjson::get_i64(object, key).value_or(0); }

}  // namespace

struct RecordReader::Record {
  logjson::Value v;
  std::optional<std::int64_t> ts;
  std::uint64_t offset = 0;
};

Claude::Claude() {
  const fs::path base =
      getenv_str("CLAUDE_CONFIG_DIR").transform([](std::string s) { return fs::path(std::move(s)); }).value_or(
          paths::home() / ".claude");
  projects_ = base / "projects";
}

std::vector<FileRef> Claude::discover() const {
  std::vector<FileRef> files = jsonl_files(projects_, model::Agent::Claude);
  // Each path found is the root's text, a separator and the part below the
  // root, whose last component is the log's own name: a directory named
  // "memory" below the root shows as one of these two patterns, without
  // splitting every path into components on every scan.
  std::string root = projects_.native();
  if (!root.empty() && root.back() != '/') root.push_back('/');
  std::erase_if(files, [&](const FileRef& f) {
    const std::string_view below = std::string_view(f.path.native()).substr(root.size());
    return below.starts_with("memory/") || below.find("/memory/") != std::string_view::npos;
  });
  return files;
}

Result<model::FileDelta> Claude::parse(const FileRef& file, std::uint64_t start, ParseState state,
                                       const LineSource& lines) const {
  Identity id = identify(file.path, projects_);
  model::FileDelta delta = model::FileDelta::make(file, start, std::move(id.key));
  delta.native_id = std::string(native_id(delta.key));
  delta.parent_key = std::move(id.parent_key);
  delta.kind = id.main_log ? model::SessionKind::Main : model::SessionKind::Subagent;

  RecordReader reader(delta, state, id.main_log);
  auto read = lines.lines(file.path, start,
                          [&](std::string_view line, std::uint64_t offset) { reader.read_line(line, offset); });
  if (!read) return fail(std::move(read).error());
  delta.offset = read->end;
  delta.skipped_lines = read->skipped;
  state.key = delta.key;
  delta.state = state.to_json();
  return delta;
}

void RecordReader::read_line(std::string_view line, std::uint64_t offset) {
  const std::optional<logjson::Value> root = read_record(parser_, line, delta_);
  if (!root) return;
  const std::optional<std::string_view> type = logjson::get_str(*root, "type");
  if (!type) return;
  std::optional<std::int64_t> ts;
  if (auto t = logjson::get(*root, "timestamp")) ts = rfc3339_ms(*t);
  const Record r{*root, ts, offset};

  if (*type == "user") {
    user(r);
  } else if (*type == "assistant") {
    assistant(r);
  } else if (*type == "summary") {
    if (auto s = logjson::get_str(r.v, "summary"); s && !s->empty() && !delta_.ai_title)
      delta_.ai_title = model::clip(*s, kTitleChars);
  } else if (*type == "custom-title") {
    if (auto s = logjson::get_str(r.v, "customTitle"); s && !s->empty())
      delta_.custom_title = model::clip(*s, kTitleChars);
  } else if (*type == "ai-title") {
    if (auto s = logjson::get_str(r.v, "aiTitle"); s && !s->empty()) delta_.ai_title = model::clip(*s, kTitleChars);
  } else if (*type == "system") {
    if (logjson::get_str(r.v, "subtype") == "compact_boundary") {
      widen(delta_, r.ts);
      add(r, MsgKind::Meta, "Conversation compacted", "compact");
    }
  } else if (*type == "relocated") {
    if (auto cwd = logjson::get_str(r.v, "relocatedCwd")) {
      delta_.project_path = std::string(*cwd);
      delta_.relocated = true;
    }
  }
}

void RecordReader::session_fields(const Record& r) {
  if (auto s = non_empty(logjson::get_str(r.v, "entrypoint"))) delta_.source = std::move(s);
  if (!delta_.project_path) delta_.project_path = non_empty(logjson::get_str(r.v, "cwd"));
  if (auto b = logjson::get_str(r.v, "gitBranch"); b && !b->empty() && *b != "HEAD") delta_.git_branch = std::string(*b);
}

void RecordReader::add(const Record& r, MsgKind kind, std::string text, std::optional<std::string> name,
                       std::optional<std::string> detail, bool is_error) {
  push_message(delta_, r.ts, r.offset, kind, std::move(text), std::move(name), std::move(detail), is_error);
}

void RecordReader::user(const Record& r) {
  if (main_log_ && is_true(r.v, "isSidechain")) return;
  widen(delta_, r.ts);
  session_fields(r);
  const bool meta =
      is_true(r.v, "isMeta") || is_true(r.v, "isCompactSummary") || is_true(r.v, "isVisibleInTranscriptOnly");
  const std::optional<logjson::Value> message = logjson::get(r.v, "message");
  const std::optional<logjson::Value> content = message ? logjson::get(*message, "content") : std::nullopt;
  if (!content) return;
  if (auto s = logjson::str(*content)) {
    user_text(r, *s, meta);
    return;
  }
  logjson::Array blocks;
  if (content->get_array().get(blocks) != simdjson::SUCCESS) return;
  std::string text;
  for (logjson::Value block : blocks) {
    const std::optional<std::string_view> type = logjson::get_str(block, "type");
    if (type == "text") {
      if (!text.empty()) text += '\n';
      if (auto t = logjson::get_str(block, "text")) text += *t;
    } else if (type == "image") {
      text += "\n[image]";
    } else if (type == "tool_result") {
      const std::optional<logjson::Value> body = logjson::get(block, "content");
      std::optional<std::string> name;
      if (auto id = logjson::get_str(block, "tool_use_id")) name = take_tool_name(state_, *id);
      add(r, MsgKind::ToolResult, model::clip(body ? content_text(*body) : std::string(), kToolChars),
          std::move(name), std::nullopt, logjson::get_bool(block, "is_error").value_or(false));
    }
  }
  user_text(r, text, meta);
}

void RecordReader::user_text(const Record& r, std::string_view text, bool meta) {
  if (blank(text)) return;
  Classified c = classify(text);
  const std::string_view shown = c.command ? std::string_view(*c.command) : text;
  if (meta) c.kind = MsgKind::Meta;
  if (c.kind == MsgKind::User) {
    ++delta_.user_msgs;
    if (!state_.has_prompt) {
      state_.has_prompt = true;
      delta_.first_prompt = first_line(shown, kTitleChars);
    }
  }
  add(r, c.kind, model::clip(shown, kTextChars));
}

void RecordReader::assistant(const Record& r) {
  if (main_log_ && is_true(r.v, "isSidechain")) return;
  widen(delta_, r.ts);
  session_fields(r);
  const std::optional<logjson::Value> message = logjson::get(r.v, "message");
  if (!message) return;
  const std::optional<std::string_view> model = logjson::get_str(*message, "model");
  // Claude Code writes "<synthetic>" for messages it made up itself (an
  // interruption, an API error); they carry no real model call.
  if (model == "<synthetic>") return;
  if (model && !model->empty()) delta_.model = std::string(*model);
  if (auto u = logjson::get(*message, "usage"); u && !logjson::is_null(*u) && r.ts)
    usage(r, *message, *u, model.value_or(""));
  logjson::Array blocks;
  if (auto content = logjson::get(*message, "content"); content && content->get_array().get(blocks) == simdjson::SUCCESS) {
    for (logjson::Value block : blocks) assistant_block(r, block);
  }
}

void RecordReader::usage(const Record& r, logjson::Value message, logjson::Value u, std::string_view model) {
  const std::string_view id = logjson::get_str(message, "id").value_or("");
  const std::string_view request = logjson::get_str(r.v, "requestId").value_or("");
  model::UsageRow row;
  // Claude Code writes one record per content block of a streamed response,
  // each with the usage so far: id and request id make them one key, and the
  // largest output is the response's. A record with neither gets a key of
  // its own, its line, rather than one key shared by every such record in
  // the index.
  if (id.empty() && request.empty()) {
    row.dedup_key = "c:" + delta_.key + "@" + std::to_string(r.offset);
  } else {
    row.dedup_key.reserve(3 + id.size() + request.size());
    row.dedup_key.append("c:").append(id).append(":").append(request);
  }
  row.ts = *r.ts;
  row.model = std::string(model);
  row.effort = std::string(logjson::get_str(r.v, "effort").value_or(""));
  row.input = tokens(u, "input_tokens");
  row.output = tokens(u, "output_tokens");
  row.cache_read = tokens(u, "cache_read_input_tokens");
  if (auto cache = logjson::get(u, "cache_creation"); cache && logjson::is_object(*cache)) {
    row.cache_write_5m = tokens(*cache, "ephemeral_5m_input_tokens");
    row.cache_write_1h = tokens(*cache, "ephemeral_1h_input_tokens");
  } else {
    row.cache_write_5m = tokens(u, "cache_creation_input_tokens");
  }
  const auto [seen, added] = usage_at_.try_emplace(row.dedup_key, delta_.usage.size());
  if (added) {
    delta_.usage.push_back(std::move(row));
    return;
  }
  // What the index does when the final record comes in a later scan, so a
  // log read whole and one read as it grew give the same call.
  model::UsageRow& kept = delta_.usage[seen->second];
  kept.output = std::max(kept.output, row.output);
  kept.reasoning = std::max(kept.reasoning, row.reasoning);
}

void RecordReader::assistant_block(const Record& r, logjson::Value block) {
  const std::optional<std::string_view> type = logjson::get_str(block, "type");
  if (type == "text") {
    if (auto t = logjson::get_str(block, "text"); t && !blank(*t)) {
      ++delta_.assistant_msgs;
      add(r, MsgKind::Assistant, model::clip(*t, kTextChars));
    }
  } else if (type == "thinking") {
    if (auto t = logjson::get_str(block, "thinking"); t && !blank(*t))
      add(r, MsgKind::Thinking, model::clip(*t, kThinkingChars));
  } else if (type == "tool_use") {
    std::string name(logjson::get_str(block, "name").value_or("tool"));
    if (auto id = logjson::get_str(block, "id")) remember_tool(state_, *id, name);
    const std::optional<logjson::Value> input = logjson::get(block, "input");
    add(r, MsgKind::ToolCall, input ? input_summary(*input) : "null", std::move(name),
        input ? pretty_clip(*input, kToolChars) : "null");
  }
}

}  // namespace lumivore_core::adapters::claude
