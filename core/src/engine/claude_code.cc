#include <array>

#include "engine/call.h"
#include "engine/engines.h"
#include "engine/tool_output.h"
#include "base/utf8.h"

namespace lumivore_core::engine {
namespace {

constexpr std::array<std::string_view, 5> kClaudeEfforts = {"low", "medium", "high", "xhigh", "max"};
constexpr std::string_view kClaudeNoAnswer = "claude 没有返回内容";

// The whole output as one document, else its first line that is one (the
// tool may print a warning before the document).
std::optional<json::Json> document(std::string_view out) {
  if (Result<json::Json> whole = json::parse(utf8::trim(out))) return std::move(*whole);
  for (std::string_view line : detail::lines(out)) {
    if (Result<json::Json> doc = json::parse(line)) return std::move(*doc);
  }
  return std::nullopt;
}

Result<Reply> read_claude_reply(const CallOutput& output, std::string_view requested_model) {
  const std::optional<json::Json> doc = document(output.out);
  if (!doc) return fail(std::string(kClaudeNoAnswer));
  const std::string text(utf8::trim(detail::string_at(*doc, {"result"}).value_or("")));
  const json::Json* is_error = detail::at(*doc, {"is_error"});
  const std::optional<std::string> subtype = detail::string_at(*doc, {"subtype"});
  if ((is_error && is_error->is_boolean() && is_error->get<bool>()) || (subtype && *subtype != "success")) {
    return fail(model_error(!text.empty() ? text : subtype ? *subtype : std::string("未知错误")));
  }
  if (text.empty()) return fail(std::string(kClaudeNoAnswer));
  Reply reply;
  reply.text = text;
  reply.model = detail::first_member(*doc, {"modelUsage"}).value_or(std::string(requested_model));
  reply.input_tokens = detail::count_sum(*doc, {{"usage", "input_tokens"},
                                               {"usage", "cache_creation_input_tokens"},
                                               {"usage", "cache_read_input_tokens"}});
  reply.output_tokens = detail::count_at(*doc, {"usage", "output_tokens"});
  reply.secs = output.secs;
  return reply;
}

}  // namespace

Result<Reply> ClaudeCode::read_reply(const CallOutput& output, std::string_view model) {
  Result<Reply> reply = read_claude_reply(output, model);
  if (!reply) return fail(detail::with_exit_detail(std::move(reply).error(), output));
  return reply;
}

std::optional<std::filesystem::path> ClaudeCode::command() const { return find_in_path("claude"); }

std::span<const std::string_view> ClaudeCode::effort_levels() const { return kClaudeEfforts; }

Result<Reply> ClaudeCode::run(std::string_view model, const std::optional<std::string>& effort,
                              std::string_view system, std::string_view prompt) const {
  const std::optional<std::filesystem::path> program = command();
  if (!program) return fail("找不到 claude");
  std::vector<std::string> args = {"-p",     "--output-format", "json", "--model", std::string(model),
                                   "--no-session-persistence",  "--tools", ""};
  if (effort) {
    args.emplace_back("--effort");
    args.push_back(*effort);
  }
  args.emplace_back("--system-prompt");
  args.emplace_back(system);
  LV_TRY(const CallOutput output, call(*program, args, prompt));
  return read_reply(output, model);
}

}  // namespace lumivore_core::engine
