/*
 * Tests for the stored Claude quota: read_window turns one stored window object into a
 * model::Quota, while record and load append readings to claude-quota.jsonl in the data directory
 * and read them back. The store tests point LUMIVORE_DATA_DIR at a temporary directory and clear
 * QW_DATA_DIR, so the results depend on neither being set by the caller. Expectations are compared
 * against exact file text, so key order, number formatting and line endings are all checked
 * directly.
 */
#include "quota/claude.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <limits>

#include "testing/temp_env.h"

namespace lumivore_core::quota::claude {
namespace {

using json::Json;
using testing::read_file;
using testing::write_file;

// Fields in Quota order: timestamp, plan, used percent, window length in minutes, reset time.
model::Quota window(std::int64_t ts, std::string plan, double used, std::int64_t minutes, std::int64_t resets) {
  return model::Quota{model::Agent::Claude, ts, std::move(plan), used, minutes, resets};
}

// A data directory of the test's own.
class ClaudeQuotaStoreTest : public ::testing::Test {
 protected:
  ClaudeQuotaStoreTest() { env_.set("LUMIVORE_DATA_DIR", dir_.path().string()).unset("QW_DATA_DIR"); }
  std::filesystem::path history() const { return dir_ / "claude-quota.jsonl"; }

  testing::TempDir dir_;
  testing::ScopedEnv env_;
};

// Only a numeric "used" is required; anything else yields no window, including a non-object
// document. A "resets_at" that is not a whole number within int64 becomes 0 instead of rejecting
// the window: 17.5, 2^63 and the string "99" all read as 0, while -7 is kept as given.
TEST(ClaudeQuotaWindow, ReadsStoredWindows) {
  const struct {
    std::string_view json;
    std::int64_t minutes;
    std::optional<model::Quota> want;
  } cases[] = {
      {R"({"used": 42, "resets_at": 99})", 300, window(7, "pro", 42.0, 300, 99)},
      {R"({"used": 12.5, "resets_at": 17.5})", 10080, window(7, "pro", 12.5, 10080, 0)},
      {R"({"used": 5, "resets_at": -7})", 300, window(7, "pro", 5, 300, -7)},
      {R"({"used": -3})", 300, window(7, "pro", -3, 300, 0)},
      {R"({"used": 5, "resets_at": 9223372036854775808})", 300, window(7, "pro", 5, 300, 0)},
      {R"({"used": 5, "resets_at": "99"})", 300, window(7, "pro", 5, 300, 0)},
      {R"({"used": "42", "resets_at": 99})", 300, std::nullopt},
      {R"({"resets_at": 99})", 300, std::nullopt},
      {"null", 300, std::nullopt},
      {"[1]", 300, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    // The timestamp 7 and plan "pro" come from the caller, not from the JSON, so every expected
    // window carries them.
    EXPECT_EQ(read_window(7, "pro", json::parse(c.json).value(), c.minutes), c.want);
  }
}

// Keys are written as ts, plan, week, five_hour, scoped, with "model" after the scoped numbers. A
// whole "used" such as 50 is written as 50.0, and absent windows leave no key at all. The bare
// reading shows that an empty plan is still written.
TEST_F(ClaudeQuotaStoreTest, RecordWritesOneCompactLineInKeyOrder) {
  Reading full{window(1000, "max", 12.5, 10080, 111), window(1000, "max", 50, 300, 222),
               ScopedWindow{"Opus", window(1000, "max", 3, 10080, 333)}};
  ASSERT_TRUE(record(full));
  Reading bare{window(2000, "", 100, 10080, 0), std::nullopt, std::nullopt};
  ASSERT_TRUE(record(bare));
  EXPECT_EQ(read_file(history()),
            R"({"ts":1000,"plan":"max","week":{"used":12.5,"resets_at":111},)"
            R"("five_hour":{"used":50.0,"resets_at":222},"scoped":{"used":3.0,"resets_at":333,"model":"Opus"}})"
            "\n"
            R"({"ts":2000,"plan":"","week":{"used":100.0,"resets_at":0}})"
            "\n");
  // Reading back both lines must reproduce the same values.
  EXPECT_EQ(load(), (std::vector<Reading>{full, bare}));
}

// An existing file keeps its content and gains one line. A file the call creates under umask 0022
// ends up 0644, readable by group and others. The umask is restored after each call so later tests
// see the old value.
TEST_F(ClaudeQuotaStoreTest, RecordAppendsToExistingFileWithOpenPermissions) {
  write_file(history(), "kept\n");
  const mode_t old = ::umask(0022);
  ASSERT_TRUE(record(Reading{window(5, "p", 1, 10080, 0), {}, {}}));
  ::umask(old);
  EXPECT_EQ(read_file(history()), "kept\n{\"ts\":5,\"plan\":\"p\",\"week\":{\"used\":1.0,\"resets_at\":0}}\n");
  std::filesystem::remove(history());
  ::umask(0022);
  ASSERT_TRUE(record(Reading{window(5, "p", 1, 10080, 0), {}, {}}));
  ::umask(old);
  struct stat st{};
  ASSERT_EQ(::stat(history().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

// NaN has no JSON form, so it becomes null.
TEST_F(ClaudeQuotaStoreTest, NonFiniteUseIsWrittenAsNull) {
  ASSERT_TRUE(record(Reading{window(5, "p", std::numeric_limits<double>::quiet_NaN(), 10080, 1), {}, {}}));
  EXPECT_EQ(read_file(history()), R"({"ts":5,"plan":"p","week":{"used":null,"resets_at":1}})"
                                  "\n");
}

// The error text is the file path followed by the system's message for the failed open.
TEST_F(ClaudeQuotaStoreTest, RecordFailsWhenTheDirectoryIsMissing) {
  env_.set("LUMIVORE_DATA_DIR", (dir_ / "missing").string());
  Result<void> r = record(Reading{window(5, "p", 1, 10080, 0), {}, {}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().to_string(), (dir_ / "missing" / "claude-quota.jsonl").string() + ": No such file or directory");
}

// A line without a usable "week" is skipped even if its other windows are valid, as the ts 40 line
// shows. So are empty lines, non-JSON, arrays, a null "used", and a ts that is a string, a
// fraction or beyond int64. A bad plan or a bad "five_hour" only drops that part: plan 7 reads as
// "". A "scoped" without a model is dropped, and one with a model but no reset gets 0.
TEST_F(ClaudeQuotaStoreTest, LoadSkipsBadLinesAndSortsStably) {
  write_file(history(),
             // Kept, in time order; the two at ts 20 keep the file's order.
             R"({"ts":30,"plan":"a","week":{"used":3,"resets_at":1}})"
             "\n"
             R"({"ts":20,"plan":7,"week":{"used":2},"five_hour":{"used":"x"}})"
             "\n"
             R"({"ts":20,"week":{"used":2.5},"five_hour":{"used":9,"resets_at":4},"scoped":{"used":1}})"
             "\r\n"
             R"({"ts":10,"plan":"b","week":{"used":1,"resets_at":2},"scoped":{"used":6,"model":"Sonnet"}})"
             "\n"
             // Skipped.
             "\n"
             "not json\n"
             R"({"ts":40,"five_hour":{"used":1},"scoped":{"used":1,"model":"M"}})"
             "\n"
             R"({"ts":"50","week":{"used":1}})"
             "\n"
             R"({"ts":60.5,"week":{"used":1}})"
             "\n"
             R"({"ts":9223372036854775808,"week":{"used":1}})"
             "\n"
             R"({"ts":70,"week":{"used":null}})"
             "\n"
             R"([{"ts":80,"week":{"used":1}}])"
             "\n"
             // No line feed at the end of the file.
             R"({"ts":15,"plan":"c","week":{"used":5,"resets_at":6}})");
  // Readings are sorted by ts, and the two at 20 keep their file order. The \r\n line and the
  // final line without a line feed are both read.
  const std::vector<Reading> want = {
      {window(10, "b", 1, 10080, 2), std::nullopt, ScopedWindow{"Sonnet", window(10, "b", 6, 10080, 0)}},
      {window(15, "c", 5, 10080, 6), std::nullopt, std::nullopt},
      {window(20, "", 2, 10080, 0), std::nullopt, std::nullopt},
      {window(20, "", 2.5, 10080, 0), window(20, "", 9, 300, 4), std::nullopt},
      {window(30, "a", 3, 10080, 1), std::nullopt, std::nullopt},
  };
  EXPECT_EQ(load(), want);
}

// An absent file and a directory at the file's path both give an empty list, not an error.
TEST_F(ClaudeQuotaStoreTest, MissingOrUnreadableFileLoadsNothing) {
  EXPECT_TRUE(load().empty());
  std::filesystem::create_directory(history());
  EXPECT_TRUE(load().empty());
}

}  // namespace
}  // namespace lumivore_core::quota::claude
