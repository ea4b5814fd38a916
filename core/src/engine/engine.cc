#include "engine/engine.h"

#include <array>
#include <numeric>

#include "adapters/helpers.h"
#include "engine/engines.h"
#include "engine/tool_output.h"
#include "base/json.h"
#include "base/redact.h"
#include "base/utf8.h"

namespace lumivore_core::engine {

namespace detail {

std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (nl != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    out.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return out;
}

const json::Json* at(const json::Json& value, std::initializer_list<std::string_view> path) {
  const json::Json* v = &value;
  for (std::string_view key : path) {
    if (!v->is_object()) return nullptr;
    auto it = v->find(key);
    if (it == v->end()) return nullptr;
    v = &*it;
  }
  return v;
}

std::optional<std::string> string_at(const json::Json& value, std::initializer_list<std::string_view> path) {
  const json::Json* v = at(value, path);
  if (!v || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

std::int64_t count_at(const json::Json& value, std::initializer_list<std::string_view> path) {
  const json::Json* v = at(value, path);
  return v ? json::as_i64(*v).value_or(0) : 0;
}

std::int64_t count_sum(const json::Json& value,
                       std::initializer_list<std::initializer_list<std::string_view>> paths) {
  std::int64_t sum = 0;
  for (std::initializer_list<std::string_view> path : paths) sum = adapters::saturating_add(sum, count_at(value, path));
  return sum;
}

std::optional<std::string> first_member(const json::Json& value, std::initializer_list<std::string_view> path) {
  const json::Json* v = at(value, path);
  if (!v || !v->is_object() || v->empty()) return std::nullopt;
  return v->begin().key();
}

Error with_exit_detail(Error error, const CallOutput& output) {
  if (!utf8::trim(output.out).empty()) return error;
  std::string first_err;
  for (std::string_view line : lines(output.err)) {
    const std::string_view trimmed = utf8::trim(line);
    if (!trimmed.empty()) {
      first_err = trimmed;
      break;
    }
  }
  const std::string code = output.exit_code ? "Some(" + std::to_string(*output.exit_code) + ")" : "None";
  return Error(error.outermost() + "（退出码 " + code + "）" + first_err);
}

std::string prompt_argument(std::string_view system, std::string_view prompt) {
  return std::string(system) + "\n\n" + redact::redact(std::string(prompt));
}

Reply joined_reply(std::span<const std::string> parts, std::string_view model, std::int64_t input_tokens,
                   std::int64_t output_tokens, double secs) {
  Reply reply;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) reply.text += "\n\n";
    reply.text += parts[i];
  }
  reply.model = model;
  reply.input_tokens = input_tokens;
  reply.output_tokens = output_tokens;
  reply.secs = secs;
  return reply;
}

}  // namespace detail

std::vector<EngineHandle> all() {
  return {std::make_shared<ClaudeCode>(), std::make_shared<Codex>(), std::make_shared<Pi>(),
          std::make_shared<Grok>(),       std::make_shared<Kimi>(),  std::make_shared<OpenCode>()};
}

EngineHandle of(model::Agent agent) {
  for (EngineHandle& engine : all()) {
    if (engine->agent() == agent) return std::move(engine);
  }
  return nullptr;
}

Result<EngineHandle> require_engine(EngineHandle engine, model::Agent agent) {
  if (engine) return engine;
  return fail(std::string(agent.display_name()) + " 还不能在后台运行");
}

namespace {
constexpr std::string_view kFullWidthColon = "：";
constexpr std::array<std::string_view, 2> kRefusalLabels = {kModelErrorLabel, kKimiErrorLabel};
}  // namespace

Error refused(std::string_view label, std::string_view message) {
  return Error(std::string(label) + std::string(kFullWidthColon) + std::string(message));
}

std::optional<std::string> refused_message(const Error& error) {
  const std::string_view cause = error.root_cause();
  for (std::string_view label : kRefusalLabels) {
    if (cause.starts_with(label) && cause.substr(label.size()).starts_with(kFullWidthColon))
      return std::string(cause.substr(label.size() + kFullWidthColon.size()));
  }
  return std::nullopt;
}

Error model_error(std::string_view printed) { return refused(kModelErrorLabel, error_text(printed)); }

std::string error_text(std::string_view printed) {
  const std::string_view trimmed = utf8::trim(printed);
  const std::size_t brace = trimmed.find('{');
  if (brace != std::string_view::npos) {
    if (Result<json::Json> doc = json::parse(trimmed.substr(brace))) {
      std::optional<std::string> message = detail::string_at(*doc, {"error", "message"});
      if (!message) message = detail::string_at(*doc, {"message"});
      if (message) return std::string(trimmed.substr(0, brace)) + *message;
    }
  }
  return std::string(trimmed);
}

std::string failure_reason(const Error& error) {
  if (std::optional<std::string> message = refused_message(error)) return std::move(*message);
  return error.to_string();
}

Result<Reply> test(const Engine& engine, std::string_view model, const std::optional<std::string>& effort) {
  return engine.run(model, effort, "你是 Lumivore 的连通性测试。只回答一个数字，不要解释。", "1+1=?");
}

std::int64_t report_estimate(std::int64_t base, std::span<const std::int64_t> samples) {
  const std::span<const std::int64_t> taken = samples.first(std::min<std::size_t>(samples.size(), 7));
  if (taken.empty()) return 2 * base;
  const std::int64_t sum = std::accumulate(taken.begin(), taken.end(), std::int64_t{0});
  return base + sum / static_cast<std::int64_t>(taken.size());
}

unsigned effort_rank(std::string_view effort) {
  static constexpr std::array<std::string_view, 8> kOrder = {"off",  "minimal", "low", "medium",
                                                             "high", "xhigh",   "max", "ultra"};
  for (unsigned i = 0; i < kOrder.size(); ++i) {
    if (kOrder[i] == effort) return i;
  }
  return 8;
}

std::optional<PiModel> parse_pi_model_line(std::string_view line) {
  const std::vector<std::string_view> cols = utf8::split_white_space(line);
  if (cols.size() < 5 || cols[0] == "provider") return std::nullopt;
  return PiModel{std::string(cols[0]), std::string(cols[1]), std::string(cols[2]), cols[4] == "yes"};
}

}  // namespace lumivore_core::engine
