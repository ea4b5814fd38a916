/*
 * Keeps a process-wide swim switch, filled lazily from LUMIVORE_SWIM or forced by set_swim, and
 * runs the LUMIVORE_PERF sequence. start floats the window and forces the switch to never. It then
 * schedules the three perf_steps as single-shot timers on context. Each timer sets the switch,
 * logs its line and, on the last step, closes the window.
 */
#include "app_state/perf.h"

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <optional>

#include "base/env.h"

namespace lumivore::perf {

namespace {
// The swim switch; unread until the first swim_mode call.
std::optional<Swim> swim_switch;
}  // namespace

Swim swim_mode() {
  if (!swim_switch) {
    const auto value = lumivore_core::getenv_present("LUMIVORE_SWIM");
    if (value == "never") {
      swim_switch = Swim::Never;
    } else if (value == "always") {
      swim_switch = Swim::Always;
    } else {
      swim_switch = Swim::Auto;
    }
  }
  return *swim_switch;
}

void set_swim(Swim swim) { swim_switch = swim; }
void reset_swim_for_tests() { swim_switch.reset(); }

std::array<PerfStep, 3> perf_steps(const PerfTiming& timing) {
  return {{{timing.idle, "[perf] idle", Swim::Never, false},
           {timing.swim, "[perf] swim", Swim::Always, false},
           {timing.close, "[perf] close", Swim::Never, true}}};
}

bool start(QObject& context, PerfHooks hooks, const PerfTiming& timing) {
  const bool perf = lumivore_core::getenv_present("LUMIVORE_PERF").has_value();
  const bool swim = lumivore_core::getenv_present("LUMIVORE_SWIM").has_value();
  if (!perf && !swim) return false;
  if (hooks.keep_on_top) hooks.keep_on_top();
  if (!perf) return false;
  // The sequence always begins quiet whatever LUMIVORE_SWIM says; the swim step turns swimming on
  // later.
  set_swim(Swim::Never);
  // Shared so all three timer lambdas can still reach the hooks after the by-value parameter is
  // gone.
  auto shared_hooks = std::make_shared<PerfHooks>(std::move(hooks));
  for (const PerfStep& step : perf_steps(timing)) {
    QTimer::singleShot(step.at, &context, [step, shared_hooks] {
      set_swim(step.swim);
      if (shared_hooks->log) shared_hooks->log(step.line);
      if (step.closes_window && shared_hooks->close_window) shared_hooks->close_window();
    });
  }
  return true;
}

}  // namespace lumivore::perf
