#include "cli.h"

#include <gtest/gtest.h>

#include "cli_process_test.h"
#include "testing/temp_env.h"

namespace lumivore_cli {
namespace {

using lumivore_core::testing::ScopedEnv;
using lumivore_core::testing::TempDir;

TEST(ArgsTest, FlagsAndOptionValues) {
  const Args args = {"sessions", "--limit", "--all", "--json", "--limit", "9"};
  EXPECT_TRUE(has_flag(args, "--json"));
  EXPECT_TRUE(has_flag(args, "sessions"));
  EXPECT_FALSE(has_flag(args, "--JSON"));
  EXPECT_EQ(option_value(args, "--limit"), "--all");
  EXPECT_EQ(option_value({"sessions", "--limit"}, "--limit"), std::nullopt);
  EXPECT_EQ(option_value(args, "--days"), std::nullopt);
}

TEST(IntegerOptionTest, SignedParsing) {
  struct Case {
    std::string text;
    std::optional<std::int64_t> value;
    std::string error;
  };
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
  EXPECT_EQ(parse_usize("18446744073709551616").error().to_string(), "number too large to fit in target type");
}

TEST(IntegerOptionTest, DefaultsAndFirstOccurrence) {
  EXPECT_EQ(*i64_option({"sessions"}, "--limit", 20), 20);
  EXPECT_EQ(*i64_option({"sessions", "--limit"}, "--limit", 20), 20);
  EXPECT_EQ(*i64_option({"sessions", "--limit", "3", "--limit", "9"}, "--limit", 20), 3);
  EXPECT_EQ(i64_option({"sessions", "--limit", "abc"}, "--limit", 20).error().to_string(),
            "invalid digit found in string");
  EXPECT_EQ(*usize_option({"backfill", "--jobs", "4"}, "--jobs", 6), 4u);
}

TEST(PrintJsonTest, PrettyInDocumentOrderAndFailedWritesAreErrors) {
  lumivore_core::json::Json doc;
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
  two.context("migration step 2").context("open index");
  EXPECT_EQ(render_error(two), "Error: open index\n\nCaused by:\n    0: migration step 2\n    1: locked");
}

// The built program: usage for no, unknown and mistyped subcommands, exit 0.
TEST(CliProcessTest, UsageForUnknownSubcommands) {
  TempDir dir;
  ScopedEnv env;
  env.set("LUMIVORE_HOME", dir.path().string())
      .set("LUMIVORE_DATA_DIR", (dir / "data").string())
      .unset("LUMIVORE_DB")
      .unset("QW_DB");
  const std::string index = (dir / "data" / "index.db").string();
  const std::string expected = usage_text(index);
  EXPECT_NE(expected.find("\nindex: " + index + "\n"), std::string::npos);
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {}, {"help"}, {"--help"}, {"Scan"}, {"--json", "sessions"}, {"frobnicate", "--limit", "x"}}) {
    SCOPED_TRACE(args.empty() ? "(none)" : args[0]);
    const auto run = testing::run_cli(args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.err, "");
  }
}

TEST(CliProcessTest, UsageNamesTheIndexFromTheEnvironment) {
  TempDir dir;
  ScopedEnv env;
  env.set("LUMIVORE_HOME", dir.path().string()).set("LUMIVORE_DB", (dir / "elsewhere.db").string());
  const auto run = testing::run_cli({});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, usage_text(dir / "elsewhere.db"));
}

}  // namespace
}  // namespace lumivore_cli
