/*
 * Runs the kimi command for one prompt and collects its answer from the stream-json lines on
 * stdout. Kimi::run either passes the prompt as an argument or feeds it on standard input.
 * read_answer then gathers the assistant texts and the session id, or builds an error from stderr
 * when there is no text. Token counts come afterwards from that session's wire.jsonl log, found
 * under the adapter's roots and parsed by the usage adapter. Any miss there gives zero counts
 * rather than a failure.
 */
#include <unordered_set>

#include "adapters/helpers.h"
#include "adapters/kimi.h"
#include "engine/call.h"
#include "engine/engines.h"
#include "engine/tool_output.h"
#include "base/utf8.h"

namespace lumivore_core::engine {
namespace {

// The session id comes from the tool's output and becomes a path
// component: one that could leave the session directory is not followed.
bool safe_component(std::string_view id) {
  // Rejects ids such as "a/b" or "../x"; an id with ".." anywhere, like "a..b", is rejected as
  // well.
  return id.find('/') == std::string_view::npos && id.find("..") == std::string_view::npos;
}

std::optional<std::filesystem::path> session_log(const adapters::kimi::Kimi& adapter, const std::string& id) {
  // Each root's immediate entries are tried in turn as the parent of the session directory. The
  // first regular wire.jsonl found wins, and a root that cannot be listed is skipped.
  for (const std::filesystem::path& root : adapter.roots()) {
    std::error_code ec;
    std::filesystem::directory_iterator it(root, ec);
    if (ec) continue;
    for (const std::filesystem::directory_entry& entry : it) {
      const std::filesystem::path log = entry.path() / id / "agents" / "main" / "wire.jsonl";
      if (std::filesystem::is_regular_file(log, ec)) return log;
    }
  }
  return std::nullopt;
}

// Kimi's stream carries no usage; the run's own session log does. Any
// failure here leaves the counts at 0.
detail::TokenCounts wire_log_tokens(const std::optional<std::string>& session_id) {
  if (!session_id || !safe_component(*session_id)) return {};
  const adapters::kimi::Kimi adapter;
  const std::optional<std::filesystem::path> log = session_log(adapter, *session_id);
  if (!log) return {};
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(*log, ec);
  if (ec) return {};
  // Parsed whole from offset 0 with a fresh state, so every usage row in the file is seen.
  Result<model::FileDelta> delta = adapter.parse({*log, size, 0, model::Agent::Kimi}, 0, adapters::ParseState{});
  if (!delta) return {};
  detail::TokenCounts tokens;
  std::unordered_set<std::string_view> seen;
  for (const model::UsageRow& row : delta->usage) {
    // The dedup_key views point into delta->usage, which outlives the set; a row whose key was
    // already seen is counted once.
    if (!seen.insert(row.dedup_key).second) continue;
    // Input sums plain input, both cache-write spans and cache reads, saturating instead of
    // overflowing.
    for (std::int64_t n : {row.input, row.cache_write_5m, row.cache_write_1h, row.cache_read})
      tokens.input = adapters::saturating_add(tokens.input, n);
    tokens.output = adapters::saturating_add(tokens.output, row.output);
  }
  return tokens;
}

// The tool's "error:" line, without the run-prompt preamble it repeats.
Error failure(std::string_view err) {
  for (std::string_view line : detail::lines(err)) {
    std::string_view text = utf8::trim(line);
    // Only the first trimmed line starting with error: is used; "error: failed to run prompt:
    // quota" gives the message "quota".
    if (!text.starts_with("error:")) continue;
    text = utf8::trim(text.substr(6));
    constexpr std::string_view kPreamble = "failed to run prompt:";
    while (text.starts_with(kPreamble)) text.remove_prefix(kPreamble.size());
    return refused(kKimiErrorLabel, utf8::trim(text));
  }
  return Error("kimi 没有返回内容");
}

}  // namespace

std::optional<std::filesystem::path> Kimi::command() const { return find_in_path("kimi"); }

Result<Reply> Kimi::run(std::string_view model, const std::optional<std::string>& /*effort*/, std::string_view system,
                        std::string_view prompt) const {
  const std::optional<std::filesystem::path> program = command();
  if (!program) return fail("找不到 kimi");
  // The system text and the prompt become one text, so the argument and standard-input forms carry
  // the same content.
  std::string prompt_arg = detail::prompt_argument(system, prompt);
  std::vector<std::string> args;
  std::optional<std::string> input;
  if (detail::fits_argument(prompt_arg)) {
    args = {"-p", std::move(prompt_arg), "-m", std::string(model), "--output-format", "stream-json"};
  } else {
    // Too long for one argument: print mode reads the prompt from standard
    // input when none is given.
    args = {"--print", "-m", std::string(model), "--output-format", "stream-json"};
    input = std::move(prompt_arg);
  }
  LV_TRY(const CallOutput output, call(*program, args, input));
  LV_TRY(const StreamedAnswer answer, read_answer(output));
  // Usage is read only after a successful answer, because the session id comes from that answer.
  const detail::TokenCounts tokens = wire_log_tokens(answer.session_id);
  return detail::joined_reply(answer.parts, model, tokens.input, tokens.output, output.secs);
}

Result<StreamedAnswer> Kimi::read_answer(const CallOutput& output) {
  StreamedAnswer answer;
  for (std::string_view line : detail::lines(output.out)) {
    Result<json::Json> parsed = json::parse(line);
    // Lines that fail to parse are skipped rather than failing the run.
    if (!parsed) continue;
    const json::Json& value = *parsed;
    if (detail::string_at(value, {"role"}) == "assistant" && detail::string_at(value, {"content"})) {
      const std::string content = *detail::string_at(value, {"content"});
      const std::string_view trimmed = utf8::trim(content);
      if (!trimmed.empty()) answer.parts.emplace_back(trimmed);
    } else if (detail::string_at(value, {"type"}) == "session.resume_hint") {
      answer.session_id = detail::string_at(value, {"session_id"});
    }
  }
  // With no non-empty assistant text, the error is built from stderr, not stdout.
  if (answer.parts.empty()) return fail(failure(output.err));
  return answer;
}

}  // namespace lumivore_core::engine
