// scripts/run.sh: the set-up and build print to stderr, so the tool's own
// output can be piped. Run on a copy, with stand-ins for the set-up script
// and cmake, so nothing is installed or built.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "cli_process_test.h"
#include "testing/script.h"
#include "testing/temp_env.h"

namespace lumivore_cli {
namespace {

namespace fs = std::filesystem;
using lumivore_core::testing::write_script;

TEST(RunScriptTest, OnlyTheToolsOutputGoesToStdout) {
  const lumivore_core::testing::TempDir dir;
  fs::create_directories(dir / "repo" / "scripts");
  fs::copy_file(lumivore_core::testing::source_dir() / "scripts" / "run.sh", dir / "repo" / "scripts" / "run.sh");
  write_script(dir / "repo" / "scripts" / "setup.sh", "echo 'all packages present'\n");
  // cmake configures noisily and "builds" a tool that echoes its arguments.
  write_script(dir / "bin" / "cmake",
               "if [ \"$1\" = --build ]; then\n"
               "  echo '[1/1] Linking CXX executable cli/lumivore-cli'\n"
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
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "tool sessions --json\n");
  EXPECT_EQ(run.err, "all packages present\n-- Configuring done\n[1/1] Linking CXX executable cli/lumivore-cli\n");
}

}  // namespace
}  // namespace lumivore_cli
