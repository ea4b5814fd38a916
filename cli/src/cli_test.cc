/*
 * Unit tests for the argument helpers, integer parsing, JSON printing, error rendering and
 * subcommand suggestion, plus process tests that run the built tool through run_cli.
 * CliProcessTest gives each process test its own home and data directory through ScopedEnv, so
 * expected index paths can be computed from the temporary directory. The process tests check the
 * exit status and both streams. They cover usage for every help form, status 2 for unknown
 * subcommands, status 0 when stdout's reader is gone, and status 1 with a message when stdout is a
 * full device.
 */
#include "cli.h"

#include <gtest/gtest.h>

#include "cli_process_test.h"
#include "index/reader.h"
#include "index/writer.h"
#include "testing/temp_env.h"

namespace lumivore_cli {
namespace {

using lumivore_core::testing::ScopedEnv;
using lumivore_core::testing::TempDir;

TEST(ArgsTest, FlagsAndOptionValues) {
  // The first "--limit" is followed by "--all", so option_value returns that word unchanged; the
  // later "9" is never looked at.
  const Args args = {"sessions", "--limit", "--all", "--json", "--limit", "9"};
  EXPECT_TRUE(has_flag(args, "--json"));
  EXPECT_TRUE(has_flag(args, "sessions"));
  EXPECT_FALSE(has_flag(args, "--JSON"));
  EXPECT_EQ(option_value(args, "--limit"), "--all");
  // An option at the end with nothing after it gives nullopt here rather than an error.
  EXPECT_EQ(option_value({"sessions", "--limit"}, "--limit"), std::nullopt);
  EXPECT_EQ(option_value(args, "--days"), std::nullopt);
}

TEST(IntegerOptionTest, SignedParsing) {
  struct Case {
    std::string text;
    std::optional<std::int64_t> value;
    std::string error;
  };
  // Each case gives either a value or the exact error text. The rows cover both int64 limits, a
  // lone sign, blanks, a digit separator, a hex prefix and a doubled sign.
  const Case cases[] = {
      {"5", 5, ""},
      {"+5", 5, ""},
      {"-12", -12, ""},
      {"007", 7, ""},
      {"9223372036854775807", INT64_MAX, ""},
      {"-9223372036854775808", INT64_MIN, ""},
      {"", std::nullopt, "cannot parse integer from empty string"},
      {"abc", std::nullopt, "invalid digit found in string"},
      {"+", std::nullopt, "invalid digit found in string"},
      {"-", std::nullopt, "invalid digit found in string"},
      {" 5", std::nullopt, "invalid digit found in string"},
      {"5 ", std::nullopt, "invalid digit found in string"},
      {"1_000", std::nullopt, "invalid digit found in string"},
      {"0x10", std::nullopt, "invalid digit found in string"},
      {"++5", std::nullopt, "invalid digit found in string"},
      {"9223372036854775808", std::nullopt, "number too large to fit in target type"},
      {"-9223372036854775809", std::nullopt, "number too small to fit in target type"},
      // Digits are checked one by one: the overflow comes before the letter.
      {"99999999999999999999x", std::nullopt, "number too large to fit in target type"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto r = parse_i64(c.text);
    if (c.value) {
      ASSERT_TRUE(r) << r.error().to_string();
      EXPECT_EQ(*r, *c.value);
    } else {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().to_string(), c.error);
    }
  }
}

TEST(IntegerOptionTest, UnsignedTakesNoSign) {
  EXPECT_EQ(*parse_usize("16"), 16u);
  EXPECT_EQ(parse_usize("+6").error().to_string(), "invalid digit found in string");
  EXPECT_EQ(parse_usize("-1").error().to_string(), "invalid digit found in string");
  // 18446744073709551616 is 2^64. The multiply by 10 before the last digit still fits in 64 bits,
  // and adding the final 6 overflows.
  EXPECT_EQ(parse_usize("18446744073709551616").error().to_string(), "number too large to fit in target type");
}

TEST(IntegerOptionTest, DefaultsAndFirstOccurrence) {
  EXPECT_EQ(*i64_option({"sessions"}, "--limit", 20), 20);
  // Only the first "--limit" counts, so the later "9" is ignored.
  EXPECT_EQ(*i64_option({"sessions", "--limit", "3", "--limit", "9"}, "--limit", 20), 3);
  EXPECT_EQ(*usize_option({"backfill", "--jobs", "4"}, "--jobs", 6), 4u);
  // A single-dash option such as "-o" is looked up the same way as "--" options.
  EXPECT_EQ(*option_arg({"export", "k", "-o", "f"}, "-o"), "f");
  EXPECT_EQ(*option_arg({"export", "k"}, "-o"), std::nullopt);
}

// Every bad value names its option and the value given.
TEST(IntegerOptionTest, BadValuesNameTheOption) {
  struct Case {
    Args args;
    std::int64_t min;
    std::string error;
  };
  const Case cases[] = {
      {{"sessions", "--limit"}, 1, "--limit needs a value"},
      {{"sessions", "--limit", "abc"}, 1, "invalid --limit value \"abc\": invalid digit found in string"},
      {{"sessions", "--limit", ""}, 1, "invalid --limit value \"\": cannot parse integer from empty string"},
      {{"sessions", "--limit", "0"}, 1, "invalid --limit value \"0\": must be 1 or more"},
      {{"stats", "--limit", "-1"}, 0, "invalid --limit value \"-1\": must be 0 or more"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    const auto r = i64_option(c.args, "--limit", 20, c.min);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().to_string(), c.error);
  }
  EXPECT_EQ(usize_option({"backfill", "--jobs"}, "--jobs", 6).error().to_string(), "--jobs needs a value");
  // The unsigned parser rejects the sign itself, so this fails as an invalid digit rather than on
  // any minimum.
  EXPECT_EQ(usize_option({"backfill", "--jobs", "-1"}, "--jobs", 6).error().to_string(),
            "invalid --jobs value \"-1\": invalid digit found in string");
}

TEST(PrintJsonTest, PrettyInDocumentOrderAndFailedWritesAreErrors) {
  lumivore_core::json::Json doc;
  // Keys are inserted as "schema" and then "a", and the expected text keeps that order rather than
  // sorting them.
  doc["schema"] = "lumivore.session/1";
  doc["a"] = lumivore_core::json::Json::array({1, 2});
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(print_json(doc, f));
  std::rewind(f);
  char buf[256] = {};
  const std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  EXPECT_EQ(std::string(buf, n), "{\n  \"schema\": \"lumivore.session/1\",\n  \"a\": [\n    1,\n    2\n  ]\n}\n");
  // Opening /dev/full succeeds, but writes to it fail with ENOSPC, whose strerror text is the
  // expected error. The test is skipped where the device does not exist.
  std::FILE* full = std::fopen("/dev/full", "w");
  if (full == nullptr) GTEST_SKIP() << "no /dev/full";
  auto r = print_json(doc, full);
  std::fclose(full);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().to_string(), "No space left on device");
}

TEST(RenderErrorTest, CausedByBlock) {
  EXPECT_EQ(render_error(lumivore_core::Error("no such session")), "Error: no such session");
  lumivore_core::Error one("disk I/O error");
  one.context("open index");
  EXPECT_EQ(render_error(one), "Error: open index\n\nCaused by:\n    disk I/O error");
  lumivore_core::Error two("locked");
  // Each context() call wraps the error outward. The last context added is printed first, and the
  // original error comes last.
  two.context("migration step 2").context("open index");
  EXPECT_EQ(render_error(two), "Error: open index\n\nCaused by:\n    0: migration step 2\n    1: locked");
}

// The built program, with a home and data directory of its own.
class CliProcessTest : public ::testing::Test {
 protected:
  CliProcessTest() {
    // With LUMIVORE_DB and QW_DB unset, the index is expected at data/index.db under the temporary
    // directory, as UsageForHelp checks.
    env.set("LUMIVORE_HOME", dir.path().string())
        .set("LUMIVORE_DATA_DIR", (dir / "data").string())
        .unset("LUMIVORE_DB")
        .unset("QW_DB");
  }
  TempDir dir;
  ScopedEnv env;
};

// The usage on stdout for help in each of its forms.
TEST_F(CliProcessTest, UsageForHelp) {
  const std::string index = (dir / "data" / "index.db").string();
  const std::string expected = usage_text(index);
  EXPECT_NE(expected.find("\nindex: " + index + "\n"), std::string::npos);
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {}, {"help"}, {"--help"}, {"search", "--help"}, {"sessions", "--limit", "x", "--help"}, {"show", "--help"}}) {
    SCOPED_TRACE(args.empty() ? "(none)" : args[0]);
    const auto run = testing::run_cli(args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.err, "");
  }
}

