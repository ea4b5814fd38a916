#include "output.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace lumivore_cli {

namespace {

// Only async-signal-safe calls: poll and _exit.
extern "C" void on_sigpipe(int) {
  if (stdout_reader_gone()) _exit(0);
}

}  // namespace

bool stdout_reader_gone() {
  pollfd fd{STDOUT_FILENO, POLLOUT, 0};
  return ::poll(&fd, 1, 0) == 1 && (fd.revents & (POLLERR | POLLHUP)) != 0;
}

void end_quietly_on_closed_pipe() {
  struct sigaction action{};
  action.sa_handler = on_sigpipe;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGPIPE, &action, nullptr);
}

std::optional<std::string> finish_stdout() {
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  const int err = errno;
  if (flushed && !std::ferror(stdout)) return std::nullopt;
  if (err == EPIPE || stdout_reader_gone()) return std::nullopt;
  return std::string(err != 0 ? std::strerror(err) : "write error");
}

}  // namespace lumivore_cli
