// The AI runner's readers of the agent tools' output, on the output in
// memory: no tool runs (engine_fuzz starts stand-in tools). The input is
// laid out as engine_fuzz's: a byte choosing the engine or the pi tool's
// model listing, a byte choosing how the tool exited, then the tool's
// standard error line and its standard output.
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/utf8.h"
#include "engine/call.h"
#include "engine/engines.h"
#include "engine/models.h"
#include "harness/checks.h"
#include "harness/log_scan.h"

namespace {

using namespace lumivore_fuzz;
namespace engine = lumivore_core::engine;

void check_reply(const lumivore_core::Result<engine::Reply>& reply) {
  if (!reply) {
    check_text(reply.error().to_string());
    return;
  }
  check_text(reply->text);
  check_text(reply->model);
  check(!reply->text.empty());
}

void check_answer(const lumivore_core::Result<engine::StreamedAnswer>& answer) {
  if (!answer) {
    check_text(answer.error().to_string());
    return;
  }
  check(!answer->parts.empty());
  for (const auto& part : answer->parts) {
    check_text(part);
    check(!part.empty());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto [err, out] = split_side(input.substr(2));
  // As the call hands them over: invalid UTF-8 replaced, no code after a
  // signal.
  constexpr std::optional<int> kExits[] = {0, 0, 1, std::nullopt};
  const engine::CallOutput output{lumivore_core::utf8::lossy(out), lumivore_core::utf8::lossy(err),
                                  kExits[static_cast<std::uint8_t>(input[1]) % std::size(kExits)], 0.5};
  constexpr std::string_view kModel = "model-1";
  switch (static_cast<std::uint8_t>(input[0]) % 7) {
    case 0: check_reply(engine::ClaudeCode::read_reply(output, kModel)); break;
    case 1: check_reply(engine::Codex::read_reply(output, kModel)); break;
    case 2: check_reply(engine::Pi::read_reply(output, kModel)); break;
    case 3: check_reply(engine::Grok::read_reply(output, kModel)); break;
    case 4: check_answer(engine::Kimi::read_answer(output)); break;
    case 5: check_answer(engine::OpenCode::read_answer(output)); break;
    default:
      for (const auto& m : engine::parse_pi_models(output.out)) {
        for (const auto* s : {&m.provider, &m.model, &m.third}) check_text(*s);
      }
  }
  return 0;
}
