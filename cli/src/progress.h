// Progress of a long pass on stderr. Only a terminal gets the line that
// rewrites itself ("\r") and the line feed that ends it before the summary;
// a pipe or a log file gets the summary alone.
#pragma once

#include <string_view>

namespace lumivore_cli {

class ProgressLine {
 public:
  // Whether stderr is a terminal is asked once, here.
  ProgressLine();

  bool terminal() const { return terminal_; }
  // "\r" and `text`, flushed; nothing off a terminal.
  void show(std::string_view text) const;
  // What ends the progress line before a summary: "\n" on a terminal.
  const char* end() const { return terminal_ ? "\n" : ""; }

 private:
  bool terminal_;
};

}  // namespace lumivore_cli
