/*
 * Tests full_text, which recovers a message's untruncated text by re-reading the log line at the
 * message's offset. A table of cases puts each line second in a three-line log and checks which
 * candidate text is chosen. Further tests check which paths and offsets give nothing. A last test
 * deletes a log after an archive sync, so the text comes from the archived copy, with its blob
 * replaced by an omission marker.
 */
#include "archive/source.h"

#include <gtest/gtest.h>

#include "archive/archive.h"
#include "testing/temp_env.h"

namespace lumivore_core::source {
namespace {

namespace fs = std::filesystem;
using testing::write_file;

model::Message message(model::MsgKind kind, std::string text, std::int64_t offset,
                       std::optional<std::string> detail = std::nullopt) {
  model::Message m;
  m.kind = kind;
  m.text = std::move(text);
  m.detail = std::move(detail);
  m.offset = offset;
  return m;
}

class FullTextTest : public ::testing::Test {
 protected:
  // Points the index at the temp directory, so the archive read_line_at falls back to is
  // dir_/archive.db.
  void SetUp() override { env_.set("LUMIVORE_DB", (dir_ / "index.db").string()).unset("QW_DB"); }

  // A log whose second line is `line`; returns that line's offset.
  std::int64_t write_log(const std::string& line) {
    // The first line is 17 bytes, so the line under test always starts at offset 17; the third
    // line follows so that it ends with its own line feed.
    const std::string first = "{\"first\":\"line\"}\n";
    write_file(log_, first + line + "\n{\"third\":1}\n");
    return static_cast<std::int64_t>(first.size());
  }

  testing::TempDir dir_;
  testing::ScopedEnv env_;
  // The name ends in .jsonl and has no '#', so full_text does not reject it.
  fs::path log_ = dir_ / "s.jsonl";
};

TEST_F(FullTextTest, LongestCandidateThatBeginsWithTheStoredText) {
  const std::string full(1000, 'w');
  struct Case {
    std::string name;
    std::string line;
    model::Message msg;
    std::optional<std::string> want;
  };
  // An empty stored text is a prefix of every string, so the longest wins. A tool call is matched
  // through its detail against the object printed by pretty_clip, which a User message never gets.
  const Case cases[] = {
      {"clipped text", R"({"message":{"content":")" + full + R"("}})",
       message(model::MsgKind::Assistant, full.substr(0, 300) + "…", 0), full},
      // Only the first 400 characters are compared.
      {"needle cut to 400", R"({"content":")" + full + R"("})",
       message(model::MsgKind::User, full.substr(0, 400) + "xyz…", 0), full},
      {"empty text: the longest of all", R"({"a":"short","b":{"c":"a longer text"}})",
       message(model::MsgKind::User, "", 0), "a longer text"},
      {"text blocks joined", R"({"content":[{"type":"text","text":"one"},{"type":"text","text":"two"}]})",
       message(model::MsgKind::Assistant, "one…", 0), "one\ntwo"},
      {"output inside a JSON string", R"({"result":"{\"output\":\"all of the output\",\"code\":0}"})",
       message(model::MsgKind::ToolResult, "all of…", 0), "all of the output"},
      {"equal lengths: the last", R"({"a":"match-1","b":"match-2"})", message(model::MsgKind::User, "match", 0),
       "match-2"},
      {"tool call: its input as indented JSON",
       R"({"content":[{"type":"tool_use","input":{"command":"ls -la","timeout":5}}]})",
       message(model::MsgKind::ToolCall, "ls -la", 0, "{\n  \"command\": \"ls…"),
       "{\n  \"command\": \"ls -la\",\n  \"timeout\": 5\n}"},
      {"tool call without a detail", R"({"a":"x"})", message(model::MsgKind::ToolCall, "x", 0), std::nullopt},
      {"objects count for tool calls only", R"({"a":{"b":1}})", message(model::MsgKind::User, "{", 0),
       std::nullopt},
      {"no match", R"({"a":"other"})", message(model::MsgKind::User, "missing", 0), std::nullopt},
      {"not JSON", "not json", message(model::MsgKind::User, "", 0), std::nullopt},
  };
  for (const Case& c : cases) {
    model::Message m = c.msg;
    // Each case's offset becomes the one write_log returns: 17.
    m.offset = write_log(c.line);
    EXPECT_EQ(full_text(log_, m), c.want) << c.name;
  }
}

// Nothing comes back for a .json name, a '#' in the name, an offset past the end (5000) or below
// zero, or a log that neither exists nor was archived.
TEST_F(FullTextTest, OnlyJsonLinesLogsAndReadableLines) {
  write_file(dir_ / "s.json", "{\"a\":\"text\"}\n");
  EXPECT_EQ(full_text(dir_ / "s.json", message(model::MsgKind::User, "te", 0)), std::nullopt);
  write_file(dir_ / "x#s.jsonl", "{\"a\":\"text\"}\n");
  EXPECT_EQ(full_text(dir_ / "x#s.jsonl", message(model::MsgKind::User, "te", 0)), std::nullopt);
  write_log(R"({"a":"text"})");
  EXPECT_EQ(full_text(log_, message(model::MsgKind::User, "te", 5000)), std::nullopt);
  EXPECT_EQ(full_text(log_, message(model::MsgKind::User, "te", -1)), std::nullopt);
  EXPECT_EQ(full_text(dir_ / "gone.jsonl", message(model::MsgKind::User, "te", 0)), std::nullopt);
}

TEST_F(FullTextTest, GoneLogIsReadFromTheArchiveWithItsBlobsOmitted) {
  const std::string prose(600, 'p');
  std::string blob;
  // 2000 letters are all blob bytes and exceed the 1024-byte minimum, so strip_blobs replaces
  // them. The 600-byte prose is below that minimum and is kept.
  for (int i = 0; i < 2000; ++i) blob += static_cast<char>('A' + i % 26);
  const std::int64_t offset =
      write_log(R"({"message":{"content":[{"type":"tool_use","name":"Write","input":{"description":")" + prose +
                R"(","data":")" + blob + R"("}}]}})");
  {
    auto archive = archive::Archive::open(dir_ / "archive.db");
    ASSERT_TRUE(archive);
    const adapters::FileRef file{log_, fs::file_size(log_), 1, model::Agent::Claude};
    // The log has no files row yet, so sync archives it from offset 0. The scope closes the
    // archive before the log is removed.
    ASSERT_TRUE(archive->sync(std::vector{file}, {}));
  }
  fs::remove(log_);
  const std::string head = "{\n  \"description\": \"" + prose;
  // The detail's trailing "…" is dropped and the rest is cut to 400 characters. That leaves an
  // ASCII prefix of the archived input printed as indented JSON.
  const model::Message m = message(model::MsgKind::ToolCall, "Write", offset, head.substr(0, 450) + "…");
  // The marker reports the stripped string's length in bytes, 2000.
  EXPECT_EQ(full_text(log_, m), head + "\",\n  \"data\": \"[lumivore:omitted 2000 bytes]\"\n}");
}

}  // namespace
}  // namespace lumivore_core::source
