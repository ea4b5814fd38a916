#include "base/pty.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <thread>
#include <utility>

namespace lumivore_core::quota {
namespace {

using Clock = std::chrono::steady_clock;

Unexpected os_fail(int code) { return fail(os_error_text(code)); }

// Runs in the forked child, so only async-signal-safe calls: the parent may
// have other threads, whose locks a fork copies in whatever state they are.
[[noreturn]] void exec_child(const char* slave_name, const char* dir, char* const* argv, char* const* envp,
                             int report_fd) {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigaction(SIGPIPE, &dfl, nullptr);

  int err = 0;
  int slave = -1;
  if (setsid() < 0) {
    err = errno;
  } else if ((slave = open(slave_name, O_RDWR)) < 0) {  // the session's controlling terminal from here on
    err = errno;
  } else if (ioctl(slave, TIOCSCTTY, 0) < 0 || dup2(slave, 0) < 0 || dup2(slave, 1) < 0 || dup2(slave, 2) < 0) {
    err = errno;
  } else if (chdir(dir) < 0) {
    err = errno;
  } else {
    if (slave > 2) close(slave);
    execve(argv[0], argv, envp);
    err = errno;
  }
  // The report pipe closes on a successful exec; otherwise the parent reads
  // why the start failed.
  const ssize_t ignored = write(report_fd, &err, sizeof err);
  (void)ignored;
  _exit(127);
}

std::vector<char*> c_strings(const std::vector<std::string>& texts) {
  std::vector<char*> out;
  out.reserve(texts.size() + 1);
  for (const std::string& t : texts) out.push_back(const_cast<char*>(t.c_str()));
  out.push_back(nullptr);
  return out;
}

}  // namespace

Result<PtyChild> PtyChild::spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                                 const std::filesystem::path& dir) {
  if (argv.empty()) return fail("empty command");
  // The master closes on exec, so no other child of this process holds the
  // terminal open; the slave is opened only inside the child.
  UniqueFd master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!master) return os_fail(errno);
  if (::grantpt(master.get()) != 0 || ::unlockpt(master.get()) != 0) return os_fail(errno);
  std::array<char, 128> slave_name{};
  if (const int rc = ::ptsname_r(master.get(), slave_name.data(), slave_name.size()); rc != 0) return os_fail(rc);
  // A size, as a terminal window would have; tools lay out their screen by it.
  struct winsize size {};
  size.ws_row = 24;
  size.ws_col = 80;
  ::ioctl(master.get(), TIOCSWINSZ, &size);

  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return os_fail(errno);
  UniqueFd report_read(report[0]);
  UniqueFd report_write(report[1]);

  const std::vector<char*> args = c_strings(argv);
  const std::vector<char*> envp = c_strings(env);
  const std::string dir_text = dir.string();

  const pid_t pid = ::fork();
  if (pid < 0) return os_fail(errno);
  if (pid == 0) exec_child(slave_name.data(), dir_text.c_str(), args.data(), envp.data(), report_write.get());

  report_write.reset();
  int child_err = 0;
  ssize_t n;
  do {
    n = ::read(report_read.get(), &child_err, sizeof child_err);
  } while (n < 0 && errno == EINTR);
  if (n > 0) {
    int ignored = 0;
    while (::waitpid(pid, &ignored, 0) < 0 && errno == EINTR) {
    }
    return os_fail(child_err);
  }
  PtyChild child;
  child.pid_ = pid;
  child.master_ = std::move(master);
  return child;
}

PtyChild::PtyChild(PtyChild&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), master_(std::move(other.master_)) {}

PtyChild& PtyChild::operator=(PtyChild&& other) noexcept {
  if (this != &other) {
    stop(std::chrono::milliseconds(0));
    pid_ = std::exchange(other.pid_, -1);
    master_ = std::move(other.master_);
  }
  return *this;
}

PtyChild::~PtyChild() { stop(std::chrono::milliseconds(0)); }

void PtyChild::discard_output_for(std::chrono::milliseconds d) {
  const Clock::time_point end = Clock::now() + d;
  std::array<char, 4096> buf;
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) return;
    if (!master_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(left));
      return;
    }
    pollfd p{master_.get(), POLLIN, 0};
    const int rc = ::poll(&p, 1, static_cast<int>(left));
    if (rc < 0 && errno != EINTR) return;
    if (rc <= 0) continue;
    const ssize_t n = ::read(master_.get(), buf.data(), buf.size());
    // EIO once every holder of the terminal's other side has gone.
    if (n <= 0 && !(n < 0 && (errno == EINTR || errno == EAGAIN))) master_.reset();
  }
}

void PtyChild::stop(std::chrono::milliseconds grace) {
  if (pid_ < 0) return;
  ::kill(-pid_, SIGTERM);
  const Clock::time_point end = Clock::now() + grace;
  for (;;) {
    // WNOWAIT: seen but not reaped, so the group id stays reserved.
    siginfo_t info{};
    const int rc = ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT);
    if (rc < 0 && errno != EINTR) break;
    if (rc == 0 && info.si_pid == pid_) break;
    if (Clock::now() >= end) break;
    discard_output_for(std::chrono::milliseconds(20));
  }
  ::kill(-pid_, SIGKILL);
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  master_.reset();
}

}  // namespace lumivore_core::quota
