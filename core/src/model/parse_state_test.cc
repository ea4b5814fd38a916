/*
 * Tests the ParseState JSON text in both directions. A default and a full state must write exact
 * text and read back equal, and the Codex and Claude Code members must appear only when set.
 * Lenient but valid inputs must read to the expected state, and malformed inputs must fail with an
 * error whose text contains a given fragment. The exact-text checks pin member order and escaping,
 * so any change in what to_json writes shows up here.
 */
#include "model/parse_state.h"

#include <gtest/gtest.h>

namespace lumivore_core::adapters {
namespace {

// The text a default state writes: the six always-written members in field order and no optional
// member.
constexpr std::string_view kDefaultText =
    R"({"key":"","model":null,"has_prompt":false,"history_start":null,"has_records":false,"effort":null})";

TEST(ParseStateTest, DefaultWritesEveryMemberInOrderAndReadsBack) {
  EXPECT_EQ(ParseState().to_json(), kDefaultText);
  // Reading that text back must give a state equal to the default under the defaulted operator==.
  EXPECT_EQ(ParseState::from_json(kDefaultText).value(), ParseState());
}

TEST(ParseStateTest, FullStateRoundTripsWithEscapes) {
  ParseState s;
  s.key = "claude:a\"b\\c\n\x01é";
  s.model = "gpt-5";
  s.has_prompt = true;
  // A negative history_start and an empty effort check that the sign survives and that
  // empty-but-present text writes "" rather than null.
  s.history_start = -7;
  s.has_records = true;
  s.effort = "";
  const std::string text = s.to_json();
  EXPECT_EQ(text,
            R"({"key":"claude:a\"b\\c\n\u0001é","model":"gpt-5","has_prompt":true,"history_start":-7,)"
            R"("has_records":true,"effort":""})");
  EXPECT_EQ(ParseState::from_json(text).value(), s);
}

// Written only when set, so no other state's text changes.
TEST(ParseStateTest, UserItemsMarkIsWrittenOnlyWhenSet) {
  ParseState s;
  s.key = "codex:a";
  s.user_items = true;
  const std::string text = s.to_json();
  EXPECT_EQ(text, R"({"key":"codex:a","model":null,"has_prompt":false,"history_start":null,"has_records":false,)"
                  R"("effort":null,"user_items":true})");
  EXPECT_EQ(ParseState::from_json(text).value(), s);
  // Clearing the mark drops the member from the text entirely rather than writing false.
  s.user_items = false;
  EXPECT_EQ(s.to_json().find("user_items"), std::string::npos);
}

// The names of calls still waiting for a result: written only when there
// is one, escapes kept.
TEST(ParseStateTest, ToolNamesAreWrittenOnlyWhenHeld) {
  ParseState s;
  s.key = "claude:a";
  // A quote in an id and a backslash in a name check escapes in both the keys and the values. The
  // std::map writes "t\"1" before "t2" because '"' (0x22) sorts below '2' (0x32).
  s.tool_names = {{"t\"1", "Read"}, {"t2", "B\\ash"}};
  const std::string text = s.to_json();
  EXPECT_EQ(text, R"({"key":"claude:a","model":null,"has_prompt":false,"history_start":null,"has_records":false,)"
                  R"("effort":null,"tool_names":{"t\"1":"Read","t2":"B\\ash"}})");
  EXPECT_EQ(ParseState::from_json(text).value(), s);
  s.tool_names.clear();
  EXPECT_EQ(s.to_json().find("tool_names"), std::string::npos);
}

TEST(ParseStateTest, ReadsLenientFormsOfValidText) {
  ParseState only_key;
  only_key.key = "k";
  ParseState from_array = only_key;
  from_array.model = "m";
  from_array.has_prompt = true;
  ParseState big;
  big.key = "k";
  // INT64_MIN, -9223372036854775808, is the smallest value that reads. Its positive counterpart
  // 9223372036854775808 is refused in the next test.
  big.history_start = INT64_MIN;
  // The cases cover surrounding white space, unknown members nesting a "key" of their own,
  // explicit nulls, members out of order, and arrays of three fields and of one field filled in
  // field order.
  const std::vector<std::pair<std::string, ParseState>> cases = {
      {R"({"key":"k"})", only_key},
      {" \t\r\n{\"key\":\"k\"} \n", only_key},
      {R"({"future":{"a":[1,{"key":2}]},"key":"k","other":[{}]})", only_key},
      {R"({"history_start":null,"model":null,"key":"k"})", only_key},
      {R"(["k","m",true])", from_array},
      {R"(["k"])", only_key},
      {R"({"key":"k","history_start":-9223372036854775808})", big},
  };
  for (const auto& [text, want] : cases) {
    auto got = ParseState::from_json(text);
    // ASSERT ends the test before *got would be read from a failed result.
    ASSERT_TRUE(got) << text << ": " << got.error().to_string();
    EXPECT_EQ(*got, want) << text;
  }
}

TEST(ParseStateTest, RefusesMalformedText) {
  // Each pair holds an input and a fragment the error text must contain. An empty fragment accepts
  // any error, as for the unclosed object and the empty input.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"model":"m"})", "missing field `key`"},
      {R"({"key":"k","has_prompt":true,"has_prompt":false})", "duplicate field `has_prompt`"},
      {R"({"key":"a","key":"a"})", "duplicate field `key`"},
      {R"({"key":"k"} x)", "trailing characters"},
      {R"({"key":"k"}{})", "trailing characters"},
      {R"([])", "invalid length 0, expected struct ParseState with 6 elements"},
      {R"(["k",null,false,null,false,null,1])", "invalid length 7"},
      {R"({"key":"k","history_start":1.5})", "invalid type for `history_start`"},
      {R"({"key":"k","history_start":9223372036854775808})", "invalid type for `history_start`"},
      {R"({"key":1})", "invalid type for `key`"},
      {R"({"key":null})", "invalid type for `key`"},
      {R"({"key":"k","has_records":1})", "invalid type for `has_records`"},
      {R"({"key":"k","user_items":null})", "invalid type for `user_items`"},
      {R"({"key":"k","user_items":true,"user_items":true})", "duplicate field `user_items`"},
      {R"({"key":"k","model":{}})", "invalid type for `model`"},
      {R"({"key":"k","tool_names":[]})", "invalid type for `tool_names`"},
      {R"({"key":"k","tool_names":"t1"})", "invalid type for `tool_names`"},
      {R"({"key":"k","tool_names":{"t1":1}})", "invalid type for `tool_names` member"},
      {R"({"key":"k","tool_names":{"t1":{}}})", "invalid type for `tool_names` member"},
      {R"({"key":"k","tool_names":{},"tool_names":{}})", "duplicate field `tool_names`"},
      {R"([1])", "invalid type for `key`"},
      {R"("k")", "invalid type"},
      {R"({"key":"k")", ""},
      {"", ""},
  };
  for (const auto& [text, message] : cases) {
    auto got = ParseState::from_json(text);
    // ASSERT_FALSE stops at the first input that reads, so error() is only called on a failed
    // result.
    ASSERT_FALSE(got) << text;
    EXPECT_NE(got.error().to_string().find(message), std::string::npos) << text << " -> " << got.error().to_string();
  }
}

}  // namespace
}  // namespace lumivore_core::adapters
