// The number of jobs and posts handed out but not yet finished on the UI
// thread, so tests and the screenshot tool can wait until views are idle.
#pragma once

#include <chrono>

namespace lumivore::jobs {

int pending_jobs();

// Runs the event loop until no job or post is pending, or the time is up.
// Returns whether everything finished. `kept` jobs may stay running: those a
// caller holds on purpose (a report still being written).
bool wait_until_idle(std::chrono::milliseconds limit = std::chrono::seconds(10), int kept = 0);

namespace detail {
void job_started();
void job_finished();
}  // namespace detail

}  // namespace lumivore::jobs
