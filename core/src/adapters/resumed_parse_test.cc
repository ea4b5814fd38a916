// A log parsed as it grew must leave the index as a parse of the whole log
// does: every fixture log of every agent, cut at line boundaries.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "adapters/adapter.h"
#include "testing/adapter_rows.h"
#include "testing/temp_env.h"

namespace lumivore_core::adapters {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TempDir;

// Fixture logs (below the source tree) and where they go below the home:
// a folder laid out as the agent keeps it, or loose logs, each put at `to`
// with "{n}" replaced by its number (its first line to the file `side`
// beside it, when the agent keeps a document there).
struct Source {
  const char* fixtures;
  const char* to;
  bool loose = false;
  const char* side = "";
};

const Source kSources[] = {
    {"core/src/adapters/testdata/shared/claude", ".claude"},
    {"core/src/adapters/testdata/real/claude", ".claude"},
    {"core/src/adapters/testdata/shared/codex", ".codex"},
    {"core/src/adapters/testdata/real/codex", ".codex"},
    {"core/src/adapters/testdata/shared/pi", ".pi"},
    {"core/src/adapters/testdata/real/pi", ".pi/agent"},
    {"core/src/adapters/testdata/real/omp", ".omp"},
    {"fuzz/corpus/cursor_transcript", ".cursor/projects/tmp-p/agent-transcripts/c0ffee{n}/c0ffee{n}.jsonl", true},
    {"fuzz/corpus/kimi", ".kimi-code/sessions/g1/s-{n}/agents/main/wire.jsonl", true, "../../state.json"},
    {"fuzz/corpus/grok", ".grok/sessions/%2Ftmp%2Fp/s-{n}/updates.jsonl", true, "summary.json"},
    {"fuzz/corpus/dsh", ".dsh/sessions/s-{n}/session.jsonl", true},
    {"fuzz/corpus/codebuddy", ".codebuddy/projects/-tmp-p/5e55i0n-{n}.jsonl", true},
    {"fuzz/corpus/workbuddy", ".workbuddy/projects/-tmp-p/5e55i0n-{n}.jsonl", true},
    {"fuzz/corpus/pi", ".pi/agent/sessions/--tmp-p--/2026-01-01T00-00-00-000Z_01a2{n}.jsonl", true},
    {"core/src/adapters/testdata/pi/current", ".pi/agent/sessions/--tmp-q--/2026-01-01T00-00-00-000Z_01a3{n}.jsonl", true},
};

std::string numbered(std::string to, int n) {
  std::string digits = std::to_string(n);
  digits.insert(0, 4 - std::min<std::size_t>(4, digits.size()), '0');
  for (std::size_t at = to.find("{n}"); at != std::string::npos; at = to.find("{n}")) to.replace(at, 3, digits);
  return to;
}

// The start offsets of the lines after the first: every one for a short
// log, an even sample of a long one (each cut costs two indexes).
std::vector<std::size_t> cuts_of(const std::string& text) {
  std::vector<std::size_t> all;
  for (std::size_t at = text.find('\n'); at != std::string::npos && at + 1 < text.size(); at = text.find('\n', at + 1))
    all.push_back(at + 1);
  constexpr std::size_t kMost = 6;
  if (all.size() <= kMost) return all;
  std::vector<std::size_t> sample;
  for (std::size_t i = 0; i < kMost; ++i) sample.push_back(all[i * (all.size() - 1) / (kMost - 1)]);
  return sample;
}

class ResumedParseTest : public ::testing::TestWithParam<std::size_t> {
 protected:
  ResumedParseTest() {
    env_.set("LUMIVORE_HOME", home_.string())
        .set("HOME", home_.string())
        .set("LUMIVORE_DATA_DIR", (dir_ / "data").string())
        .set("XDG_CONFIG_HOME", (home_ / ".config").string())
        .set("XDG_DATA_HOME", (home_ / ".local/share").string());
    for (const char* name : {"LUMIVORE_DB", "QW_DB", "QW_HOME", "QW_DATA_DIR", "CLAUDE_CONFIG_DIR", "CODEX_HOME",
                             "KIMI_CODE_HOME", "CODEBUDDY_CONFIG_DIR", "DSH_HOME", "PI_CODING_AGENT_DIR",
                             "PI_CODING_AGENT_SESSION_DIR", "PI_CONFIG_DIR"})
      env_.unset(name);
  }

  // Every fixture log in its place below the home.
  void lay_out() {
    const fs::path src = testing::source_dir();
    for (const Source& s : kSources) {
      const fs::path from = src / s.fixtures;
      ASSERT_TRUE(fs::is_directory(from)) << from;
      if (!s.loose) {
        fs::create_directories(home_ / s.to);
        fs::copy(from, home_ / s.to, fs::copy_options::recursive | fs::copy_options::skip_existing);
        continue;
      }
      int n = 0;
      for (const fs::directory_entry& e : fs::directory_iterator(from)) {
        if (e.path().extension() != ".jsonl") continue;
        std::string text = testing::read_file(e.path());
        const fs::path log = home_ / numbered(s.to, n++);
        if (*s.side) {
          const std::size_t nl = text.find('\n');
          testing::write_file((log.parent_path() / s.side).lexically_normal(), text.substr(0, nl));
          text = nl == std::string::npos ? std::string() : text.substr(nl + 1);
        }
        testing::write_file(log, text);
      }
      ASSERT_GT(n, 0) << from;
    }
  }

  TempDir dir_;
  ScopedEnv env_;
  fs::path home_ = dir_ / "home";
};

// One agent a case, so the cases spread over the test entries.
TEST_P(ResumedParseTest, EveryFixtureLogCutAtItsLinesGivesTheRowsOfOneParse) {
  lay_out();
  const auto list = adapters();
  ASSERT_LT(GetParam(), list.size());
  const Adapter& adapter = *list[GetParam()];
  for (const FileRef& file : adapter.discover()) {
    if (file.path.extension() != ".jsonl") continue;  // a store's conversation is read whole
    const std::string text = testing::read_file(file.path);
    testing::TestIndex once(dir_ / "once" / "index.db");
    auto whole = adapter.parse(file, 0, {});
    ASSERT_TRUE(whole) << file.path << ": " << whole.error().to_string();
    once.apply({std::move(whole).value()});
    const std::string expected = once.all_rows();
    for (std::size_t cut : cuts_of(text)) {
      SCOPED_TRACE(file.path.string() + " cut at " + std::to_string(cut));
      fs::remove_all(dir_ / "steps");
      testing::TestIndex steps(dir_ / "steps" / "index.db");
      EXPECT_EQ(testing::parse_in_growths(adapter, file, text, {cut, text.size()}, steps), text.size());
      EXPECT_EQ(steps.all_rows(), expected);
    }
    fs::remove_all(dir_ / "once");
  }
}

INSTANTIATE_TEST_SUITE_P(EveryAgent, ResumedParseTest, ::testing::Range<std::size_t>(0, 12),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           return std::string(adapters()[info.param]->agent().id());
                         });

}  // namespace
}  // namespace lumivore_core::adapters
