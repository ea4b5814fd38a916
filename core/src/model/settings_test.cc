/*
 * Tests Settings on disk and in memory: load in a temporary data directory chosen through
 * LUMIVORE_DATA_DIR (first run, an earlier install, unusable files, failed writes), parse over a
 * table of byte strings, the exact text that save writes, and the includes and reads_quota
 * queries. The fixture points the variable at a fresh directory before each test. A test that
 * needs another directory calls use_data_dir, so the paths it builds and the directory load reads
 * stay the same. Stderr is captured around load where a report is expected and compared as a whole
 * line.
 */
#include "model/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>

#include "testing/temp_env.h"

namespace lumivore_core::settings {
namespace {

namespace fs = std::filesystem;
using model::Agent;
using testing::read_file;
using testing::write_file;

// The exact bytes a first run writes: keys in field order, two-space indentation, and no
// compatibility keys, because ai is null.
constexpr std::string_view kFirstRunFile = R"({
  "onboarded": false,
  "agents_off": [],
  "quota": [
    {
      "agent": "codex",
      "read": true,
      "menubar": true
    },
    {
      "agent": "claude",
      "read": false,
      "menubar": true
    },
    {
      "agent": "grok",
      "read": false,
      "menubar": true
    }
  ],
  "claude_auto_renew": false,
  "menubar_tokens": true,
  "ai": null,
  "fallback_ai": null,
  "ai_last_test": null,
  "pi_path": "",
  "auto_daily": false
})";

// The defaults with the pi choice that files without "onboarded" get.
Settings earliest(std::string model = "openai-codex/gpt-6-luna") {
  Settings s;
  // The default model matches what parse gives a file without "onboarded" and without a usable
  // "ai_model", as in the "{}" and "[1, 2]" cases.
  s.ai = AiChoice{"pi", std::move(model), "low"};
  return s;
}

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test starts with QW_DATA_DIR unset and LUMIVORE_DATA_DIR at data_, a directory that
    // does not exist yet, so load meets a first run unless the test prepares files.
    env_.unset("QW_DATA_DIR").set("LUMIVORE_DATA_DIR", data_.string());
  }
  // Changes data_ and the variable together, so files the test writes under data_ are the ones
  // load and save see.
  void use_data_dir(const fs::path& dir) {
    data_ = dir;
    env_.set("LUMIVORE_DATA_DIR", dir.string());
  }

  testing::TempDir tmp_;
  // tmp_ must be declared before data_, because this initializer reads it and members are built in
  // declaration order.
  fs::path data_ = tmp_ / "data";
  testing::ScopedEnv env_;
};

TEST_F(SettingsTest, FirstRunWritesTheFirstRunFile) {
  // The first load both returns the first-run record and saves it, and the save's temporary file
  // has been renamed away.
  EXPECT_EQ(Settings::load(), Settings::first_run());
  EXPECT_EQ(read_file(data_ / "settings.json"), kFirstRunFile);
  EXPECT_FALSE(fs::exists(data_ / "settings.json.tmp"));
  // The next start reads the file back instead of running first again.
  write_file(data_ / "index.db", "");
  // With a marker of an earlier install now present, the saved file is parsed; it still equals
  // first_run because its onboarded is false.
  EXPECT_EQ(Settings::load(), Settings::first_run());
}

TEST_F(SettingsTest, DataOfAnEarlierInstallGivesDefaultsAndWritesNothing) {
  // Each marker file gets its own fresh directory under tmp_, so no earlier iteration's file can
  // cause the next one's result.
  for (const char* name : {"index.db", "analyses.db", "archive.db", "claude-quota.jsonl"}) {
    SCOPED_TRACE(name);
    use_data_dir(tmp_ / name / "data");
    write_file(data_ / name, "x");
    // The result is parse("{}"), which gives the pi choice of earliest(), not the plain defaults.
    EXPECT_EQ(Settings::load(), earliest());
    EXPECT_FALSE(fs::exists(data_ / "settings.json"));
  }
}

TEST_F(SettingsTest, UnreadableFileGivesDefaultsAndIsLeftAlone) {
  // A directory where the file belongs exists but cannot be read as a file.
  fs::create_directories(data_ / "settings.json");
  ::testing::internal::CaptureStderr();
  const Settings s = Settings::load();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(s, Settings());
  // The line names the path and ends with the system's error text for reading a directory.
  EXPECT_EQ(err, "[settings] read " + (data_ / "settings.json").string() + ": Is a directory\n");
  // Nothing is removed or replaced, and no first-run save is tried.
  EXPECT_TRUE(fs::is_directory(data_ / "settings.json"));
  EXPECT_FALSE(fs::exists(data_ / "settings.json.tmp"));
}

