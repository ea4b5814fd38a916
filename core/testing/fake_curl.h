// Test helper: a stand-in for curl that answers each request by the bearer
// token of its first header (read from standard input, as web::get sends
// them) and keeps every request's arguments and headers for inspection.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "testing/script.h"
#include "testing/temp_env.h"

namespace lumivore_core::testing {

// curl's output for one answer: the status line, the headers, a blank line
// and the body.
inline std::string http(int status, std::string_view body, std::string_view headers = "") {
  return "HTTP/1.1 " + std::to_string(status) + " X\r\n" + std::string(headers) + "\r\n" + std::string(body);
}

class FakeCurl {
 public:
  // Lives in `dir`, which must outlive it.
  explicit FakeCurl(const std::filesystem::path& dir) : dir_(dir / "fake-curl") {
    std::filesystem::create_directories(dir_ / "answers");
    const std::string d = dir_.string();
    // Shell built-ins only, but for the one "cat" of the answer: the
    // readers' tests run it often.
    path_ = write_script(dir_ / "curl", "d='" + d +
                                            "'\n"
                                            "n=0; [ -f \"$d/count\" ] && read n < \"$d/count\"\n"
                                            "n=$((n + 1)); echo $n > \"$d/count\"\n"
                                            "printf '%s\\n' \"$@\" > \"$d/args-$n\"\n"
                                            "h=''\n"
                                            "while IFS= read -r line; do h=\"$h$line\n\"; done\n"
                                            "printf '%s' \"$h\" > \"$d/stdin-$n\"\n"
                                            "for f in \"$d\"/answers/*; do\n"
                                            "  [ -f \"$f\" ] || continue\n"
                                            "  case \"$h\" in \"Authorization: Bearer ${f##*/}\n\"*) cat \"$f\"; exit 0;; esac\n"
                                            "done\n"
                                            "echo 'curl: (7) Failed to connect' >&2\n"
                                            "exit 7\n");
  }

  const std::filesystem::path& path() const { return path_; }

  // What a request with this token gets (a plain token: it names a file).
  // A token without an answer makes curl fail.
  void answer(std::string_view token, std::string_view output) { write_file(dir_ / "answers" / token, output); }

  int count() const {
    if (!std::filesystem::exists(dir_ / "count")) return 0;
    return std::stoi(read_file(dir_ / "count"));
  }
  // The n-th request (from 1): its arguments one a line, and its standard
  // input.
  std::string args(int n) const { return read_file(dir_ / ("args-" + std::to_string(n))); }
  std::string stdin_text(int n) const { return read_file(dir_ / ("stdin-" + std::to_string(n))); }

 private:
  std::filesystem::path dir_;
  std::filesystem::path path_;
};

}  // namespace lumivore_core::testing
