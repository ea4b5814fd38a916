/*
 * Tests the Grok reader against temporary homes, environment variables and a fake curl, so no real
 * network or login is touched. time_value and parse_billing are checked by tables of JSON inputs.
 * read_token and has_login are walked through auth.json contents and then environment overrides.
 * fetch is checked for its request shape and for each way it fails.
 */
#include "quota/grok.h"

#include <gtest/gtest.h>

#include "testing/fake_curl.h"
#include "testing/temp_env.h"
#include "base/timefmt.h"

namespace lumivore_core::quota::grok {
namespace {

using json::Json;
using testing::FakeCurl;
using testing::http;
using testing::write_file;

class GrokQuotaTest : public ::testing::Test {
 protected:
  // Points the home directory into the temporary folder and clears both Grok variables, so a login
  // on the test machine cannot leak into the results.
  GrokQuotaTest() : curl_(dir_.path()) {
    env_.set("LUMIVORE_HOME", (dir_ / "home").string()).unset("QW_HOME").unset("GROK_API_KEY").unset("GROK_TOKEN");
  }
  std::filesystem::path auth() const { return dir_ / "home" / ".grok" / "auth.json"; }
  // Sends requests to a test host through the fake curl instead of the real endpoint.
  Result<model::Quota> fetch_() { return fetch(quota::Endpoint{"https://billing.example.test", curl_.path()}); }

  testing::TempDir dir_;
  testing::ScopedEnv env_;
  FakeCurl curl_;
};

TEST(GrokTime, ReadsSecondsMillisecondsAndRfc3339) {
  // 10000000000 is not above the threshold and stays seconds, while 10000000001 is divided to
  // 10000000. A fraction, an integer too large for int64, free text and null all give none.
  const struct {
    std::string_view json;
    std::optional<std::int64_t> want;
  } cases[] = {
      {"1700000000000", 1700000000},  {"10000000000", 10000000000}, {"10000000001", 10000000},
      {"-5", -5},                     {R"("2023-11-14T22:13:20Z")", 1700000000},
      {R"("2023-11-14T22:13:20.999+00:00")", 1700000000},           {"1700000000.5", std::nullopt},
      {R"("soon")", std::nullopt},    {"18446744073709551615", std::nullopt},
      {"null", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(time_value(json::parse(c.json).value()), c.want);
  }
}

TEST_F(GrokQuotaTest, TokenSources) {
  const std::int64_t now = timefmt::now_ms();
  // Checks that there is no login yet, because the fixture cleared the variables and wrote no
  // auth.json.
  EXPECT_EQ(read_token(now), std::nullopt);
  EXPECT_FALSE(has_login());

  const std::string issuer = std::string(kIssuer) + "::";
  // soon falls inside the 30-second margin. later is one hour ahead in milliseconds, which is
  // above 10^10 and so read as milliseconds.
  const std::string soon = std::to_string(now / 1000 + 10);
  const std::string later = std::to_string(now + 3'600'000);  // milliseconds
  // "other" is skipped because issuer keys exist, and issuer entry "a" expires too soon. In the
  // third case the empty access_token and empty key are passed over, and the unreadable expiry "?"
  // still keeps "y". 1700000000000 is long past.
  const struct {
    std::string_view name;
    std::string file;
    std::optional<std::string> want;
  } cases[] = {
      {"top-level access token, untrimmed", R"({"access_token":" t ","x":{"key":"k"}})", " t "},
      {"issuer entries only",
       R"({"other":{"key":"o"},")" + issuer + R"(a":{"key":"a","expires_at":)" + soon + R"(},")" + issuer +
           R"(b":{"key":"b","expires_at":)" + later + "}}",
       "b"},
      {"any entry without issuer keys", R"({"access_token":"","x":{"key":""},"y":{"key":"y","expires_at":"?"}})",
       "y"},
      {"expired in milliseconds", R"({"x":{"key":"x","expires_at":1700000000000}})", std::nullopt},
      {"not an object", R"(["k"])", std::nullopt},
      {"not JSON", "{", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case overwrites the one file, so no case sees the one before it.
    write_file(auth(), c.file);
    EXPECT_EQ(read_token(now), c.want);
  }
  // The last file written is "{", which is not JSON, yet its existence alone makes has_login true.
  EXPECT_TRUE(has_login());