// A file that would cost the user their choices, or hang or swamp the
// start, is named on stderr and left as it is; the defaults apply.
TEST_F(SettingsTest, AFileThatCannotBeUsedIsReportedAndKept) {
  const fs::path file = data_ / "settings.json";
  struct Case {
    const char* name;
    std::function<void()> make;
    std::string message;  // after "[settings] "
  };
  // Valid JSON padded with 1 << 20 spaces, so only its size, just over 1 MB, makes it unusable.
  const std::string big = "{\"agents_off\": [\"codex\"]" + std::string(1 << 20, ' ') + "}";
  const Case cases[] = {
      {"trailing comma", [&] { write_file(file, "{\n  \"agents_off\": [\"codex\"],\n}"); },
       file.string() +
           ": parse error at line 3, column 1: syntax error while parsing object key - unexpected '}'; expected "
           "string literal; ignored, the defaults apply until it is mended"},
      {"byte-order mark", [&] { write_file(file, "\xEF\xBB\xBF{}"); },
       file.string() + ": a byte-order mark at line 1, column 1; ignored, the defaults apply until it is mended"},
      {"fifo", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, "read " + file.string() + ": not a regular file"},
      {"over 1 MB", [&] { write_file(file, big); }, "read " + file.string() + ": larger than 1 MB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(data_);
    fs::create_directories(data_);
    // Each case rebuilds data_ from nothing before making its one bad file, so cases cannot see
    // each other's files.
    c.make();
    const auto before = fs::status(file).type();
    // Only a regular file is read for the later comparison, because opening a FIFO with no writer
    // for reading would block.
    const std::string bytes = before == fs::file_type::regular ? read_file(file) : "";
    ::testing::internal::CaptureStderr();
    const Settings s = Settings::load();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[settings] " + c.message + "\n");
    EXPECT_EQ(s, Settings());
    // The file's type is unchanged: the FIFO stays a FIFO and the regular files stay regular.
    EXPECT_EQ(fs::status(file).type(), before);
    // The bytes are also unchanged, so load never rewrites a file it could not use.
    if (before == fs::file_type::regular) EXPECT_EQ(read_file(file), bytes);
    EXPECT_FALSE(fs::exists(data_ / "settings.json.tmp"));
  }
}

TEST_F(SettingsTest, FailedFirstRunSaveIsReportedAndFirstRunStillReturned) {
  // A regular file in the path makes creating data_ fail with "Not a directory".
  write_file(tmp_ / "file", "");
  use_data_dir(tmp_ / "file" / "data");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Settings::load(), Settings::first_run());
  // The failed first-run save is only reported, with the error text and no path, and load still
  // returns the first-run record.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[settings] Not a directory\n");
}

