// The AI runner's readers of the agent tools' output. Stand-in tools (shell
// scripts on the agents' PATH) print what the input says; one engine runs
// per input, or the pi tool's model listing is read. Input: a byte choosing
// the engine or the listing, a byte choosing how the tool exits, then the
// tool's standard error line and its standard output.
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/utf8.h"
#include "engine/call.h"
#include "engine/engine.h"
#include "engine/engines.h"
#include "harness/checks.h"
#include "harness/fuzz_home.h"
#include "harness/log_scan.h"

namespace {

using namespace lumivore_fuzz;
namespace engine = lumivore_core::engine;
namespace fs = std::filesystem;

// Prints $FUZZ_TOOL/out and $FUZZ_TOOL/err, then exits as $FUZZ_TOOL/exit
// says: a number, or "kill" for a signal.
constexpr std::string_view kTool = R"sh(#!/bin/sh
/bin/cat > /dev/null
/bin/cat "$FUZZ_TOOL/out"
/bin/cat "$FUZZ_TOOL/err" >&2
read -r how < "$FUZZ_TOOL/exit"
[ "$how" = kill ] && kill -9 $$
exit "$how"
)sh";

void make_executable(const fs::path& path, std::string_view body) {
  write_file(path, body);
  fs::permissions(path, fs::perms::owner_all);
}

// The stand-in tools and the login shell that names their folder; before
// anything asks for the agents' PATH.
fs::path install_tools() {
  const fs::path root = fuzz_home() / "tools";
  const fs::path bin = root / "bin";
  for (const char* name : {"claude", "codex", "pi", "grok", "kimi", "opencode"}) make_executable(bin / name, kTool);
  make_executable(root / "login-shell", "#!/bin/sh\nprintf %s '" + bin.string() + "'\n");
  ::setenv("SHELL", (root / "login-shell").c_str(), 1);
  ::setenv("FUZZ_TOOL", root.c_str(), 1);
  ::unsetenv("LUMIVORE_PI");
  ::unsetenv("QW_PI");
  check(engine::agent_path() == bin.string());
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fs::path tools = install_tools();
  static const auto engines = engine::all();
  if (size < 2) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t choice = static_cast<std::uint8_t>(input[0]) % (engines.size() + 1);
  constexpr std::string_view kExits[] = {"0", "0", "1", "kill"};
  const auto [err, out] = split_side(input.substr(2));
  write_file(tools / "exit", kExits[static_cast<std::uint8_t>(input[1]) % std::size(kExits)]);
  write_file(tools / "err", err);
  write_file(tools / "out", out);

  const auto limits = engine::Limits::set(std::chrono::seconds(20));
  if (choice == engines.size()) {
    if (auto models = engine::Pi::models()) {
      for (const auto& m : *models) {
        for (const auto* s : {&m.provider, &m.model, &m.third}) check_text(*s);
      }
    } else {
      check_text(models.error().to_string());
    }
    return 0;
  }
  const auto reply = engines[choice]->run("model-1", std::nullopt, "system", "prompt");
  if (reply) {
    check_text(reply->text);
    check_text(reply->model);
    check(!reply->text.empty());
  } else {
    check_text(reply.error().to_string());
  }
  return 0;
}