  std::filesystem::remove(auth());
  // A whitespace-only GROK_API_KEY falls through to GROK_TOKEN, which is trimmed.
  env_.set("GROK_API_KEY", " \t ").set("GROK_TOKEN", "  env-token \n");
  EXPECT_EQ(read_token(now), "env-token");
  EXPECT_TRUE(has_login());
  env_.set("GROK_API_KEY", " key ");
  EXPECT_EQ(read_token(now), "key");
  // An invalid UTF-8 byte and an empty value both count as unset, and the file is gone, so no
  // source is left.
  env_.set("GROK_API_KEY", "\xFF").set("GROK_TOKEN", "");
  EXPECT_EQ(read_token(now), std::nullopt);
  EXPECT_FALSE(has_login());
}

TEST(GrokBilling, Parse) {
  // Builds the expected reading with ts 9, the value parse_billing is given below.
  const auto q = [](double used, std::int64_t resets) {
    return model::Quota{model::Agent::Grok, 9, "", used, 10080, resets};
  };
  const struct {
    std::string_view name;
    std::string_view answer;
    std::optional<model::Quota> want;
  } cases[] = {
      {"percent given wins",
       R"({"config":{"creditUsagePercent":37.5,"monthlyLimit":{"val":100},"used":{"val":90},)"
       R"("currentPeriod":{"end":"2023-11-14T22:13:20Z"}}})",
       q(37.5, 1700000000)},
      {"used over limit, period end in seconds",
       R"({"config":{"monthlyLimit":{"val":200},"used":{"val":50},"currentPeriod":{"end":1700000000}}})",
       q(25, 1700000000)},
      {"usage at the top, billingPeriodEnd in ms",
       R"({"usage":{"creditUsage":10},"config":{"monthlyLimit":{"val":40},"billingPeriodEnd":1700000000000}})",
       q(25, 1700000000)},
      {"zero limit with a period end",
       R"({"config":{"monthlyLimit":{"val":0},"used":{"val":5},"currentPeriod":{"end":1700000000}}})", q(0, 1700000000)},
      {"zero limit without one", R"({"config":{"monthlyLimit":{"val":0},"used":{"val":5}}})", std::nullopt},
      {"unreadable end falls back",
       R"({"config":{"currentPeriod":{"end":"later"},"billingPeriodEnd":"2023-11-14T22:13:20Z"}})", q(0, 1700000000)},
      {"no config", R"({"creditUsagePercent":5})", std::nullopt},
      {"config of another type", R"({"config":5})", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // value() may throw here, since every answer in the table is valid JSON.
    EXPECT_EQ(parse_billing(json::parse(c.answer).value(), 9), c.want);
  }
}

TEST_F(GrokQuotaTest, RequestAndFailures) {
  // Checked before any variable is set, so fetch fails before curl is ever run.
  EXPECT_EQ(fetch_().error().to_string(), "no Grok login (or it expired): run grok once");
  env_.set("GROK_API_KEY", "tok");
  curl_.answer("tok", http(200, R"({"config":{"creditUsagePercent":12}})"));
  Result<model::Quota> r = fetch_();
  ASSERT_TRUE(r) << r.error().to_string();
  EXPECT_EQ(r->used_percent, 12);
  // The headers reach curl on standard input, in the order fetch lists them.
  EXPECT_EQ(curl_.stdin_text(1), "Authorization: Bearer tok\nX-XAI-Token-Auth: xai-grok-cli\nAccept: application/json\n");
  EXPECT_NE(curl_.args(1).find("\n--url\nhttps://billing.example.test/v1/billing?format=credits\n"),
            std::string::npos);
  // The token must not appear in curl's arguments.
  EXPECT_EQ(curl_.args(1).find("tok"), std::string::npos);

  curl_.answer("tok", http(403, "{}"));
  EXPECT_EQ(fetch_().error().to_string(), "billing endpoint answered 403");
  curl_.answer("tok", http(200, R"({"config":{}})"));
  EXPECT_EQ(fetch_().error().to_string(), "unrecognised billing response");
  curl_.answer("tok", http(200, "<html>"));
  // A body that is not JSON fails with the JSON parser's own message.
  EXPECT_TRUE(fetch_().error().to_string().starts_with("[json.exception.parse_error"));
  env_.set("GROK_API_KEY", "other");
  // A token the fake curl was given no answer for makes it fail, and fetch passes curl's message
  // on.
  EXPECT_EQ(fetch_().error().to_string(), "curl: curl: (7) Failed to connect");
}

}  // namespace
}  // namespace lumivore_core::quota::grok