TEST(SettingsParseTest, Cases) {
  // Returns a copy of the base record, Settings() unless given, with the change applied.
  const auto with = [](std::function<void(Settings&)> change, Settings s = Settings()) {
    change(s);
    return s;
  };
  // Whole-file failures (bad JSON, a byte-order mark, bad UTF-8, or a wrongly typed ordinary
  // field) give Settings(). Files without "onboarded" are read as the earliest kind and get a pi
  // choice. A bad ai, fallback_ai or ai_last_test clears only that field.
  const struct {
    std::string_view name;
    std::string bytes;
    Settings want;
  } cases[] = {
      {"zero bytes", "", Settings()},
      {"trailing text", R"({"onboarded": false} x)", Settings()},
      {"truncated", R"({"onboarded": false)", Settings()},
      {"byte-order mark", "\xEF\xBB\xBF{}", Settings()},
      {"bad UTF-8", "{\"pi_path\": \"\xFF\"}", Settings()},
      {"empty object, white space after", "{} \t\r\n", earliest()},
      {"not an object", "[1, 2]", earliest()},
      {"only onboarded", R"({"onboarded": false})", with([](Settings& s) { s.onboarded = false; })},
      {"earliest kind, fallback equal to model",
       R"({"ai_model": "  m1 ", "ai_thinking": "", "ai_fallback": "m1"})", earliest("m1")},
      {"earliest kind with fallback", R"({"ai_model": "m1", "ai_thinking": " high ", "ai_fallback": " m2 "})",
       with([](Settings& s) {
         // " high " from ai_thinking is trimmed and used for both choices.
         s.ai = AiChoice{"pi", "m1", "high"};
         // The fallback is dropped only when it equals the model; here " m2 " is trimmed and kept
         // as a second pi choice.
         s.fallback_ai = AiChoice{"pi", "m2", "high"};
       })},
      {"earliest kind, keys of other kinds", R"({"ai_model": 5, "ai_thinking": null, "ai_fallback": {"a": 1}})",
       earliest()},
      {"earliest kind replaces stored choices",
       R"({"ai": {"agent": "codex", "model": "x"}, "fallback_ai": {"agent": "codex", "model": "y"}})", earliest()},
      {"older fallback name",
       R"({"onboarded": true, "ai_fallback": {"agent": "codex", "model": "gpt", "effort": "high"}})",
       with([](Settings& s) { s.fallback_ai = AiChoice{"codex", "gpt", "high"}; })},
      {"older fallback name, not a choice", R"({"onboarded": true, "ai_fallback": "m2"})", Settings()},
      {"older fallback name, newer key wins",
       R"({"onboarded": true, "fallback_ai": null, "ai_fallback": {"agent": "codex", "model": "gpt"}})",
       Settings()},
      {"quota normalised",
       R"({"onboarded": true, "quota": [{"agent": "grok", "read": false, "menubar": false},
           {"agent": "kimi", "read": true, "menubar": true}, {"agent": "grok", "read": true, "menubar": true},
           {"agent": "codex", "read": false, "menubar": true, "extra": 1}]})",
       with([](Settings& s) {
         // The first grok and codex entries stay in their order, kimi and the later grok are
         // dropped, the extra key is ignored, and the missing claude is appended with read false
         // and menubar true.
         s.quota = {{"grok", false, false}, {"codex", false, true}, {"claude", false, true}};
       })},
      {"empty quota list", R"({"onboarded": true, "quota": []})",
       with([](Settings& s) { s.quota = {{"codex", false, true}, {"claude", false, true}, {"grok", false, true}}; })},
      {"ai not a choice", R"({"onboarded": true, "ai": "codex", "pi_path": "/p", "agents_off": ["kimi", "kimi"]})",
       with([](Settings& s) {
         // The bad ai is dropped alone; pi_path and the duplicate agents_off ids survive as
         // written.
         s.pi_path = "/p";
         s.agents_off = {"kimi", "kimi"};
       })},
      {"ai without model", R"({"onboarded": true, "ai": {"agent": "codex"}, "auto_daily": false})",
       with([](Settings& s) { s.auto_daily = false; })},
      {"effort null or missing", R"({"onboarded": true, "ai": {"agent": "a", "model": "m", "effort": null},
           "fallback_ai": {"agent": "b", "model": "n"}})",
       with([](Settings& s) {
         // A null effort and a missing effort both come out as no effort.
         s.ai = AiChoice{"a", "m", std::nullopt};
         s.fallback_ai = AiChoice{"b", "n", std::nullopt};
       })},
      {"effort of another kind", R"({"onboarded": true, "ai": {"agent": "a", "model": "m", "effort": 1}})",
       Settings()},
      {"quota entry without menubar", R"({"onboarded": false, "quota": [{"agent": "codex", "read": true}]})",
       Settings()},
      {"pi_path null without onboarded", R"({"pi_path": null, "ai_model": "m3"})", earliest("m3")},
      {"agents_off holding a number", R"({"onboarded": true, "agents_off": ["a", 1], "auto_daily": false})",
       Settings()},
      {"onboarded of another kind", R"({"onboarded": "yes", "auto_daily": false})", Settings()},
      {"test with fractional at", R"({"onboarded": true, "ai_last_test": {"at": 1.5, "secs": 2, "tokens": 3}})",
       Settings()},
      {"test with at beyond 64 bits",
       R"({"onboarded": true, "ai_last_test": {"at": 9223372036854775808, "secs": 2, "tokens": 3}})", Settings()},
      {"test with null secs", R"({"onboarded": true, "ai_last_test": {"at": 1, "secs": null, "tokens": 3}})",
       Settings()},
      {"whole test", R"({"onboarded": true, "ai_last_test": {"at": 1700000000000, "secs": 2, "tokens": -3}})",
       with([](Settings& s) { s.ai_last_test = AiTest{1700000000000, 2.0, -3}; })},
      {"unknown key", R"({"onboarded": true, "theme": "dark"})", Settings()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // SCOPED_TRACE puts the case name on any failure, because the rows are not otherwise told
    // apart.
    EXPECT_EQ(Settings::parse(c.bytes), c.want);
  }
}

