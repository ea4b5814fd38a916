/*
 * Tests the quota login and usage code against real files and environment variables in a temporary
 * directory. ClaudeLoginTest points the home at dir_/home and unsets each variable the login
 * lookup reads, so every test starts with no login; ClaudeFetchTest adds a curl_ executable that
 * answers each token as told, counts requests and keeps each request's arguments and standard
 * input. The table tests drive parse_credentials and parse_usage directly; the fetch tests check
 * which logins are tried, in what order, and which outcome their failures add up to.
 */
#include <gtest/gtest.h>

#include "quota/claude.h"
#include "testing/fake_curl.h"
#include "testing/temp_env.h"
#include "base/timefmt.h"

namespace lumivore_core::quota::claude {
namespace {

using json::Json;
using testing::FakeCurl;
using testing::http;
using testing::write_file;

// Leaves out expiresAt when none is given and subscriptionType when the plan is empty, so the
// absent-field paths of parse_credentials can be built.
std::string credentials(std::string_view token, std::optional<std::int64_t> expires, std::string_view plan) {
  Json oauth = {{"accessToken", token}};
  if (expires) oauth["expiresAt"] = *expires;
  if (!plan.empty()) oauth["subscriptionType"] = plan;
  return json::compact(Json{{"claudeAiOauth", oauth}});
}

// A home of the test's own and no Claude variables from outside.
class ClaudeLoginTest : public ::testing::Test {
 protected:
  // home_credentials relies on LUMIVORE_HOME setting the home directory; the unsets keep variables
  // from the surrounding shell from adding logins.
  ClaudeLoginTest() {
    env_.set("LUMIVORE_HOME", (dir_ / "home").string())
        .unset("QW_HOME")
        .unset("CLAUDE_HOME")
        .unset("CLAUDE_CONFIG_DIR")
        .unset("CLAUDE_CODE_OAUTH_TOKEN");
  }
  std::filesystem::path home_credentials() const { return dir_ / "home" / ".claude" / ".credentials.json"; }
  // The LL suffix keeps m * 60000 in 64 bits.
  static std::int64_t in_minutes(int m) { return timefmt::now_ms() + m * 60'000LL; }

  testing::TempDir dir_;
  testing::ScopedEnv env_;
};

// Only an integral, in-range expiresAt is kept: 5.5, the string "5" and 2^64-1 all give no expiry,
// and a non-string subscriptionType gives an empty plan, while an empty accessToken is still a
// login.
TEST(ClaudeCredentials, Parse) {
  const struct {
    std::string_view text;
    std::optional<Token> want;
  } cases[] = {
      {R"( {"claudeAiOauth":{"accessToken":"a","expiresAt":5,"subscriptionType":"max"}} )" "\n",
       Token{"a", 5, "max"}},
      {R"({"claudeAiOauth":{"accessToken":""}})", Token{"", std::nullopt, ""}},
      {R"({"claudeAiOauth":{"accessToken":"a","expiresAt":5.5,"subscriptionType":3}})", Token{"a", std::nullopt, ""}},
      {R"({"claudeAiOauth":{"accessToken":"a","expiresAt":"5"}})", Token{"a", std::nullopt, ""}},
      {R"({"claudeAiOauth":{"accessToken":"a","expiresAt":18446744073709551615}})", Token{"a", std::nullopt, ""}},
      {R"({"claudeAiOauth":{"accessToken":7}})", std::nullopt},
      {R"({"claudeAiOauth":{}})", std::nullopt},
      {R"({"accessToken":"a"})", std::nullopt},
      {"not json", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_credentials(c.text), c.want);
  }
}

TEST_F(ClaudeLoginTest, CandidatesComeFromEachPlaceInOrder) {
  EXPECT_TRUE(login_candidates().empty());
  EXPECT_FALSE(has_login());

  write_file(home_credentials(), credentials("home", 1, "pro"));
  write_file(dir_ / "config" / ".credentials.json", credentials("config", std::nullopt, ""));
  env_.set("CLAUDE_CONFIG_DIR", (dir_ / "config").string()).set("CLAUDE_CODE_OAUTH_TOKEN", "t");
  // The home login keeps its expiry and plan; the other two have neither, and the order is home,
  // config directory, environment.
  EXPECT_EQ(login_candidates(), (std::vector<Token>{{"home", 1, "pro"}, {"config", std::nullopt, ""}, {"t", {}, ""}}));
  // Set is set, even to the empty text.
  env_.set("CLAUDE_CODE_OAUTH_TOKEN", "");
  EXPECT_EQ(login_candidates(), (std::vector<Token>{{"home", 1, "pro"}, {"config", std::nullopt, ""}, {"", {}, ""}}));

  // CLAUDE_HOME replaces ~/.claude; the same directory as CLAUDE_CONFIG_DIR
  // counts once. An environment token that is not UTF-8 is no login.
  env_.set("CLAUDE_HOME", (dir_ / "config").string()).set("CLAUDE_CODE_OAUTH_TOKEN", "\xFF");
  EXPECT_EQ(login_candidates(), (std::vector<Token>{{"config", std::nullopt, ""}}));
}

TEST_F(ClaudeLoginTest, HasLoginLooksOnlyAtPresence) {
  // Creating directories at the file's own path makes it exist, but not as a regular file.
  std::filesystem::create_directories(home_credentials());  // a directory is no file
  EXPECT_FALSE(has_login());
  env_.set("CLAUDE_CODE_OAUTH_TOKEN", "\xFF");
  EXPECT_FALSE(has_login());
  env_.set("CLAUDE_CODE_OAUTH_TOKEN", "");
  EXPECT_TRUE(has_login());
  env_.set("CLAUDE_CODE_OAUTH_TOKEN", "t");
  EXPECT_TRUE(has_login());
  env_.unset("CLAUDE_CODE_OAUTH_TOKEN");
  write_file(dir_ / "config" / ".credentials.json", "not even json");
  env_.set("CLAUDE_CONFIG_DIR", (dir_ / "config").string());
  // Presence is enough even though the text is not JSON and login_candidates would skip it.
  EXPECT_TRUE(has_login());
}

struct UsageCase {
  std::string_view name;
  std::string_view answer;
  std::optional<Reading> want;
};

// The fixed ts 77 and plan "max" match the arguments every ParsesWindows case passes to
// parse_usage.
model::Quota quota(double used, std::int64_t minutes, std::int64_t resets) {
  return model::Quota{model::Agent::Claude, 77, "max", used, minutes, resets};
}

// In "all three" the first weekly_scoped element wins, display_name beats id and kind "weekly" is
// ignored; in the third case a null utilization falls back to percent, a reset time that is not
// RFC 3339 becomes 0 and a five_hour without a number is absent.
TEST(ClaudeUsage, ParsesWindows) {
  const UsageCase cases[] = {
      {"week only", R"({"seven_day":{"utilization":12.5,"resets_at":"2025-01-02T03:04:05.900+00:00"}})",
       Reading{quota(12.5, 10080, 1735787045), {}, {}}},
      {"all three",
       R"({"five_hour":{"utilization":3,"resets_at":"2025-01-02T05:00:00Z"},"seven_day":{"utilization":40},)"
       R"("limits":[{"kind":"weekly","utilization":1},)"
       R"({"kind":"weekly_scoped","scope":{"model":{"display_name":"Opus","id":"o"}},"utilization":9},)"
       R"({"kind":"weekly_scoped","scope":{"model":{"id":"later"}},"utilization":1}]})",
       Reading{quota(40, 10080, 0), quota(3, 300, 1735794000), ScopedWindow{"Opus", quota(9, 10080, 0)}}},
      {"percent when utilization is null, resets_at not RFC 3339",
       R"({"seven_day":{"utilization":null,"percent":42,"resets_at":"tomorrow"},"five_hour":{"resets_at":1}})",
       Reading{quota(42, 10080, 0), {}, {}}},
      {"scoped by id, failing elements passed over",
       R"({"seven_day":{"utilization":1},"limits":[{"kind":"weekly_scoped","scope":{"model":{}},"utilization":5},)"
       R"({"kind":"weekly_scoped","scope":{"model":{"id":"sonnet"}}},)"
       R"({"kind":"weekly_scoped","scope":{"model":{"display_name":7,"id":"sonnet"}},"percent":6}]})",
       Reading{quota(1, 10080, 0), {}, ScopedWindow{"sonnet", quota(6, 10080, 0)}}},
      {"limits not an array", R"({"seven_day":{"utilization":1},"limits":{"kind":"weekly_scoped"}})",
       Reading{quota(1, 10080, 0), {}, {}}},
      {"no seven_day", R"({"five_hour":{"utilization":1}})", std::nullopt},
      {"seven_day without a number", R"({"seven_day":{"utilization":"1"}})", std::nullopt},
      {"not an object", "[1]", std::nullopt},
  };
  for (const UsageCase& c : cases) {
    SCOPED_TRACE(c.name);
    // value() assumes every answer text in the table is valid JSON.
    EXPECT_EQ(parse_usage(json::parse(c.answer).value(), "max", 77), c.want);
  }
}

// Logins from the credentials files and the environment, answered by the
// stand-in curl.
class ClaudeFetchTest : public ClaudeLoginTest {
 protected:
  // curl_ keeps its files in the test's temporary directory.
  ClaudeFetchTest() : curl_(dir_.path()) {}

