// The tool's documents over the agents' real fixture logs, compared byte for
// byte with the files in cli/testdata/golden/: a change of output must be a
// change of those files. LUMIVORE_WRITE_GOLDEN=1 rewrites them from the tool
// under test (the comparison still runs, against what was just written).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "cli_process_test.h"
#include "testing/temp_env.h"

namespace lumivore_cli {
namespace {

using lumivore_core::testing::ScopedEnv;
using lumivore_core::testing::TempDir;
namespace fs = std::filesystem;

struct Document {
  std::string golden;  // file name below cli/testdata/golden/
  std::vector<std::string> args;
};

std::vector<Document> documents() {
  std::vector<Document> docs = {
      {"stats.txt", {"stats"}},
      {"stats-days.txt", {"stats", "--days", "100000"}},
      {"sessions.txt", {"sessions", "--all", "--limit", "100"}},
      {"sessions-visible.txt", {"sessions"}},
      {"sessions.json", {"sessions", "--all", "--limit", "100", "--json"}},
      {"search.txt", {"search", "hello"}},
      {"search.json", {"search", "mock model", "--json"}},
      {"bill.json", {"bill", "2026-12-15"}},
      {"bill-json.json", {"bill", "2026-12-15", "--json"}},
  };
  const std::pair<std::string, std::string> sessions[] = {
      {"claude", "claude:f1227e58-50ad-43d4-9980-a373def6acd6"},  // with a sub-agent
      {"codex", "codex:01a277fe-4d86-7bd3-acb7-de791d338e92"},
      {"pi", "pi:01a2781b-6e15-743e-bc6d-b2828dc24d73"},  // compacted
      {"opencode", "opencode:ses_d87de7534ffekJ8dUPZyQUI5Bz"},
  };
  const std::pair<std::string, std::vector<std::string>> variants[] = {
      {"show-%.txt", {"show"}},        {"show-%-all.txt", {"show", "--all"}},
      {"show-%.json", {"show", "--json"}}, {"turns-%.txt", {"turns"}},
      {"turns-%.json", {"turns", "--json"}}, {"context-%.txt", {"context"}},
      {"export-%.md", {"export"}},     {"export-%.html", {"export", "--html"}},
  };
  for (const auto& [agent, key] : sessions) {
    for (const auto& [pattern, words] : variants) {
      std::string name = pattern;
      name.replace(name.find('%'), 1, agent);
      std::vector<std::string> args{words[0], key};
      args.insert(args.end(), words.begin() + 1, words.end());
      docs.push_back({std::move(name), std::move(args)});
    }
  }
  return docs;
}

// The parts of a run that change from run to run: the temporary directory,
// elapsed times and the scan's intermediate progress.
std::string stable(std::string text, const fs::path& root) {
  for (std::size_t at = text.find(root.string()); at != std::string::npos; at = text.find(root.string(), at)) {
    text.replace(at, root.string().size(), "<root>");
  }
  static const std::regex elapsed(R"( in [0-9.]+(ns|µs|ms|s)\b)");
  text = std::regex_replace(text, elapsed, " in <elapsed>");
  static const std::regex elapsed_in_parens(R"(\([0-9.]+(ns|µs|ms|s)\))");
  text = std::regex_replace(text, elapsed_in_parens, "(<elapsed>)");
  const std::size_t nl = text.find('\n');
  const std::size_t last_progress = text.rfind('\r', nl);
  if (text.starts_with('\r') && last_progress != std::string::npos) text.erase(0, last_progress);
  return text;
}

std::string run_text(const testing::CliRun& run, const fs::path& root) {
  return "status " + std::to_string(run.status) + "\n--- stdout\n" + stable(run.out, root) + "--- stderr\n" +
         stable(run.err, root);
}

class GoldenOutputTest : public ::testing::Test {
 protected:
  GoldenOutputTest() {
    const fs::path real = lumivore_core::testing::source_dir() / "core/src/adapters/testdata/real";
    // A copy: a store opened in place would leave -wal and -shm files behind.
    fs::copy(real, dir_ / "logs", fs::copy_options::recursive);
    env_.set("HOME", (dir_ / "home").string())
        .set("LUMIVORE_HOME", (dir_ / "home").string())
        .set("LUMIVORE_DATA_DIR", (dir_ / "data").string())
        .set("CLAUDE_CONFIG_DIR", (dir_ / "logs/claude").string())
        .set("CODEX_HOME", (dir_ / "logs/codex").string())
        .set("XDG_DATA_HOME", (dir_ / "logs/opencode").string())
        .set("PI_CODING_AGENT_DIR", (dir_ / "logs/pi").string())
        .set("TZ", "UTC")
        .unset("LUMIVORE_DB")
        .unset("QW_DB")
        .unset("QW_DATA_DIR");
  }

  void expect_golden(const std::string& name, const std::string& actual) {
    const fs::path file = lumivore_core::testing::source_dir() / "cli/testdata/golden" / name;
    if (const char* write = std::getenv("LUMIVORE_WRITE_GOLDEN"); write && std::string(write) == "1") {
      lumivore_core::testing::write_file(file, actual);
    }
    ASSERT_TRUE(fs::exists(file)) << file;
    EXPECT_EQ(actual, lumivore_core::testing::read_file(file)) << name;
  }

  TempDir dir_;
  ScopedEnv env_;
};

TEST_F(GoldenOutputTest, EveryDocumentMatchesItsGoldenFile) {
  expect_golden("scan.txt", run_text(testing::run_cli({"scan"}), dir_.path()));
  expect_golden("scan-again.txt", run_text(testing::run_cli({"scan"}), dir_.path()));
  // The user's store is not the scan's to create.
  EXPECT_FALSE(fs::exists(dir_ / "data/analyses.db"));
  for (const Document& doc : documents()) {
    expect_golden(doc.golden, run_text(testing::run_cli(doc.args), dir_.path()));
  }
}

}  // namespace
}  // namespace lumivore_cli