TEST_F(SettingsTest, SaveWritesPrettyFileWithCompatibilityKeys) {
  Settings s;
  s.agents_off = {"kimi"};
  s.quota = {{"claude", true, false}, {"codex", false, true}, {"grok", true, true}};
  // The quotes in the model must come out escaped in the file.
  s.ai = AiChoice{"pi", "openai/m \"q\"", std::nullopt};
  s.fallback_ai = AiChoice{"codex", "gpt", "high"};
  s.ai_last_test = AiTest{1700000000000, 2.0, 42};
  s.pi_path = "/Users/é/pi\\bin\t\x01";
  // The data directory does not exist yet; save_to creates it.
  ASSERT_TRUE(s.save_to(data_));
  // With ai on the pi agent, ai_model repeats its model and ai_thinking is "low" even though its
  // effort is null. Both are appended after the record's own keys.
  EXPECT_EQ(read_file(data_ / "settings.json"), R"({
  "onboarded": true,
  "agents_off": [
    "kimi"
  ],
  "quota": [
    {
      "agent": "claude",
      "read": true,
      "menubar": false
    },
    {
      "agent": "codex",
      "read": false,
      "menubar": true
    },
    {
      "agent": "grok",
      "read": true,
      "menubar": true
    }
  ],
  "claude_auto_renew": true,
  "menubar_tokens": true,
  "ai": {
    "agent": "pi",
    "model": "openai/m \"q\"",
    "effort": null
  },
  "fallback_ai": {
    "agent": "codex",
    "model": "gpt",
    "effort": "high"
  },
  "ai_last_test": {
    "at": 1700000000000,
    "secs": 2.0,
    "tokens": 42
  },
  "pi_path": "/Users/é/pi\\bin\t\u0001",
  "auto_daily": true,
  "ai_model": "openai/m \"q\"",
  "ai_thinking": "low"
})");
  // Because the file has "onboarded", the compatibility keys do not replace the stored ai on load.
  EXPECT_EQ(Settings::load(), s);

  // Now only the fallback is a pi choice, so the file carries ai_fallback with its model and no
  // ai_model or ai_thinking.
  s.ai = AiChoice{"codex", "gpt", std::nullopt};
  s.fallback_ai = AiChoice{"pi", "m2", "high"};
  ASSERT_TRUE(s.save());
  const std::string text = read_file(data_ / "settings.json");
  EXPECT_TRUE(text.ends_with("\"auto_daily\": true,\n  \"ai_fallback\": \"m2\"\n}")) << text;
  // A string ai_fallback next to "onboarded" is not a choice and leaves fallback_ai as stored.
  EXPECT_EQ(Settings::load(), s);
}

TEST_F(SettingsTest, RoundTripsAndDropsUnknownKeys) {
  write_file(data_ / "settings.json", R"({"onboarded": false, "menubar_tokens": false, "theme": "dark"})");
  Settings s = Settings::load();
  ASSERT_TRUE(s.save());
  // Keys the record has no field for are lost on the first save.
  EXPECT_EQ(read_file(data_ / "settings.json").find("theme"), std::string::npos);
  EXPECT_EQ(Settings::load(), s);
  EXPECT_FALSE(Settings::load().menubar_tokens);

  // NaN cannot be written as a JSON number, so secs is written as null.
  s.ai_last_test = AiTest{1, std::numeric_limits<double>::quiet_NaN(), 2};
  ASSERT_TRUE(s.save());
  EXPECT_NE(read_file(data_ / "settings.json").find("\"secs\": null"), std::string::npos);
  // A null secs clears ai_last_test on the next load and leaves the other fields alone.
  EXPECT_EQ(Settings::load().ai_last_test, std::nullopt);
}

TEST_F(SettingsTest, SaveFailuresAreReturned) {
  write_file(tmp_ / "file", "");
  Result<void> r = Settings().save_to(tmp_ / "file" / "data");
  ASSERT_FALSE(r);
  // The directory cannot be created below a regular file; the error carries the system's text.
  EXPECT_EQ(r.error().to_string(), "Not a directory");

  // The rename cannot replace a directory; the temporary file stays behind.
  fs::create_directories(data_ / "settings.json");
  r = Settings().save_to(data_);
  ASSERT_FALSE(r);
  // The failed rename is reported as a single error with no wrapping context.
  EXPECT_EQ(r.error().chain().size(), 1u);
  EXPECT_TRUE(fs::is_directory(data_ / "settings.json"));
  EXPECT_TRUE(fs::exists(data_ / "settings.json.tmp"));
}

TEST(SettingsQueryTest, IncludesAndReadsQuota) {
  Settings s;
  s.agents_off = {"codex", "Claude"};
  s.quota = {{"codex", true, true}, {"claude", false, true}};
  EXPECT_FALSE(s.includes(Agent::Codex));
  EXPECT_TRUE(s.includes(Agent::Claude));  // ids match case-sensitively
  EXPECT_TRUE(s.reads_quota(Agent::Codex));
  EXPECT_FALSE(s.reads_quota(Agent::Claude));
  // An agent without a quota entry reads no quota.
  EXPECT_FALSE(s.reads_quota(Agent::Kimi));
  // The defaults read every agent's quota, the first-run record only Codex's.
  EXPECT_TRUE(Settings().reads_quota(Agent::Grok));
  EXPECT_FALSE(Settings::first_run().reads_quota(Agent::Grok));
}

}  // namespace
}  // namespace lumivore_core::settings
