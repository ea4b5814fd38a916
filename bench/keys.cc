// Resolving a keystroke along a focus path and offering the action to the
// handlers on it: the work behind every key press, well under a millisecond.
#include <benchmark/benchmark.h>

#include <array>

#include "commands/action_handler.h"
#include "commands/dispatch.h"
#include "commands/key_map.h"

namespace {

using lumivore::commands::Action;
using lumivore::commands::ActionHandler;
using lumivore::commands::ActionKind;
using lumivore::style::KeyContext;

class Takes : public ActionHandler {
 public:
  explicit Takes(ActionKind kind) : kind_(kind) {}
  bool handle_action(const Action& action) override { return action.kind() == kind_; }

 private:
  ActionKind kind_;
};

void BM_ResolveAndOffer(benchmark::State& state) {
  const std::array<KeyContext, 2> path{KeyContext::List, KeyContext::Workbench};
  Takes list(ActionKind::SelectNext);
  Takes workbench(ActionKind::ToggleHideSession);
  Takes app(ActionKind::Quit);
  const std::array<ActionHandler*, 2> handlers{&list, &workbench};
  // The last global binding: the longest walk through the table.
  const QKeyCombination key(Qt::ControlModifier, Qt::Key_W);
  for (auto _ : state) {
    const auto action = lumivore::commands::resolve_keystroke(key, path);
    benchmark::DoNotOptimize(action);
    benchmark::DoNotOptimize(lumivore::commands::offer(handlers, &app, Action::unit(*action)));
  }
}
BENCHMARK(BM_ResolveAndOffer);

}  // namespace

BENCHMARK_MAIN();
