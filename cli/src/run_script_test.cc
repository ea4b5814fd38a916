// scripts/run.sh: the set-up and build print to stderr, so the tool's own
// output can be piped. Run on a copy, with stand-ins for the set-up script
// and cmake, so nothing is installed or built.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "cli_process_test.h"
#include "testing/script.h"
#include "testing/temp_env.h"

namespace lumivore_cli {
namespace {

namespace fs = std::filesystem;
using lumivore_core::testing::write_script;

// The set-up's lines and one line per build step reach stderr; the
// configure output and the compiler's messages stay in logs unless a step
// failed, and then the failure is shown and the tool does not run.
TEST(RunScriptTest, OnlyTheToolsOutputGoesToStdout) {
  struct Case {
    const char* name;
    bool build_fails;
    int status;
    std::string out;
    std::string err_start;
  };
  const Case cases[] = {
      {"a build", false, 0, "tool sessions --json\n",
       "all packages present\n[1/2] Building CXX object cli/x.o\n[2/2] Linking CXX executable cli/lumivore-cli\n"},
      {"a failed step", true, 1, "",
       "all packages present\n[1/2] Building CXX object cli/x.o\nFAILED: cli/x.o\nx.cc:1: error: broken\n"},
  };
  for (const Case& c : cases) {
    const lumivore_core::testing::TempDir dir;
    fs::create_directories(dir / "repo" / "scripts");
    for (const char* script : {"run.sh", "release_build.sh"}) {
      fs::copy_file(lumivore_core::testing::source_dir() / "scripts" / script, dir / "repo" / "scripts" / script);
    }
    write_script(dir / "repo" / "scripts" / "setup.sh", "echo 'all packages present'\n");
    // cmake configures noisily and "builds" a tool that echoes its arguments.
    write_script(dir / "bin" / "cmake",
                 std::string("if [ \"$1\" = --build ]; then\n"
                             "  echo '[1/2] Building CXX object cli/x.o'\n"
                             "  echo 'x.cc:1: warning: unused'\n") +
                     (c.build_fails ? "  echo 'FAILED: cli/x.o'\n  echo 'x.cc:1: error: broken'\n  exit 1\n" : "") +
                     "  echo '[2/2] Linking CXX executable cli/lumivore-cli'\n"
                     "  mkdir -p \"$2/cli\"\n"
                     "  printf '#!/bin/sh\\nprintf \"tool %%s\\\\n\" \"$*\"\\n' > \"$2/cli/lumivore-cli\"\n"
                     "  chmod +x \"$2/cli/lumivore-cli\"\n"
                     "else\n"
                     "  echo '-- Configuring done'\n"
                     "fi\n");
    lumivore_core::testing::ScopedEnv env;
    const char* path = std::getenv("PATH");
    env.set("PATH", (dir / "bin").string() + ":" + (path ? path : "/usr/bin:/bin"));
    const auto run = testing::run_program("/bin/bash", {(dir / "repo" / "scripts" / "run.sh").string(), "sessions",
                                                        "--json"});
    EXPECT_EQ(run.status, c.status) << c.name << "\n" << run.err;
    EXPECT_EQ(run.out, c.out) << c.name;
    EXPECT_TRUE(run.err.starts_with(c.err_start)) << c.name << "\n" << run.err;
    EXPECT_EQ(run.err.find("Configuring"), std::string::npos) << c.name;
    EXPECT_EQ(run.err.find("warning"), std::string::npos) << c.name;
  }
}

}  // namespace
}  // namespace lumivore_cli
