/*
 * Holds the agents' text table and the conversions built on it. Every Agent lookup indexes one
 * constexpr table by the enumerator's ordinal, and the reverse lookups scan it. Session and
 * message kinds convert to their stored texts and back, and unknown text falls back to a default
 * kind. FileDelta::make fills in a delta's file bookkeeping from a discovered file.
 */
#include "model/model.h"

#include "base/utf8.h"

namespace lumivore_core::model {
namespace {

// One table row. `resume` is a command prefix that ends in a space, and the native id is appended
// to it as is.
struct AgentInfo {
  std::string_view id;
  std::string_view display;
  std::string_view variant;
  std::string_view resume;  // empty: none
};

// Row i must describe the enumerator with ordinal i, because id(), display_name(), variant_name()
// and resume_command() index this table with v_. Reordering the enum without reordering the rows
// mismatches every text. More than kCount rows does not compile, while fewer rows would leave
// empty texts.
constexpr std::array<AgentInfo, Agent::kCount> kAgents = {{
    {"claude", "Claude Code", "Claude", "claude --resume "},
    {"codex", "Codex", "Codex", "codex resume "},
    {"cursor", "Cursor", "Cursor", "cursor-agent --resume "},
    {"kimi", "Kimi Code", "Kimi", "kimi --session "},
    {"opencode", "OpenCode", "OpenCode", "opencode --session "},
    {"omp", "Oh My Pi", "Omp", "omp --resume "},
    {"pi", "Pi", "Pi", "pi --session "},
    {"popagent", "PopAgent", "PopAgent", ""},
    {"grok", "Grok Build", "Grok", "grok --resume "},
    {"dsh", "DeepSeek Harness", "Dsh", "dsh --profile tui --resume "},
    {"codebuddy", "CodeBuddy Code", "CodeBuddy", "codebuddy --resume "},
    {"workbuddy", "WorkBuddy", "WorkBuddy", ""},
}};

}  // namespace

// Listed in ordinal order, so all()[i].ordinal() == i; the tests check this.
const std::array<Agent, Agent::kCount>& Agent::all() {
  static constexpr std::array<Agent, kCount> kAll = {Claude, Codex, Cursor, Kimi,     OpenCode,  Omp,
                                                     Pi,     PopAgent, Grok, Dsh, CodeBuddy, WorkBuddy};
  return kAll;
}

// Linear scan with an exact byte comparison: "Claude" or " claude" gives nullopt, and so does an
// empty id, since no row's id is empty.
std::optional<Agent> Agent::parse(std::string_view id) {
  for (std::size_t i = 0; i < kCount; ++i) {
    if (kAgents[i].id == id) return Agent(static_cast<Value>(i));
  }
  return std::nullopt;
}

// Keeps the cast within the enumerators; 12 or more gives nullopt.
std::optional<Agent> Agent::from_ordinal(std::size_t ordinal) {
  if (ordinal >= kCount) return std::nullopt;
  return Agent(static_cast<Value>(ordinal));
}

std::string_view Agent::id() const { return kAgents[v_].id; }
std::string_view Agent::display_name() const { return kAgents[v_].display; }
std::string_view Agent::variant_name() const { return kAgents[v_].variant; }

// The same scan over the variant texts, also case-sensitive. A miss is an error Result that quotes
// the text, not nullopt.
Result<Agent> Agent::from_variant_name(std::string_view name) {
  for (std::size_t i = 0; i < kCount; ++i) {
    if (kAgents[i].variant == name) return Agent(static_cast<Value>(i));
  }
  return fail("unknown variant `" + std::string(name) + "`, expected variant identifier");
}

// The id is appended unquoted: the prefix "x --resume " with the id "a b" gives "x --resume a b".
// An empty prefix means the agent has no command.
std::optional<std::string> Agent::resume_command(std::string_view native_id) const {
  const std::string_view prefix = kAgents[v_].resume;
  if (prefix.empty()) return std::nullopt;
  std::string out(prefix);
  out += native_id;
  return out;
}

// Main falls through to the final return, so a value outside the enumerators also yields "main".
std::string_view to_text(SessionKind kind) {
  switch (kind) {
    case SessionKind::Subagent: return "subagent";
    case SessionKind::Internal: return "internal";
    case SessionKind::Main: break;
  }
  return "main";
}

// Only the two exact texts match; "main", "Subagent" and "" all give Main.
SessionKind parse_session_kind(std::string_view text) {
  if (text == "subagent") return SessionKind::Subagent;
  if (text == "internal") return SessionKind::Internal;
  return SessionKind::Main;
}

std::string_view to_text(MsgKind kind) {
  switch (kind) {
    case MsgKind::User: return "user";
    case MsgKind::Assistant: return "assistant";
    case MsgKind::Thinking: return "thinking";
    case MsgKind::ToolCall: return "tool_call";
    case MsgKind::ToolResult: return "tool_result";
    case MsgKind::Meta: break;
  }
  return "meta";
}

// Inverse of to_text(MsgKind); an unknown text such as "tool_use" gives Meta.
MsgKind parse_msg_kind(std::string_view text) {
  if (text == "user") return MsgKind::User;
  if (text == "assistant") return MsgKind::Assistant;
  if (text == "thinking") return MsgKind::Thinking;
  if (text == "tool_call") return MsgKind::ToolCall;
  if (text == "tool_result") return MsgKind::ToolResult;
  return MsgKind::Meta;
}

// Splits at the first colon only: "a:b:c" gives "b:c", ":x" gives "x", and "abc" gives "".
std::string_view native_id_of(std::string_view key) {
  const auto colon = key.find(':');
  return colon == std::string_view::npos ? std::string_view() : key.substr(colon + 1);
}

// The path is converted lossily, so invalid bytes become U+FFFD. A start of 0 marks a full
// replace. State, session kind and messages stay at their defaults for the adapter to fill.
FileDelta FileDelta::make(const adapters::FileRef& file, std::uint64_t start, std::string key) {
  FileDelta d;
  d.path = utf8::lossy(file.path.native());
  d.agent = file.agent;
  d.size = file.size;
  d.mtime = file.mtime;
  d.offset = start;
  d.full_replace = start == 0;
  d.key = std::move(key);
  return d;
}

}  // namespace lumivore_core::model