  // Two logins: "a" in ~/.claude (plan pro), "b" in CLAUDE_CONFIG_DIR (plan max).
  void two_logins() {
    // a is valid for another hour, well past the 30-second margin, and b has no expiry, so both
    // are usable and tried a, then b.
    write_file(home_credentials(), credentials("a", in_minutes(60), "pro"));
    write_file(dir_ / "config" / ".credentials.json", credentials("b", std::nullopt, "max"));
    env_.set("CLAUDE_CONFIG_DIR", (dir_ / "config").string());
  }

  std::variant<Reading, FetchError> fetch_() {
    return fetch(quota::Endpoint{"https://usage.example.test", curl_.path()});
  }

  static std::string describe(const std::variant<Reading, FetchError>& r) {
    if (const auto* reading = std::get_if<Reading>(&r)) {
      // used_percent goes through std::to_string, so 25 prints as 25.000000.
      return "reading " + reading->week.plan + " " + std::to_string(reading->week.used_percent);
    }
    const FetchError& e = std::get<FetchError>(r);
    if (const auto* n = std::get_if<NoToken>(&e)) return "NoToken " + n->text;
    if (const auto* c = std::get_if<Cooldown>(&e)) return "Cooldown " + std::to_string(c->seconds);
    return "Other " + std::get<Other>(e).error.to_string();
  }