// An unknown subcommand is a usage error (status 2) on stderr, with the
// subcommand that was probably meant.
TEST_F(CliProcessTest, UnknownSubcommandsAreUsageErrors) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"Scan"}, "unknown subcommand \"Scan\" (did you mean \"scan\"?)"},
      {{"sesions", "--limit", "2"}, "unknown subcommand \"sesions\" (did you mean \"sessions\"?)"},
      {{"ai-agnets"}, "unknown subcommand \"ai-agnets\" (did you mean \"ai-agents\"?)"},
      {{"frobnicate", "--limit", "x"}, "unknown subcommand \"frobnicate\""},
      {{"--json", "sessions"}, "unknown subcommand \"--json\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const auto run = testing::run_cli(c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "Error: " + c.err + "; `lumivore-cli help` lists the usage\n");
  }
  // Nothing of the data directory is touched for a typo.
  EXPECT_FALSE(std::filesystem::exists(dir / "data"));
}

TEST(ClosestSubcommandTest, OnlyCloseNamesAreSuggested) {
  // "stat" is one insertion from "stats". "x" and "sc" are short, so only one edit is allowed and
  // nothing comes close enough.
  const std::pair<std::string, std::optional<std::string_view>> cases[] = {
      {"sessions", "sessions"}, {"SESSIONS", "sessions"}, {"sesion", "sessions"}, {"stat", "stats"},
      {"sacn", "scan"},         {"exprot", "export"},     {"x", std::nullopt},    {"sc", std::nullopt},
      {"frobnicate", std::nullopt},
  };
  for (const auto& [typed, expected] : cases) EXPECT_EQ(closest_subcommand(typed), expected) << typed;
}

