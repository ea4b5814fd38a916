/*
 * Tests the ui.json preferences, each case against a fresh temporary home. load must return the
 * parsed document or an empty object, and get_bool must accept only a JSON boolean. set_bool must
 * rewrite the file pretty-printed, keep the order of the other members and replace any non-object
 * top level, and a failed write must print one line. Every case builds its own PrefsHome, so no
 * file carries over from one case to the next.
 */
#include "store/prefs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testing/temp_env.h"

namespace lumivore::prefs {
namespace {

using lumivore_core::testing::read_file;
using lumivore_core::testing::ScopedEnv;
using lumivore_core::testing::TempDir;
using lumivore_core::testing::write_file;

// The data directory sits two levels below the temporary home, so on a fresh home ui.json's
// directory does not exist until set_bool creates it.
struct PrefsHome {
  TempDir home;
  ScopedEnv env;
  // This initializer reads home, which works only because home is declared before data and members
  // are initialized in declaration order.
  std::filesystem::path data = home / "nested" / "data";
  PrefsHome() { env.set("HOME", home.path().string()).set("LUMIVORE_DATA_DIR", data.string()); }
  std::filesystem::path file() const { return data / "ui.json"; }
};

TEST(Prefs, LoadReadsOneDocumentElseAnEmptyObject) {
  struct Case {
    const char* name;
    std::optional<std::string> content;
    std::string expected;  // compact
  };
  // "null" and "[1]" come back unchanged: load falls back to an empty object only when the bytes
  // do not parse, and trailing non-whitespace text counts as not parsing while trailing whitespace
  // does not.
  const Case cases[] = {
      {"missing", std::nullopt, "{}"},
      {"empty", "", "{}"},
      {"object", "{\"a\": true}\n \t\r\n", "{\"a\":true}"},
      {"null", "null", "null"},
      {"array", "[1]", "[1]"},
      {"text after the object", "{\"a\": true} x", "{}"},
      {"broken", "{\"a\": ", "{}"},
  };
  for (const Case& c : cases) {
    PrefsHome h;
    if (c.content) write_file(h.file(), *c.content);
    // Compared in compact form, so the file's spacing and the parser's output layout do not
    // matter.
    EXPECT_EQ(lumivore_core::json::compact(load()), c.expected) << c.name;
  }
}

TEST(Prefs, OnlyABooleanReadsAsTrue) {
  const auto doc = lumivore_core::json::parse(R"({"a": true, "b": 1, "c": "true", "d": false})").value();
  EXPECT_TRUE(get_bool(doc, "a"));
  // A number 1, the string "true", the boolean false and a missing key all read as false.
  for (const char* key : {"b", "c", "d", "missing"}) EXPECT_FALSE(get_bool(doc, key)) << key;
  // A document that is not an object also reads as false rather than failing.
  EXPECT_FALSE(get_bool(lumivore_core::json::Json(), "a"));
}

TEST(Prefs, SetBoolRewritesInPlaceKeepingOtherMembersInOrder) {
  struct Case {
    const char* name;
    std::optional<std::string> before;
    std::string after;
  };
  // Every non-object or unparsable start ends as an object holding only the key, written with
  // two-space indentation and no trailing newline.
  const Case cases[] = {
      {"no file: the directory is created", std::nullopt, "{\n  \"sidebar.fold.projects\": true\n}"},
      {"other members survive in order", R"({"z": "text", "sidebar.fold.projects": false, "a": [1]})",
       "{\n  \"z\": \"text\",\n  \"sidebar.fold.projects\": true,\n  \"a\": [\n    1\n  ]\n}"},
      {"null", "null", "{\n  \"sidebar.fold.projects\": true\n}"},
      {"an array", "[1, 2]", "{\n  \"sidebar.fold.projects\": true\n}"},
      {"text after the object", "{\"x\": 1} trailing", "{\n  \"sidebar.fold.projects\": true\n}"},
  };
  for (const Case& c : cases) {
    PrefsHome h;
    if (c.before) write_file(h.file(), *c.before);
    set_bool("sidebar.fold.projects", true);
    EXPECT_EQ(read_file(h.file()), c.after) << c.name;
  }
}

// Setting an existing key changes its value where it stands, and a key that is new goes after the
// existing ones, so sessions stays first.
TEST(Prefs, ToggleTwiceAppendsNewKeysAtTheEnd) {
  PrefsHome h;
  set_bool("sidebar.fold.sessions", true);
  set_bool("sidebar.fold.projects", true);
  set_bool("sidebar.fold.sessions", false);
  EXPECT_EQ(read_file(h.file()), "{\n  \"sidebar.fold.sessions\": false,\n  \"sidebar.fold.projects\": true\n}");
  EXPECT_FALSE(get_bool(load(), "sidebar.fold.sessions"));
  EXPECT_TRUE(get_bool(load(), "sidebar.fold.projects"));
}

TEST(Prefs, AFailedWriteIsPrinted) {
  PrefsHome h;
  // A directory at the file's path makes the output stream fail, and the printed reason is the
  // standard error text for that errno.
  std::filesystem::create_directories(h.file());  // a directory where the file should be
  ::testing::internal::CaptureStderr();
  set_bool("k", true);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "[prefs] " + h.file().string() + ": Is a directory\n");
}

}  // namespace
}  // namespace lumivore::prefs