  FakeCurl curl_;
};

TEST_F(ClaudeFetchTest, LoginsAboutToExpireAreNotUsed) {
  // With no candidates at all the count in the text is 0.
  EXPECT_EQ(describe(fetch_()), "NoToken 0 token(s), all expired: run `claude` once to refresh");
  // Twenty seconds left is inside the 30-second margin, so this login is counted but not used, and
  // no request is made.
  write_file(home_credentials(), credentials("a", timefmt::now_ms() + 20'000, "pro"));
  EXPECT_EQ(describe(fetch_()), "NoToken 1 token(s), all expired: run `claude` once to refresh");
  EXPECT_EQ(curl_.count(), 0);
}

TEST_F(ClaudeFetchTest, NextLoginAfterARefusalAndTheRequestItSends) {
  two_logins();
  // a's 401 is kept as the last failure and fetch moves on to b.
  curl_.answer("a", http(401, R"({"error":"expired"})"));
  curl_.answer("b", http(200, R"({"seven_day":{"utilization":25,"resets_at":"2025-01-02T03:04:05Z"}})"));
  const std::int64_t before = timefmt::now_ms();
  const auto r = fetch_();
  // The plan comes from b's login, not a's.
  ASSERT_EQ(describe(r), "reading max 25.000000");
  const Reading& reading = std::get<Reading>(r);
  // ts is the fetch's own clock, read before the requests.
  EXPECT_GE(reading.week.ts, before);
  EXPECT_EQ(reading.week.resets_at, 1735787045);

  ASSERT_EQ(curl_.count(), 2);
  // The second request carries b's token on standard input, while its arguments hold the URL and
  // never the token.
  EXPECT_EQ(curl_.stdin_text(2),
            "Authorization: Bearer b\nAccept: application/json\nanthropic-beta: oauth-2025-04-20\n");
  const std::string args = curl_.args(2);
  EXPECT_NE(args.find("\n--url\nhttps://usage.example.test/api/oauth/usage\n"), std::string::npos) << args;
  EXPECT_EQ(args.find("Bearer"), std::string::npos);
}

// A second 429 without Retry-After replaces 120 with the default 3600; a 500 after a 429 keeps the
// cooldown; a 200 without seven_day stops after one request, so b is never asked.
TEST_F(ClaudeFetchTest, OutcomeOfEveryLoginFailing) {
  const struct {
    std::string_view name;
    std::string a, b;  // curl output for each login; empty: curl fails
    std::string want;
    int requests;
  } cases[] = {
      {"429 with Retry-After, then without", http(429, "", "Retry-After: 120\r\n"), http(429, ""), "Cooldown 3600", 2},
      {"429 then 500", http(429, "", "Retry-After: 120\r\n"), http(500, ""), "Cooldown 120", 2},
      {"500 then 429", http(500, ""), http(429, "", "Retry-After: 7\r\n"), "Cooldown 7", 2},
      {"last failure wins", http(500, ""), http(403, "<html>"), "Other usage endpoint answered 403", 2},
      {"no status line", "garbage", "garbage", "Other usage endpoint answered 0", 2},
      {"curl fails", http(500, ""), "", "Other curl: curl: (7) Failed to connect", 2},
      {"200 without a week stops", http(200, R"({"five_hour":{"utilization":1}})"), http(200, "{}"),
       "Other no seven_day window in the usage response", 1},
  };
  two_logins();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own curl directory, so the request count starts at zero.
    FakeCurl curl(dir_ / c.name);
    if (!c.a.empty()) curl.answer("a", c.a);
    if (!c.b.empty()) curl.answer("b", c.b);
    EXPECT_EQ(describe(fetch(quota::Endpoint{"https://usage.example.test", curl.path()})), c.want);
    EXPECT_EQ(curl.count(), c.requests);
  }
}

TEST_F(ClaudeFetchTest, BodyThatIsNotJsonLeadsToTheNextLogin) {
  two_logins();
  // An HTML body with status 200 fails to parse, which counts as a failure and moves on to b.
  curl_.answer("a", http(200, "<html>sign in</html>"));
  const auto r = fetch_();
  ASSERT_TRUE(std::holds_alternative<FetchError>(r));
  // b has no answer, so its curl failure is the last one.
  EXPECT_EQ(describe(r), "Other curl: curl: (7) Failed to connect");
  // b's body now fails to parse as well, so the last error is the JSON parser's own message.
  curl_.answer("b", http(200, "{"));
  const std::string text = describe(fetch_());
  EXPECT_TRUE(text.starts_with("Other [json.exception.parse_error")) << text;
}

}  // namespace
}  // namespace lumivore_core::quota::claude
