#include "commands/export.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cli_process_test.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/unique_fd.h"
#include "index/reader.h"
#include "index/writer.h"
#include "testing/temp_env.h"

namespace lumivore_cli {
namespace {

using lumivore_core::testing::read_file;
using lumivore_core::testing::ScopedEnv;
using lumivore_core::testing::TempDir;
namespace fs = std::filesystem;

// One session with raw HTML and a key in its texts, in an index of the
// test's own.
class ExportCommandTest : public ::testing::Test {
 protected:
  ExportCommandTest() {
    env_.set("LUMIVORE_HOME", (dir_ / "home").string())
        .set("LUMIVORE_DATA_DIR", (dir_ / "data").string())
        .set("TZ", "UTC")
        .unset("LUMIVORE_DB")
        .unset("QW_DB");
    lumivore_core::model::FileDelta d;
    d.agent = lumivore_core::model::Agent::Codex;
    d.path = "/logs/s.jsonl";
    d.key = "codex:s";
    d.kind = lumivore_core::model::SessionKind::Main;
    d.first_prompt = "ship it";
    d.created_at = 0;
    d.updated_at = 60'000;
    d.full_replace = true;
    const auto add = [&](lumivore_core::model::MsgKind kind, std::string text) {
      lumivore_core::model::MsgRow m;
      m.kind = kind;
      m.text = std::move(text);
      m.ts = 0;
      d.messages.push_back(std::move(m));
    };
    add(lumivore_core::model::MsgKind::User, "ship it");
    add(lumivore_core::model::MsgKind::Assistant, "<script>x()</script>\n\nkey ghp_abcdefghijklmnopqrstuvwxyz0123456789");
    lumivore_core::model::UsageRow u;
    u.dedup_key = "u1";
    u.model = "gpt-5.5";
    u.input = 1000;
    d.usage.push_back(u);
    auto db = lumivore_core::index::Writer::open(dir_ / "data" / "index.db");
    EXPECT_TRUE(db && db->apply({&d, 1}));
  }

  TempDir dir_;
  ScopedEnv env_;
};

TEST_F(ExportCommandTest, MarkdownGoesToStandardOutputAsRendered) {
  for (const auto& args : {std::vector<std::string>{"export", "codex:s"}, {"export", "codex:s", "-o", "/dev/stdout"}}) {
    const auto run = testing::run_cli(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(run.out.starts_with("# ship it\n\nCodex · 01-01 00:00 – 01-01 00:01 · 1000 tokens · API 等价 $0.01\n\n"))
        << run.out;
    EXPECT_NE(run.out.find("&lt;script>x()&lt;/script>\n\nkey ‹redacted:github-token›\n\n"), std::string::npos) << run.out;
    EXPECT_TRUE(run.out.ends_with("‹redacted:github-token›\n\n"));
  }
}

TEST_F(ExportCommandTest, HtmlEscapesRawHtmlAndRedactsKeys) {
  const auto run = testing::run_cli({"export", "codex:s", "--html"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.out.starts_with("<!doctype html>\n")) << run.out;
  EXPECT_NE(run.out.find("<div class=\"reply\">&lt;script&gt;x()&lt;/script&gt;\n<p>key ‹redacted:github-token›</p>\n"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(run.out.find("<script>"), std::string::npos);
}

// The suffix decides only when it is exactly ".html" or ".htm".
TEST_F(ExportCommandTest, OutputFileChoosesTheFormatBySuffix) {
  struct Case {
    std::string name;
    bool html;
  };
  for (const Case& c : {Case{"out.HTML", false}, Case{"page.htm", true}, Case{"page.html", true}, Case{"a.md", false}}) {
    const fs::path out = dir_ / c.name;
    const auto run = testing::run_cli({"export", "codex:s", "-o", out.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(read_file(out).starts_with("<!doctype html>"), c.html) << c.name;
  }
}

TEST_F(ExportCommandTest, FileIsReplacedWholeAndNoTemporaryFileStays) {
  const fs::path out = dir_ / "docs" / "s.md";
  lumivore_core::testing::write_file(out, std::string(100'000, 'o'));
  const auto run = testing::run_cli({"export", "codex:s", "-o", out.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(read_file(out).starts_with("# ship it\n")) << read_file(out);
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(out.parent_path())) ++entries;
  EXPECT_EQ(entries, 1u);
}

// Only a regular file is replaced; a link keeps pointing at its target, and
// a device or FIFO is written in place.
TEST_F(ExportCommandTest, OnlyARegularFileIsReplaced) {
  const fs::path target = dir_ / "docs" / "target.md";
  lumivore_core::testing::write_file(target, "old");
  const fs::path link = dir_ / "link.md";
  fs::create_symlink(target, link);
  const fs::path dangling = dir_ / "dangling.md";
  fs::create_symlink(dir_ / "docs" / "new.md", dangling);
  for (const fs::path& via : {link, dangling}) {
    const auto run = testing::run_cli({"export", "codex:s", "-o", via.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::is_symlink(via)) << via;
    EXPECT_TRUE(read_file(via).starts_with("# ship it\n")) << via;
  }
  EXPECT_TRUE(read_file(target).starts_with("# ship it\n"));

  const auto null = testing::run_cli({"export", "codex:s", "-o", "/dev/null"});
  EXPECT_EQ(null.status, 0) << null.err;
  EXPECT_TRUE(fs::is_character_file("/dev/null"));

  const fs::path fifo = dir_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Open for both ends, so that neither the tool nor the test blocks.
  lumivore_core::UniqueFd reader(::open(fifo.c_str(), O_RDWR | O_NONBLOCK));
  ASSERT_TRUE(reader);
  const auto to_fifo = testing::run_cli({"export", "codex:s", "-o", fifo.string()});
  EXPECT_EQ(to_fifo.status, 0) << to_fifo.err;
  EXPECT_TRUE(fs::is_fifo(fifo));
  char buf[16] = {};
  EXPECT_EQ(::read(reader.get(), buf, 10), 10);
  EXPECT_EQ(std::string(buf), "# ship it\n");
}

TEST_F(ExportCommandTest, FailuresEndTheRun) {
  const fs::path missing = dir_ / "nowhere" / "s.md";
  const auto write = testing::run_cli({"export", "codex:s", "-o", missing.string()});
  EXPECT_EQ(write.status, 1);
  EXPECT_EQ(write.err, "Error: write " + missing.string() + "\n\nCaused by:\n    No such file or directory\n");
  EXPECT_FALSE(fs::exists(dir_ / "nowhere"));

  const auto none = testing::run_cli({"export"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, "Error: usage: lumivore-cli export <session-key> [--html] [-o FILE]\n");
  const auto unknown = testing::run_cli({"export", "codex:nope"});
  EXPECT_EQ(unknown.status, 1);
  EXPECT_EQ(unknown.err, "Error: no such session\n");
  const auto no_file = testing::run_cli({"export", "codex:s", "-o"});
  EXPECT_EQ(no_file.status, 1);
  EXPECT_EQ(no_file.err, "Error: -o needs a value\n");
}

}  // namespace
}  // namespace lumivore_cli
