/*
 * Runs the pi command-line tool as one engine: it finds the program, builds a non-interactive
 * command line from the model, effort and system prompt, and turns the tool's JSON event lines
 * into one Reply. run assembles the arguments and passes them with the prompt to call, then
 * read_reply scans standard output line by line. The last assistant message with text supplies the
 * reply. An error message reported by the tool is kept, so a run without text reports that error
 * instead of a generic one.
 */
#include <array>
#include <utility>

#include "engine/call.h"
#include "engine/engines.h"
#include "engine/tool_output.h"
#include "base/env.h"
#include "model/settings.h"
#include "base/utf8.h"

namespace lumivore_core::engine {
namespace {

// Listed lowest first, because RunnerChoice::at_lowest_effort takes the front entry ("off" for Pi,
// as the runner test expects).
constexpr std::array<std::string_view, 7> kPiEfforts = {"off", "minimal", "low", "medium", "high", "xhigh", "max"};

// Joins the text parts of message.content with line feeds and trims the result. Parts of another
// type, or without a string "text", are skipped. A missing or non-array content gives an empty
// string, which read_reply treats as no answer.
std::string assistant_text(const json::Json& message) {
  const json::Json* content = detail::at(message, {"content"});
  if (!content || !content->is_array()) return {};
  std::string joined;
  bool first = true;
  for (const json::Json& part : *content) {
    if (detail::string_at(part, {"type"}) != "text") continue;
    std::optional<std::string> text = detail::string_at(part, {"text"});
    if (!text) continue;
    // The separator goes only between kept parts, so skipped parts leave no empty lines behind.
    if (!first) joined += '\n';
    joined += *text;
    first = false;
  }
  return std::string(utf8::trim(joined));
}

// A model text "provider/id" split at its first "/"; no provider without one.
std::pair<std::optional<std::string_view>, std::string_view> provider_and_id(std::string_view model) {
  // Only the first slash splits: "p/m/x" gives provider "p" and id "m/x", and "/m" gives a present
  // but empty provider.
  const std::size_t slash = model.find('/');
  if (slash == std::string_view::npos) return {std::nullopt, model};
  return {model.substr(0, slash), model.substr(slash + 1)};
}

}  // namespace

// A set PI value is the only candidate even when it is unusable, so settings are consulted only
// when PI is unset. A candidate that is not a regular file falls through to the PATH search for
// "pi".
std::optional<std::filesystem::path> pi_program() {
  std::optional<std::string> candidate = env("PI");
  if (!candidate) {
    std::string configured = settings::Settings::load().pi_path;
    if (!configured.empty()) candidate = std::move(configured);
  }
  if (candidate) {
    // The error_code overload turns a failed file check into "not a file" instead of an exception.
    std::error_code ec;
    if (std::filesystem::is_regular_file(*candidate, ec)) return std::filesystem::path(*candidate);
  }
  return find_in_path("pi");
}

std::span<const std::string_view> Pi::effort_levels() const { return kPiEfforts; }

// Reports the model without its provider, so "p/m" is reported as "m".
std::string_view Pi::reported_model(std::string_view model) const { return provider_and_id(model).second; }

Result<Reply> Pi::run(std::string_view model, const std::optional<std::string>& effort, std::string_view system,
                      std::string_view prompt) const {
  const std::optional<std::filesystem::path> program = command();
  // With no program found, the run fails before anything is started.
  if (!program) return fail("找不到 pi");
  // read_reply expects one JSON event per line of standard output, which is why JSON mode is
  // requested.
  std::vector<std::string> args = {"-p", "--mode", "json"};
  const auto [provider, id] = provider_and_id(model);
  // The provider flag is added only when the model text had a slash.
  if (provider) args.insert(args.end(), {"--provider", std::string(*provider)});
  args.insert(args.end(), {"--model", std::string(id)});
  // Without a chosen effort the thinking level is "low".
  args.insert(args.end(), {"--thinking", effort.value_or("low"), "--no-tools", "--no-session", "--no-extensions",
                           "--no-skills", "--no-context-files", "--no-prompt-templates", "--no-themes", "--offline",
                           "--system-prompt", std::string(system)});
  // Errors from call (a failed start or a cancel, for example) return here unchanged.
  LV_TRY(const CallOutput output, call(*program, args, prompt));
  return read_reply(output, model);
}

// Lines that do not parse as JSON are skipped, and only message_end events whose message role is
// assistant count. Each such message that has text replaces the previous reply, so the last one
// wins, and its tokens are the only ones counted.
Result<Reply> Pi::read_reply(const CallOutput& output, std::string_view model) {
  std::optional<Reply> current;
  std::optional<std::string> kept_error;
  for (std::string_view line : detail::lines(output.out)) {
    Result<json::Json> parsed = json::parse(line);
    if (!parsed) continue;
    const json::Json& event = *parsed;
    if (detail::string_at(event, {"type"}) != "message_end" ||
        detail::string_at(event, {"message", "role"}) != "assistant")
      continue;
    // Not null here: the role check above has already found a string at message.role.
    const json::Json& message = *detail::at(event, {"message"});
    // Kept from any assistant message, even one that also had text, and the latest one wins; it is
    // used only when no message gave text.
    if (std::optional<std::string> failed = detail::string_at(message, {"errorMessage"})) kept_error = failed;
    std::string text = assistant_text(message);
    if (text.empty()) continue;
    Reply reply;
    reply.text = std::move(text);
    // The model named by the message takes precedence over the requested one.
    reply.model = detail::string_at(message, {"model"}).value_or(std::string(model));
    reply.input_tokens =
        detail::count_sum(message, {{"usage", "input"}, {"usage", "cacheRead"}, {"usage", "cacheWrite"}});
    reply.output_tokens = detail::count_at(message, {"usage", "output"});
    current = std::move(reply);
  }
  if (current) {
    // The time taken is that of the whole call, not of the chosen message.
    current->secs = output.secs;
    return std::move(*current);
  }
  // When no message gave text, the kept error becomes a model error. Otherwise a generic error is
  // used. with_exit_detail then adds the exit code and the first stderr line when stdout was
  // empty.
  Error error = kept_error ? model_error(*kept_error) : Error("pi 没有返回内容");
  return fail(detail::with_exit_detail(std::move(error), output));
}

}  // namespace lumivore_core::engine