// A reader that went away ends the run quietly with status 0; a write that
// fails otherwise is reported with status 1, whether the subcommand
// checked its writes (a JSON document) or not (the usage text).
TEST_F(CliProcessTest, OutputThatCannotBeWritten) {
  // An index is created first, so "sessions --json" has one to read and goes on to write its JSON
  // output.
  ASSERT_TRUE(lumivore_core::index::Writer::open(dir / "data" / "index.db"));
  struct Case {
    std::vector<std::string> args;
    testing::Stdout to;
    int status;
    std::string err;
  };
  // A full device gives two different messages. The JSON path reports print_json's own error,
  // while the unchecked usage write is caught at the end as "write standard output".
  const Case cases[] = {
      {{"sessions", "--json"}, testing::Stdout::ClosedPipe, 0, ""},
      {{"help"}, testing::Stdout::ClosedPipe, 0, ""},
      {{"--version"}, testing::Stdout::ClosedPipe, 0, ""},
      {{"sessions", "--json"}, testing::Stdout::DevFull, 1, "Error: No space left on device\n"},
      {{"help"}, testing::Stdout::DevFull, 1, "Error: write standard output: No space left on device\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + (c.to == testing::Stdout::DevFull ? " > /dev/full" : " | (closed)"));
    const auto run = testing::run_cli(c.args, c.to);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
  }
}

TEST_F(CliProcessTest, VersionIsPrinted) {
  const auto run = testing::run_cli({"--version"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, version_text() + "\n");
  EXPECT_TRUE(run.out.starts_with("lumivore-cli ")) << run.out;
  EXPECT_EQ(run.err, "");
}

TEST_F(CliProcessTest, UsageNamesTheIndexFromTheEnvironment) {
  // Setting LUMIVORE_DB after the fixture has run overrides the index path that the usage prints.
  env.set("LUMIVORE_DB", (dir / "elsewhere.db").string());
  const auto run = testing::run_cli({});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, usage_text(dir / "elsewhere.db"));
}

}  // namespace
}  // namespace lumivore_cli
