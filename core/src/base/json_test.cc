#include "base/json.h"

#include <gtest/gtest.h>

#include "base/logjson.h"
#include "base/utf8.h"

namespace lumivore_core {
namespace {

TEST(JsonTest, PrettyKeepsOrderAndReplacesBadUtf8) {
  json::Json doc = json::Json::object();
  doc["z"] = 1;
  doc["a"] = "x\xFFy";
  EXPECT_EQ(json::pretty(doc), "{\n  \"z\": 1,\n  \"a\": \"x\xEF\xBF\xBDy\"\n}");
  EXPECT_EQ(json::compact(doc), "{\"z\":1,\"a\":\"x\xEF\xBF\xBDy\"}");
}

// A parse error quotes the bytes it stopped at; the message stays valid
// UTF-8 even when they end inside a character.
TEST(JsonTest, ParseErrorsAreValidUtf8) {
  for (std::string_view text : {"t\xC3\xA9", "{\"a\":\xE2\x82\xAC}", "[1,\xF0\x9F\x98\x80"}) {
    const Result<json::Json> parsed = json::parse(text);
    ASSERT_FALSE(parsed) << text;
    EXPECT_TRUE(utf8::valid(parsed.error().to_string())) << parsed.error().to_string();
  }
}

TEST(JsonTest, StrictIntegers) {
  auto doc = json::parse(R"({"i":5,"f":5.5,"big":18446744073709551615,"s":"5","neg":-3})");
  ASSERT_TRUE(doc);
  EXPECT_EQ(json::get_i64(*doc, "i"), 5);
  EXPECT_EQ(json::get_i64(*doc, "neg"), -3);
  EXPECT_EQ(json::get_i64(*doc, "f"), std::nullopt);
  EXPECT_EQ(json::get_i64(*doc, "big"), std::nullopt);
  EXPECT_EQ(json::get_i64(*doc, "s"), std::nullopt);
  EXPECT_EQ(json::get_i64(*doc, "missing"), std::nullopt);
  EXPECT_FALSE(json::parse("{} x"));
}

TEST(LogJsonTest, StrictAccessorsAndCompact) {
  logjson::LineParser parser;
  auto v = parser.parse(R"({"n":9223372036854775808,"m":7,"t":"x","o":{"b":1, "a":[1, 2]}})");
  ASSERT_TRUE(v);
  EXPECT_EQ(logjson::get_i64(*v, "n"), std::nullopt);
  EXPECT_EQ(logjson::get_i64(*v, "m"), 7);
  EXPECT_EQ(logjson::get_str(*v, "m"), std::nullopt);
  EXPECT_EQ(logjson::get_str(*v, "t"), "x");
  EXPECT_EQ(logjson::compact(*logjson::get(*v, "o")), R"({"b":1,"a":[1,2]})");
  EXPECT_FALSE(parser.parse("{\"a\":"));
}

// A line with invalid UTF-8 is read with each invalid sequence replaced by
// U+FFFD; the repair never makes a line that is not JSON into one.
TEST(LogJsonTest, InvalidUtf8IsRepairedBeforeTheLineIsRead) {
  struct Case {
    std::string_view line;
    std::optional<std::string_view> text;  // member "a", none when the line is refused
  };
  const Case cases[] = {
      {"{\"a\":\"\xFF\"}", "\xEF\xBF\xBD"},
      {"{\"a\":\"caf\xC3\"}", "caf\xEF\xBF\xBD"},                  // cut inside a character
      {"{\"a\":\"x\xED\xA0\x80y\"}", "x\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDy"},  // a surrogate
      {"{\"a\":\"ok \xE2\x9C\x93\"}\n", "ok \xE2\x9C\x93"},
      {"{\"a\":\"x\"}\xFF", std::nullopt},  // a bad byte outside the value
      {"\xFF{\"a\":\"x\"}", std::nullopt},
  };
  logjson::LineParser parser;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::optional<logjson::Value> v = parser.parse(c.line);
    if (!c.text) {
      EXPECT_FALSE(v);
      continue;
    }
    ASSERT_TRUE(v);
    EXPECT_EQ(logjson::get_str(*v, "a"), *c.text);
  }
}

// An integer beyond 64 bits reads as null and the rest of the record stands;
// digits inside strings and numbers that fit are left as they are.
TEST(LogJsonTest, IntegersBeyondSixtyFourBitsReadAsNull) {
  struct Case {
    std::string_view line;
    std::optional<std::string_view> compact;  // none when the line is refused
  };
  const Case cases[] = {
      {R"({"n":265252859812191058636308480000000,"t":"x"})", R"({"n":null,"t":"x"})"},
      {R"({"n":18446744073709551616})", R"({"n":null})"},
      {R"({"n":18446744073709551615})", R"({"n":18446744073709551615})"},
      {R"({"n":-9223372036854775809,"m":-9223372036854775808})", R"({"n":null,"m":-9223372036854775808})"},
      {R"({"a":[1,99999999999999999999999,2.5e40],"s":"99999999999999999999999 \"q\""})",
       R"({"a":[1,null,2.5e+40],"s":"99999999999999999999999 \"q\""})"},
      {R"({"n":000000000000000000000000001})", std::nullopt},  // leading zeros stay invalid
      {"{\"n\":99999999999999999999999,\"t\":\"caf\xC3\"}", "{\"n\":null,\"t\":\"caf\xEF\xBF\xBD\"}"},
      {R"({"n":99999999999999999999999)", std::nullopt},
  };
  logjson::LineParser parser;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::optional<logjson::Value> v = parser.parse(c.line);
    if (!c.compact) {
      EXPECT_FALSE(v);
      continue;
    }
    ASSERT_TRUE(v);
    EXPECT_EQ(logjson::compact(*v), *c.compact);
  }
}

// An escaped NUL reads as U+FFFD in every text, keys too; an escaped
// backslash before "u0000" is no such escape.
TEST(LogJsonTest, EscapedNulReadsAsReplacementCharacter) {
  struct Case {
    std::string_view line;
    std::string_view compact;
  };
  const Case cases[] = {
      {R"({"a":"x\u0000y"})", "{\"a\":\"x\xEF\xBF\xBD" "y\"}"},
      {R"({"a\u0000":"\u0000\u0000"})", "{\"a\xEF\xBF\xBD\":\"\xEF\xBF\xBD\xEF\xBF\xBD\"}"},
      {R"({"a":"\\u0000"})", R"({"a":"\\u0000"})"},
      {R"({"a":"\\\u0000"})", "{\"a\":\"\\\\\xEF\xBF\xBD\"}"},
      {R"({"a":"\u00001"})", "{\"a\":\"\xEF\xBF\xBD" "1\"}"},
  };
  logjson::LineParser parser;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::optional<logjson::Value> v = parser.parse(c.line);
    ASSERT_TRUE(v);
    EXPECT_EQ(logjson::compact(*v), c.compact);
    EXPECT_EQ(logjson::compact(*v).find('\0'), std::string::npos);
  }
}

}  // namespace
}  // namespace lumivore_core
