// Fake agent tools for the engine tests: small shell scripts in one
// directory per test process, which the agents' PATH names because $SHELL
// points at a fake login shell that prints it. The agents' PATH is fixed on
// first use for the process, so the directory is too; each test installs
// the tools it needs and points FAKE_LOG at a directory of its own, where
// the generic tool records its arguments, standard input, PATH and working
// directory, and from which it takes the output it prints.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/call.h"
#include "testing/script.h"
#include "testing/temp_env.h"

namespace lumivore_core::testing {

class FakeAgents {
 public:
  static FakeAgents& get() {
    static FakeAgents agents;
    return agents;
  }

  const std::filesystem::path& bin() const { return bin_; }
  // Whether the agents' PATH came from the fake login shell (it would not
  // if something in this process had asked for it before).
  bool in_use() const { return engine::agent_path() == bin_.string(); }

  void install(const std::string& name, std::string_view body) const { write_script(bin_ / name, body); }
  // The tool that records its call and answers from $FAKE_LOG.
  void install_recording(const std::string& name) const { install(name, kRecording); }
  void clear() const {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(bin_, ec)) std::filesystem::remove(entry.path(), ec);
  }

  // Records argv (NUL-terminated), stdin, PATH and the working directory;
  // copies a --prompt-file and its mode; prints $FAKE_LOG/out and
  // $FAKE_LOG/err, runs $FAKE_LOG/then when present, exits with
  // $FAKE_LOG/code (0 when absent).
  static constexpr std::string_view kRecording = R"sh(
for a in "$@"; do printf '%s\0' "$a"; done > "$FAKE_LOG/args"
printf '%s' "$PATH" > "$FAKE_LOG/path"
{ printf '%s|' "$PWD"; pwd -P; } > "$FAKE_LOG/cwd"
PATH=/usr/bin:/bin
cat > "$FAKE_LOG/stdin"
if [ "$1" = --prompt-file ]; then cp "$2" "$FAKE_LOG/prompt"; stat -c %a "$2" > "$FAKE_LOG/prompt_mode"; fi
[ -s "$FAKE_LOG/out" ] && cat "$FAKE_LOG/out"
[ -s "$FAKE_LOG/err" ] && cat "$FAKE_LOG/err" >&2
[ -f "$FAKE_LOG/then" ] && . "$FAKE_LOG/then"
code=0
[ -f "$FAKE_LOG/code" ] && read -r code < "$FAKE_LOG/code"
exit "$code"
)sh";

 private:
  FakeAgents() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "lumivore-agents-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    root_ = tmpl;
    bin_ = root_ / "bin";
    std::filesystem::create_directories(bin_);
    const std::filesystem::path shell = write_script(root_ / "login-shell", "printf %s '" + bin_.string() + "'\n");
    ::setenv("SHELL", shell.c_str(), 1);
  }
  ~FakeAgents() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  std::filesystem::path root_;
  std::filesystem::path bin_;
};

// A test program runs its cases in shares, any of them first: the fake
// tools are set up and the agents' PATH fixed before the program's first
// test, whichever it is and whatever $SHELL it sets.
class FakeAgentsEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    FakeAgents::get();
    static_cast<void>(engine::agent_path());
  }
};
// GoogleTest owns the environments it is given.
inline ::testing::Environment* const kFakeAgentsEnvironment =
    ::testing::AddGlobalTestEnvironment(new FakeAgentsEnvironment);

// A test's own home, data directory, temporary directory and tool log;
// the fake tools emptied.
class FakeAgentTest : public ::testing::Test {
 protected:
  FakeAgentTest() : agents_(FakeAgents::get()) {}

  void SetUp() override {
    ASSERT_TRUE(agents_.in_use()) << "the agents' PATH was fixed before the fake login shell was set";
    agents_.clear();
    std::filesystem::create_directories(dir_ / "tmp");
    std::filesystem::create_directories(dir_ / "log");
    env_.set("TMPDIR", (dir_ / "tmp").string())
        .set("LUMIVORE_HOME", (dir_ / "home").string())
        .set("LUMIVORE_DATA_DIR", (dir_ / "data").string())
        .set("KIMI_CODE_HOME", (dir_ / "kimi").string())
        .set("XDG_DATA_HOME", (dir_ / "xdg").string())
        .set("FAKE_LOG", (dir_ / "log").string());
    for (const char* name : {"LUMIVORE_PI", "QW_PI", "LUMIVORE_AI_MODEL", "QW_AI_MODEL", "LUMIVORE_AI_FALLBACK",
                             "QW_AI_FALLBACK", "QW_HOME", "QW_DATA_DIR"})
      env_.unset(name);
  }

  // What the recording tool prints and how it exits.
  void answer(std::string_view out, std::string_view err = "", int code = 0) {
    write_file(log("out"), out);
    write_file(log("err"), err);
    write_file(log("code"), std::to_string(code));
  }
  // Shell text the recording tool runs after printing.
  void then(std::string_view script) { write_file(log("then"), script); }

  std::filesystem::path log(std::string_view name) const { return dir_ / "log" / name; }
  std::vector<std::string> args() const {
    const std::string raw = read_file(log("args"));
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t nul; (nul = raw.find('\0', start)) != std::string::npos; start = nul + 1)
      out.push_back(raw.substr(start, nul - start));
    return out;
  }
  std::string stdin_text() const { return read_file(log("stdin")); }

  FakeAgents& agents_;
  TempDir dir_;
  ScopedEnv env_;
};

}  // namespace lumivore_core::testing
