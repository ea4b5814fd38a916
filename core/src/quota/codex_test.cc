/*
 * Tests Codex login lookup, weekly-window choice and the request sent through a fake curl. The
 * fixture gives each test a temporary home, clears QW_HOME and CODEX_HOME, and keeps a FakeCurl in
 * the temporary directory. fetch_ aims fetch at a test URL and at that fake, whose calls are then
 * read back one by one. The tests check that the token reaches curl only on standard input and
 * never in its arguments.
 */
#include "quota/codex.h"

#include <gtest/gtest.h>

#include "testing/fake_curl.h"
#include "testing/temp_env.h"
#include "base/timefmt.h"

namespace lumivore_core::quota::codex {
namespace {

using testing::FakeCurl;
using testing::http;
using testing::write_file;

class CodexQuotaTest : public ::testing::Test {
 protected:
  CodexQuotaTest() : curl_(dir_.path()) {
    env_.set("LUMIVORE_HOME", (dir_ / "home").string()).unset("QW_HOME").unset("CODEX_HOME");
  }
  std::filesystem::path home() const { return dir_ / "home"; }
  Result<model::Quota> fetch_() { return fetch(quota::Endpoint{"https://usage.example.test", curl_.path()}); }

  testing::TempDir dir_;
  testing::ScopedEnv env_;
  FakeCurl curl_;
};

// With no files there is no login. ~/.config/codex is used alone, and ~/.codex then takes over.
// Each file in CODEX_HOME that yields no token is passed over, in favour of ~/.codex. A valid one
// there wins, and its numeric account id reads as none.
TEST_F(CodexQuotaTest, LoginComesFromTheFirstDirectoryWithAToken) {
  EXPECT_EQ(read_login(), std::nullopt);
  EXPECT_FALSE(has_login());
  write_file(home() / ".config" / "codex" / "auth.json", R"({"tokens":{"access_token":"c"}})");
  EXPECT_EQ(read_login(), (Login{"c", std::nullopt}));
  write_file(home() / ".codex" / "auth.json", R"({"tokens":{"access_token":"h","account_id":"acc"}})");
  EXPECT_EQ(read_login(), (Login{"h", "acc"}));
  env_.set("CODEX_HOME", (dir_ / "codex-home").string());
  for (const char* passed_over : {R"({"tokens":{"access_token":""}})", R"({"tokens":{"access_token":5}})",
                                  R"({"access_token":"top"})", "{not json"}) {
    SCOPED_TRACE(passed_over);
    write_file(dir_ / "codex-home" / "auth.json", passed_over);
    EXPECT_EQ(read_login(), (Login{"h", "acc"}));
  }
  write_file(dir_ / "codex-home" / "auth.json", R"({"tokens":{"access_token":"e","account_id":7}})");
  EXPECT_EQ(read_login(), (Login{"e", std::nullopt}));
  EXPECT_TRUE(has_login());
}

// now_s is 1'700'000'000, and the reset times below are offsets from it.
TEST(CodexUsage, ChoosesTheWeeklyWindow) {
  const std::int64_t now_ms = 1'700'000'000'000;
  const std::int64_t now_s = now_ms / 1000;
  // 11 h is 39600 s, above the 36000 s cut; 9 h is 32400 s, below it.
  const std::string ahead_11h = std::to_string(now_s + 11 * 3600);
  const std::string ahead_9h = std::to_string(now_s + 9 * 3600);
  // The cases cover the length rule at its edge (21600 vs 21601), the reset rule when no length is
  // given, and the fall-through to the secondary window. A non-object window and a missing
  // rate_limit give no window.
  const struct {
    std::string_view name;
    std::string answer;
    std::optional<model::Quota> want;
  } cases[] = {
      {"five-hour primary, weekly secondary",
       R"({"plan_type":"plus","rate_limit":{"primary_window":{"used_percent":80,"limit_window_seconds":18000},)"
       R"("secondary_window":{"used_percent":12.5,"limit_window_seconds":604800,"reset_at":1700500000}}})",
       model::Quota{model::Agent::Codex, now_ms, "plus", 12.5, 10080, 1700500000}},
      {"six hours is not weekly",
       R"({"rate_limit":{"primary_window":{"used_percent":1,"limit_window_seconds":21600}}})", std::nullopt},
      {"just over six hours is",
       R"({"rate_limit":{"primary_window":{"used_percent":1,"limit_window_seconds":21601}}})",
       model::Quota{model::Agent::Codex, now_ms, "", 1, 360, 0}},
      {"no length, resets 11 hours ahead",
       R"({"rate_limit":{"primary_window":{"used_percent":"x","reset_at":)" + ahead_11h + "}}}",
       model::Quota{model::Agent::Codex, now_ms, "", 0, 10080, now_s + 11 * 3600}},
      {"no length, resets 9 hours ahead: secondary examined",
       R"({"rate_limit":{"primary_window":{"used_percent":1,"reset_at":)" + ahead_9h +
           R"(},"secondary_window":{"used_percent":2,"limit_window_seconds":604800.0,"reset_at":)" + ahead_11h +
           "}}}",
       model::Quota{model::Agent::Codex, now_ms, "", 2, 10080, now_s + 11 * 3600}},
      {"window not an object", R"({"rate_limit":{"primary_window":[604800]}})", std::nullopt},
      {"no rate_limit", R"({"plan_type":"plus"})", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parse_usage(json::parse(c.answer).value(), now_ms), c.want);
  }
}

// The first call's standard input holds one header per line in the order fetch builds them, ending
// with the account id.
TEST_F(CodexQuotaTest, RequestCarriesTheLoginOnStandardInput) {
  write_file(home() / ".codex" / "auth.json", R"({"tokens":{"access_token":"tok","account_id":"acc-1"}})");
  curl_.answer("tok", http(200, R"({"plan_type":"pro","rate_limit":{"primary_window":)"
                                R"({"used_percent":30,"limit_window_seconds":604800,"reset_at":1800000000}}})"));
  const std::int64_t before = timefmt::now_ms();
  Result<model::Quota> q = fetch_();
  ASSERT_TRUE(q) << q.error().to_string();
  EXPECT_GE(q->ts, before);
  EXPECT_EQ(*q, (model::Quota{model::Agent::Codex, q->ts, "pro", 30, 10080, 1800000000}));
  EXPECT_EQ(curl_.stdin_text(1), "Authorization: Bearer tok\nAccept: application/json\n"
                                 "User-Agent: Mozilla/5.0 (Macintosh)\nChatGPT-Account-Id: acc-1\n");
  // Arguments come back one per line, so the URL must appear as the value following --url.
  EXPECT_NE(curl_.args(1).find("\n--url\nhttps://usage.example.test/backend-api/wham/usage\n"), std::string::npos);
  // The token must not appear anywhere in curl's arguments.
  EXPECT_EQ(curl_.args(1).find("tok"), std::string::npos);

  // Without an account id the header is left out.
  write_file(home() / ".codex" / "auth.json", R"({"tokens":{"access_token":"tok"}})");
  ASSERT_TRUE(fetch_());
  // The second call has no ChatGPT-Account-Id line because the file no longer holds an account id.
  EXPECT_EQ(curl_.stdin_text(2),
            "Authorization: Bearer tok\nAccept: application/json\nUser-Agent: Mozilla/5.0 (Macintosh)\n");
}

TEST_F(CodexQuotaTest, Failures) {
  // With no auth.json the login error comes before any request.
  EXPECT_EQ(fetch_().error().to_string(), "no Codex login (~/.codex/auth.json)");
  write_file(home() / ".codex" / "auth.json", R"({"tokens":{"access_token":"tok"}})");
  // With no answer set, the fake produces a connect failure, which is reported with a "curl:"
  // prefix.
  EXPECT_EQ(fetch_().error().to_string(), "curl: curl: (7) Failed to connect");
  const struct {
    std::string output;
    std::string error;
  } cases[] = {
      {http(200, " \n <!DOCTYPE html>"), "usage endpoint answered 200 (login expired? run codex once)"},
      {http(401, "{}"), "usage endpoint answered 401 (login expired? run codex once)"},
      {http(200, R"({"rate_limit":{}})"), "no weekly window in the usage response"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    curl_.answer("tok", c.output);
    EXPECT_EQ(fetch_().error().to_string(), c.error);
  }
  curl_.answer("tok", http(200, "nope"));
  // A 200 answer that is not JSON yields the JSON library's parse error as the message.
  EXPECT_TRUE(fetch_().error().to_string().starts_with("[json.exception.parse_error"));
}

}  // namespace
}  // namespace lumivore_core::quota::codex
