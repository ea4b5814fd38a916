/*
 * Keeps log text from driving a terminal and decides how a run ends when standard output fails.
 * terminal_text escapes C0 controls other than line feed and tab, DEL, C1 controls and any byte
 * that starts no valid UTF-8 character, and write_out applies it only to terminals. The SIGPIPE
 * handler and finish_stdout both ask stdout_reader_gone, so a vanished reader ends the run with
 * status 0 while other write errors surface.
 */
#include "output.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/utf8.h"

namespace lumivore_cli {

namespace {

// Only async-signal-safe calls: poll and _exit.
extern "C" void on_sigpipe(int) {
  // On any other broken pipe the handler returns, and the failing write then reports EPIPE to its
  // caller.
  if (stdout_reader_gone()) _exit(0);
}

// The length of the UTF-8 character at `at`; 0 when the bytes there are none.
std::size_t utf8_length(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  // Lead bytes 0x80 to 0xC1 (continuation bytes and overlong two-byte leads) and 0xF5 to 0xFF
  // never start a character, so they give 0; 0xE4 gives 3.
  const std::size_t len = lead < 0x80 ? 1 : lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
  if (len <= 1) return len;
  // A character cut off at the end of the text, such as "\xe4\xbd", gives 0, so each of its bytes
  // is escaped.
  return at + len <= text.size() && lumivore_core::utf8::valid(text.substr(at, len)) ? len : 0;
}

void append_escape(std::string& out, unsigned code) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\x";
  out += kHex[(code >> 4) & 0xF];
  out += kHex[code & 0xF];
}

}  // namespace

std::string terminal_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      if ((byte < 0x20 && byte != '\n' && byte != '\t') || byte == 0x7F) {
        append_escape(out, byte);
      } else {
        out += static_cast<char>(byte);
      }
      ++i;
      continue;
    }
    const std::size_t len = utf8_length(text, i);
    if (len == 0) {
      append_escape(out, byte);
      ++i;
    } else if (byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
      // The length is 2 here, so the second byte exists; "\xc2\x9b" shows as "\x9b", its code
      // point.
      append_escape(out, static_cast<unsigned char>(text[i + 1]));  // C1: U+0080 to U+009F
      i += 2;
    } else {
      out.append(text.substr(i, len));
      i += len;
    }
  }
  return out;
}

bool write_out(std::FILE* out, std::string_view text) {
  if (!::isatty(::fileno(out))) return std::fwrite(text.data(), 1, text.size(), out) == text.size();
  const std::string shown = terminal_text(text);
  return std::fwrite(shown.data(), 1, shown.size(), out) == shown.size();
}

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
