/*
 * Table-driven tests of the helpers. Each JSON input is parsed by with_value, and the helper's
 * output is compared with an expected text. pretty_clip is checked against the JSON library's
 * pretty output clipped to 800 characters, including a 100000-character text that exercises the
 * early stop. jsonl_files runs on a temporary tree built to hold each case it must reject: wrong
 * case, extra extension, bare extension, a directory named like a log, a pre-epoch time, and links
 * to files and directories.
 */
#include "adapters/helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "base/json.h"
#include "model/text.h"
#include "testing/temp_env.h"

namespace lumivore_core::adapters {
namespace {

namespace fs = std::filesystem;

// Runs `f` on the parsed value of `json`, which lives only for the call.
template <class F>
auto with_value(std::string_view json, F f) {
  logjson::LineParser parser;
  auto v = parser.parse(json);
  EXPECT_TRUE(v) << json;
  return f(*v);
}

// The cases cover null, empty arrays, a plain text, LF joins around empty texts, blocks that add
// nothing, "[image]" running into its neighbours, and non-text values as compact JSON.
TEST(ContentTextTest, FlattensContentValues) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"null", ""},
      {"[]", ""},
      {R"("plain")", "plain"},
      {R"([{"type":"text","text":"a"},{"type":"text","text":""}])", "a\n"},
      {R"([{"type":"text","text":""},{"type":"text","text":"a"}])", "a"},
      {R"([{"type":"text","text":"x"},{"type":"tool_result","content":"y"}])", "x"},
      {R"([{"type":"image"},"x"])", "[image]\nx"},
      {R"(["a",{"type":"image"},"b"])", "a[image]\nb"},
      {R"([{"type":"input_image_url"},{"text":5},7])", "[image]"},
      {R"({"b":[true],"a":1})", R"({"b":[true],"a":1})"},
      {"true", "true"},
      {"12", "12"},
  };
  for (const auto& [json, want] : cases) {
    EXPECT_EQ(with_value(json, [](logjson::Value v) { return content_text(v); }), want) << json;
  }
}

// The cases cover key priority over member order, skipped empty or non-text values, array
// summaries, the first-text fallback, CR/LF trimming, the 160-character clip, and non-object
// inputs.
TEST(InputSummaryTest, PicksTheFirstUsefulMember) {
  const std::string long_command(300, 'c');
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"file_path":"","path":"/p/q"})", "/p/q"},
      {R"({"query":["a",1,"b"]})", "a b"},
      {R"({"command":[],"cmd":[1],"file_path":5,"pattern":"*.cc"})", "*.cc"},
      {R"({"prompt":"p","command":"c"})", "c"},
      {R"({"n":1,"s":"line1\nline2"})", "line1"},
      {R"({"a":"","b":"x"})", ""},
      {R"({"n":1})", R"({"n":1})"},
      {R"({"description":"  two\r\nlines "})", "two"},
      {"{\"command\":\"" + long_command + "\"}", model::clip(long_command, 160)},
      {R"("  hi\nthere")", "hi"},
      {"null", "null"},
      {R"([1,"a"])", R"([1,"a"])"},
  };
  for (const auto& [json, want] : cases) {
    EXPECT_EQ(with_value(json, [](logjson::Value v) { return input_summary(v); }), want) << json;
  }
}

// The last document is far past the writer's limit of 4 * 800 + 4 bytes, so it checks that
// stopping early still yields the same clipped text.
TEST(PrettyClipTest, MatchesTheJsonWriterAndClips) {
  const std::string long_text(100000, 'x');
  const std::vector<std::string> docs = {
      R"({"a":[1,{}],"b":"x\"y\\z\u0001\t","c":{"d":null,"e":[]},"f":-2.5,"g":true,"h":"é"})",
      R"([[],[[1]],{"k":{"k":{}}}])",
      R"("just text")",
      "{\"content\":\"" + long_text + "\",\"after\":1}",
  };
  for (const std::string& doc : docs) {
    const std::string want = model::clip(json::pretty(json::parse(doc).value()), 800);
    EXPECT_EQ(with_value(doc, [](logjson::Value v) { return pretty_clip(v, 800); }), want) << doc.substr(0, 80);
  }
}

TEST(SplitStorePathTest, SplitsAtTheLastHash) {
  using Split = std::optional<std::pair<std::string, std::string>>;
  EXPECT_EQ(split_store_path("/db/state.vscdb#a#b"), (Split{{"/db/state.vscdb#a", "b"}}));
  EXPECT_EQ(split_store_path("x#"), (Split{{"x", ""}}));
  // An invalid byte becomes U+FFFD's three UTF-8 bytes before the split.
  EXPECT_EQ(split_store_path("\xff#id"), (Split{{"\xEF\xBF\xBD", "id"}}));
  EXPECT_EQ(split_store_path("/no/hash"), std::nullopt);
}

