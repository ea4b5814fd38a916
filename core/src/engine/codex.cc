#include <array>

#include "engine/call.h"
#include "engine/engines.h"
#include "engine/tool_output.h"
#include "base/utf8.h"

namespace lumivore_core::engine {
namespace {

constexpr std::array<std::string_view, 4> kCodexEfforts = {"low", "medium", "high", "xhigh"};

// What the event stream told: every agent message, the latest turn's usage
// and the failure worth reporting when no message came.
struct Events {
  std::vector<std::string> messages;
  std::int64_t input_tokens = 0;
  std::int64_t output_tokens = 0;
  std::optional<std::string> error;
};

Events read_events(std::string_view out) {
  Events ev;
  for (std::string_view line : detail::lines(out)) {
    Result<json::Json> parsed = json::parse(line);
    if (!parsed) continue;
    const json::Json& event = *parsed;
    const std::optional<std::string> type = detail::string_at(event, {"type"});
    if (!type) continue;
    if (*type == "item.completed") {
      if (detail::string_at(event, {"item", "type"}) != "agent_message") continue;
      if (std::optional<std::string> text = detail::string_at(event, {"item", "text"})) {
        const std::string_view trimmed = utf8::trim(*text);
        if (!trimmed.empty()) ev.messages.emplace_back(trimmed);
      }
    } else if (*type == "turn.completed") {
      ev.input_tokens = detail::count_at(event, {"usage", "input_tokens"});
      ev.output_tokens = detail::count_at(event, {"usage", "output_tokens"});
    } else if (*type == "turn.failed") {
      const std::optional<std::string> message = detail::string_at(event, {"error", "message"});
      ev.error = message ? std::optional<std::string>(error_text(*message)) : std::nullopt;
    } else if (*type == "error" && !ev.error) {
      if (std::optional<std::string> message = detail::string_at(event, {"message"})) ev.error = error_text(*message);
    }
  }
  return ev;
}

}  // namespace

std::optional<std::filesystem::path> Codex::command() const { return find_in_path("codex"); }

std::span<const std::string_view> Codex::effort_levels() const { return kCodexEfforts; }

Result<Reply> Codex::run(std::string_view model, const std::optional<std::string>& effort, std::string_view system,
                         std::string_view prompt) const {
  const std::optional<std::filesystem::path> program = command();
  if (!program) return fail("找不到 codex");
  std::vector<std::string> args = {"exec", "--json", "--ephemeral", "--skip-git-repo-check", "-m", std::string(model),
                                   "-s",   "read-only", "-c",
                                   "developer_instructions=" + json::compact(json::Json(std::string(system)))};
  if (effort) {
    args.emplace_back("-c");
    args.push_back("model_reasoning_effort=" + *effort);
  }
  args.emplace_back("-");
  LV_TRY(const CallOutput output, call(*program, args, prompt));
  return read_reply(output, model);
}

Result<Reply> Codex::read_reply(const CallOutput& output, std::string_view model) {
  Events ev = read_events(output.out);
  if (ev.messages.empty()) {
    Error error = ev.error ? model_error(*ev.error) : Error("codex 没有返回内容");
    return fail(detail::with_exit_detail(std::move(error), output));
  }
  Reply reply;
  reply.text = std::move(ev.messages.back());
  reply.model = model;
  reply.input_tokens = ev.input_tokens;
  reply.output_tokens = ev.output_tokens;
  reply.secs = output.secs;
  return reply;
}

}  // namespace lumivore_core::engine
