// Measuring the application's own cost: LUMIVORE_SWIM fixes whether the
// sprites swim, and LUMIVORE_PERF runs a timed sequence (quiet, swimming,
// then the main window closes) with one line on stderr at each step.
#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <string>

class QObject;

namespace lumivore::perf {

enum class Swim { Never, Always, Auto };

// Reads LUMIVORE_SWIM on the first call ("never" or "always" exactly, else
// auto) and keeps the answer; UI thread only.
Swim swim_mode();
void set_swim(Swim swim);
// Forgets the stored answer, so the next call reads the variable again.
void reset_swim_for_tests();

struct PerfTiming {
  std::chrono::milliseconds idle{60000};
  std::chrono::milliseconds swim{90000};
  std::chrono::milliseconds close{120000};
};

struct PerfStep {
  std::chrono::milliseconds at;  // from the start of the sequence
  std::string line;
  Swim swim;
  bool closes_window;
};

std::array<PerfStep, 3> perf_steps(const PerfTiming& timing);

struct PerfHooks {
  std::function<void()> keep_on_top;   // the open main window floats
  std::function<void()> close_window;  // closes the main window if one is open
  std::function<void(const std::string&)> log;
};

// The launch's last step. Either variable keeps the window on top; with
// LUMIVORE_PERF the swim switch goes to never and the steps are run by
// timers in `context`. Returns whether the sequence was started.
bool start(QObject& context, PerfHooks hooks, const PerfTiming& timing = {});

}  // namespace lumivore::perf