TEST(Rfc3339Test, ReadsTextsWithOffsetOnly) {
  auto ms = [](std::string_view json) { return with_value(json, [](logjson::Value v) { return rfc3339_ms(v); }); };
  // An offset of +08:00 and a Z time name the same instant. Digits past milliseconds are dropped:
  // .678999 gives 678. A number or a time without offset gives none.
  EXPECT_EQ(ms(R"("2025-01-02T03:04:05.678+08:00")"), 1'735'758'245'678);
  EXPECT_EQ(ms(R"("2025-01-01T19:04:05.678999Z")"), 1'735'758'245'678);
  EXPECT_EQ(ms("1735758245678"), std::nullopt);
  EXPECT_EQ(ms(R"("2025-01-01T19:04:05")"), std::nullopt);
}

void set_mtime_ms(const fs::path& p, std::int64_t ms) {
  using namespace std::chrono;
  fs::last_write_time(p, file_clock::from_sys(sys_time<milliseconds>(milliseconds(ms))));
}

TEST(JsonlFilesTest, KeepsRegularJsonlFilesOnly) {
  testing::TempDir dir;
  const fs::path root = dir / "root";
  // Only "a.jsonl", "sub/deep/c.jsonl" and "x.jsonl/inner.jsonl" must be found. "a.JSONL",
  // "a.jsonl.bak" and ".jsonl" fail the extension test, "x.jsonl" is a directory and is walked,
  // "old.jsonl" gets a pre-epoch time below, and "elsewhere" is reachable only through a link.
  for (const char* name : {"a.jsonl", "a.JSONL", "a.jsonl.bak", ".jsonl", "x.jsonl/inner.jsonl", "sub/deep/c.jsonl",
                           "old.jsonl", "elsewhere/b.jsonl"}) {
    testing::write_file(name == std::string_view("elsewhere/b.jsonl") ? dir / name : root / name, "{}\n");
  }
  // Rewrites a.jsonl to six bytes so its reported size can be checked.
  testing::write_file(root / "a.jsonl", "12345\n");
  set_mtime_ms(root / "a.jsonl", 1'700'000'000'123);
  set_mtime_ms(root / "old.jsonl", -5000);
  fs::create_symlink(root / "a.jsonl", root / "link.jsonl");
  fs::create_directory_symlink(dir / "elsewhere", root / "linked-dir");
  fs::create_directory_symlink(root, dir / "root-link");

  EXPECT_EQ(file_mtime_ms(fs::last_write_time(root / "old.jsonl")), 0);
  EXPECT_EQ(file_mtime_ms(fs::last_write_time(root / "a.jsonl")), 1'700'000'000'123);

  // Starting at a link to the root must give the same files, since only links below the root are
  // skipped.
  for (const fs::path& start : {root, dir / "root-link"}) {
    std::vector<FileRef> files = jsonl_files(start, model::Agent::Codex);
    std::vector<std::string> names;
    for (const FileRef& f : files) {
      names.push_back(f.path.lexically_relative(start).string());
      EXPECT_EQ(f.agent, model::Agent::Codex);
      if (f.path.filename() == "a.jsonl") {
        EXPECT_EQ(f.size, 6u);
        EXPECT_EQ(f.mtime, 1'700'000'000'123);
      }
    }
    // Sorted because the walk returns the file system's listing order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.jsonl", "sub/deep/c.jsonl", "x.jsonl/inner.jsonl"})) << start;
  }
  EXPECT_TRUE(jsonl_files(dir / "missing", model::Agent::Claude).empty());
}

// The index keys its file rows by the path text, so the text must be the
// root's own followed by one separator per level, whatever form the root has.
TEST(JsonlFilesTest, PathTextIsTheRootJoinedWithEachLevel) {
  testing::TempDir dir;
  const fs::path root = dir / "root";
  testing::write_file(root / "p" / "s" / "subagents" / "a.jsonl", "{}\n");
  // The root with and without a trailing '/' must give the same path text.
  for (const std::string& start : {root.native(), root.native() + "/"}) {
    const std::vector<FileRef> files = jsonl_files(start, model::Agent::Claude);
    ASSERT_EQ(files.size(), 1u) << start;
    EXPECT_EQ(files[0].path.native(), (fs::path(start) / "p" / "s" / "subagents" / "a.jsonl").native()) << start;
  }
}

}  // namespace
}  // namespace lumivore_core::adapters
