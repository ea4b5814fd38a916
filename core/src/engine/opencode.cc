/*
 * Runs OpenCode as an engine and returns its reply: `opencode run` is called with JSON output,
 * read_answer collects the text parts, the session id and any error from the streamed events, and
 * the token counts come afterwards from OpenCode's databases, since the run output carries no
 * usage. run depends on read_answer to supply the session id that database_tokens needs to find
 * the rows. Each database is tried in the adapter's root order, first with the newer table and
 * then the older one.
 */
#include "adapters/helpers.h"
#include "adapters/opencode.h"
#include "adapters/store_ro.h"
#include "engine/call.h"
#include "engine/engines.h"
#include "engine/tool_output.h"
#include "base/utf8.h"

namespace lumivore_core::engine {
namespace {

// The newer layout stores one row per message with its type as a column.
constexpr std::string_view kNewLayoutQuery =
    "SELECT data FROM session_message WHERE session_id = ?1 AND type = 'assistant'";
// The older layout keeps the role inside the JSON data, hence json_extract.
constexpr std::string_view kOldLayoutQuery =
    "SELECT data FROM message WHERE session_id = ?1 AND json_extract(data, '$.role') = 'assistant'";

// The data texts of the query's rows; none when it cannot run.
std::vector<std::string> rows(sqlite::Connection& conn, std::string_view sql, const std::string& session_id) {
  std::vector<std::string> out;
  Result<sqlite::Statement> stmt = conn.prepare(sql);
  // A missing table fails here and yields no rows, which lets the caller fall back to the other
  // layout.
  if (!stmt) return out;
  stmt->bind(1, session_id);
  for (;;) {
    Result<bool> row = stmt->step();
    // A failing step drops the rows read so far, so a half-read session never counts.
    if (!row) return {};
    if (!*row) break;
    // Rows whose data is NULL are skipped.
    if (std::optional<std::string> text = stmt->opt_text(0)) out.push_back(std::move(*text));
  }
  return out;
}

// OpenCode's run output carries no usage; its databases do, under the
// session id of the run. The first database with rows is summed.
detail::TokenCounts database_tokens(const std::optional<std::string>& session_id) {
  // Without a session id no rows can be matched, so the counts stay zero.
  if (!session_id) return {};
  const adapters::opencode::OpenCode adapter;
  for (const std::filesystem::path& db : adapter.roots()) {
    Result<sqlite::Connection> conn = adapters::store_ro::open(db);
    if (!conn) continue;
    std::vector<std::string> data = rows(*conn, kNewLayoutQuery, *session_id);
    // Only when the newer table gives nothing is the older one asked.
    if (data.empty()) data = rows(*conn, kOldLayoutQuery, *session_id);
    // A database with no rows for the session passes the search on to the next root.
    if (data.empty()) continue;
    detail::TokenCounts sum;
    for (const std::string& text : data) {
      Result<json::Json> doc = json::parse(text);
      if (!doc) continue;
      const json::Json* tokens = detail::at(*doc, {"tokens"});
      if (!tokens) continue;
      // Input adds cache reads and writes, output adds reasoning; for example tokens {input 10,
      // cache {read 5, write 2}, output 3, reasoning 4} give input 17 and output 7, with sums that
      // stop at the maximum instead of overflowing.
      sum.input = adapters::saturating_add(
          sum.input, detail::count_sum(*tokens, {{"input"}, {"cache", "read"}, {"cache", "write"}}));
      sum.output = adapters::saturating_add(sum.output, detail::count_sum(*tokens, {{"output"}, {"reasoning"}}));
    }
    // The first database with rows decides, even when none of its rows held a tokens object.
    return sum;
  }
  return {};
}

}  // namespace

std::optional<std::filesystem::path> OpenCode::command() const { return find_in_path("opencode"); }

Result<Reply> OpenCode::run(std::string_view model, const std::optional<std::string>& effort, std::string_view system,
                            std::string_view prompt) const {
  const std::optional<std::filesystem::path> program = command();
  if (!program) return fail("找不到 opencode");
  std::string model_arg(model);
  // The effort travels inside the model option after "#", so "glm-4.6" with effort high becomes
  // "glm-4.6#high".
  if (effort) model_arg += "#" + *effort;
  std::string prompt_arg = detail::prompt_argument(system, prompt);
  std::vector<std::string> args = {"run", "--standalone", "--format", "json", "-m", std::move(model_arg)};
  std::optional<std::string_view> input;
  if (detail::fits_argument(prompt_arg)) {
    args.push_back(std::move(prompt_arg));
  } else {
    // Too long for one argument: `run` appends what it reads from standard
    // input to its message, after a line feed.
    args.emplace_back(system);
    input = prompt;
  }
  // A call that cannot start or is stopped fails the run before any output is read.
  LV_TRY(const CallOutput output, call(*program, args, input));
  LV_TRY(const StreamedAnswer answer, read_answer(output));
  // A reply without a session id still succeeds, with zero tokens.
  const detail::TokenCounts tokens = database_tokens(answer.session_id);
  return detail::joined_reply(answer.parts, model, tokens.input, tokens.output, output.secs);
}

Result<StreamedAnswer> OpenCode::read_answer(const CallOutput& output) {
  std::vector<std::string> parts;
  std::optional<std::string> session_id;
  std::optional<std::string> kept_error;
  for (std::string_view line : detail::lines(output.out)) {
    Result<json::Json> parsed = json::parse(line);
    if (!parsed) continue;
    const json::Json& event = *parsed;
    // The first event that carries a sessionID fixes it for the whole run.
    if (!session_id) session_id = detail::string_at(event, {"sessionID"});
    const std::optional<std::string> type = detail::string_at(event, {"type"});
    if (type == "error") {
      std::optional<std::string> message = detail::string_at(event, {"error", "data", "message"});
      if (!message) message = detail::string_at(event, {"error", "message"});
      if (!message) message = detail::string_at(event, {"message"});
      // Each error event replaces the one kept before, and an error without any message clears it.
      kept_error = message ? std::optional<std::string>(error_text(*message)) : std::nullopt;
    } else if (type == "text") {
      if (std::optional<std::string> text = detail::string_at(event, {"part", "text"})) {
        const std::string_view trimmed = utf8::trim(*text);
        // Text parts are trimmed, and parts holding only whitespace are dropped.
        if (!trimmed.empty()) parts.emplace_back(trimmed);
      }
    }
  }
  // An error event counts only when no text came back; it then becomes a model error, otherwise a
  // generic one, and either way carries the exit detail of the call.
  if (parts.empty()) {
    Error error = kept_error ? model_error(*kept_error) : Error("opencode 没有返回内容");
    return fail(detail::with_exit_detail(std::move(error), output));
  }
  return StreamedAnswer{std::move(parts), std::move(session_id)};
}

}  // namespace lumivore_core::engine
