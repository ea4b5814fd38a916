/*
 * Runs the grok command for one prompt and turns its JSON output into a Reply. Grok::run writes
 * the redacted prompt to a new file in the scratch directory. It then passes that file's path, the
 * model, the system prompt and the optional effort as arguments, and hands the captured output to
 * read_reply. PromptFile ties the file's removal to the end of run, so the file is removed on
 * every return path once it exists. read_grok_reply takes the answer text, model name and token
 * counts from one JSON document, and read_reply adds the exit detail to any failure.
 */
#include <fcntl.h>
#include <unistd.h>

#include <chrono>

#include "engine/call.h"
#include "engine/engines.h"
#include "engine/tool_output.h"
#include "base/redact.h"
#include "base/unique_fd.h"
#include "base/utf8.h"

namespace lumivore_core::engine {
namespace {

constexpr std::string_view kGrokNoAnswer = "grok 没有返回内容";

// The prompt file, removed when the run is over whatever its outcome.
class PromptFile {
 public:
  explicit PromptFile(std::filesystem::path path) : path_(std::move(path)) {}
  ~PromptFile() { ::unlink(path_.c_str()); }
  PromptFile(const PromptFile&) = delete;
  PromptFile& operator=(const PromptFile&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

std::filesystem::path prompt_path(const std::filesystem::path& scratch) {
  // The process id plus the clock's nanosecond count make a repeated name unlikely, and O_EXCL
  // below turns any repeat into an error instead of reusing the file. A clock before the epoch is
  // clamped to 0, so pid 42 at count 7 gives prompt-42-7.txt.
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto nanos = std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count());
  return scratch / ("prompt-" + std::to_string(::getpid()) + "-" + std::to_string(nanos) + ".txt");
}

// Created only if no file (or link) of that name exists, readable by the
// user alone: the scratch directory is below the shared temporary one.
Result<UniqueFd> create_new_file(const std::filesystem::path& path) {
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd) return fail(Error(os_error_text(errno)).context(path.string()));
  return fd;
}

// Loops because write may take only part of the buffer: after 10 of 25 bytes, the remaining 15 are
// written next, and EINTR retries. The descriptor is taken by value and closed here, and a failed
// close is reported too, so the file is complete before grok reads it.
Result<void> write_all(UniqueFd fd, std::string_view content, const std::filesystem::path& path) {
  while (!content.empty()) {
    const ssize_t n = ::write(fd.get(), content.data(), content.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(Error(os_error_text(errno)).context(path.string()));
    }
    content.remove_prefix(static_cast<std::size_t>(n));
  }
  if (fd.close() != 0) return fail(Error(os_error_text(errno)).context(path.string()));
  return {};
}

Result<Reply> read_grok_reply(const CallOutput& output, std::string_view requested_model) {
  // The whole trimmed stdout must be one JSON document; a parse failure gets the no-answer text as
  // context.
  Result<json::Json> parsed = json::parse(utf8::trim(output.out));
  if (!parsed) return fail(std::move(parsed).error().context(std::string(kGrokNoAnswer)));
  const json::Json& doc = *parsed;
  if (detail::string_at(doc, {"type"}) == "error")
    return fail(model_error(detail::string_at(doc, {"message"}).value_or("未知错误")));
  const std::string text(utf8::trim(detail::string_at(doc, {"text"}).value_or("")));
  if (text.empty()) return fail(std::string(kGrokNoAnswer));
  Reply reply;
  reply.text = text;
  // The first member name under modelUsage is taken as the model that answered, falling back to
  // the requested one.
  reply.model = detail::first_member(doc, {"modelUsage"}).value_or(std::string(requested_model));
  // Input counts uncached, cache-read and cache-creation tokens together.
  reply.input_tokens = detail::count_sum(doc, {{"usage", "input_tokens"},
                                              {"usage", "cache_read_input_tokens"},
                                              {"usage", "cache_creation_input_tokens"}});
  reply.output_tokens = detail::count_at(doc, {"usage", "output_tokens"});
  reply.secs = output.secs;
  return reply;
}

}  // namespace

Result<Reply> Grok::read_reply(const CallOutput& output, std::string_view model) {
  Result<Reply> reply = read_grok_reply(output, model);
  if (!reply) return fail(detail::with_exit_detail(std::move(reply).error(), output));
  return reply;
}

std::optional<std::filesystem::path> Grok::command() const { return find_in_path("grok"); }

Result<Reply> Grok::run(std::string_view model, const std::optional<std::string>& effort, std::string_view system,
                        std::string_view prompt) const {
  const std::optional<std::filesystem::path> program = command();
  if (!program) return fail("找不到 grok");
  LV_TRY(const std::filesystem::path scratch, scratch_dir());
  const std::filesystem::path path = prompt_path(scratch);
  // The file becomes ours only after exclusive creation succeeds, so a failed create never removes
  // a file of the same name that was already there.
  LV_TRY(UniqueFd fd, create_new_file(path));
  const PromptFile file(path);  // ours from here on, so ours to remove
  // A write failure returns here, and PromptFile still removes the partial file.
  LV_CHECK(write_all(std::move(fd), redact::redact(std::string(prompt)), path));

  std::vector<std::string> args = {"--prompt-file", path.string(), "-m", std::string(model), "--output-format",
                                   "json", "--system-prompt-override", std::string(system), "--tools", "",
                                   "--no-subagents"};
  // The effort flag is added only when an effort was given.
  if (effort) {
    args.emplace_back("--reasoning-effort");
    args.push_back(*effort);
  }
  LV_TRY(const CallOutput output, call(*program, args, std::nullopt));
  return read_reply(output, model);
}

}  // namespace lumivore_core::engine
