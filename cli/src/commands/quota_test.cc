#include "commands/quota.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>

#include "cli_process_test.h"
#include "testing/fake_curl.h"
#include "testing/script.h"
#include "testing/temp_env.h"
#include "index/writer.h"

namespace lumivore_cli {
namespace {

using lumivore_core::Error;
using lumivore_core::testing::FakeCurl;
using lumivore_core::testing::http;
using lumivore_core::testing::write_file;
namespace claude_quota = lumivore_core::quota::claude;
namespace fs = std::filesystem;

// 2025-01-02 03:04 UTC.
constexpr std::int64_t kReset = 1735787045;

class UtcQuotaTest : public ::testing::Test {
 protected:
  UtcQuotaTest() {
    env_.set("TZ", "UTC");
    tzset();
  }
  ~UtcQuotaTest() override {
    env_.unset("TZ");
    tzset();
  }
  lumivore_core::testing::ScopedEnv env_;
};

using QuotaLineTest = UtcQuotaTest;

TEST_F(QuotaLineTest, LabelPercentAndResetTime) {
  const struct {
    std::string_view label;
    double used;
    std::int64_t resets;
    std::string_view want;
  } cases[] = {
      {"Codex", 12.34, kReset, "Codex    87.7% left · resets 01-02 03:04\n"},
      {"  logs", 0, kReset, "  logs  100.0% left · resets 01-02 03:04\n"},
      {"Claude", 100, 0, "Claude    0.0% left · resets 01-01 00:00\n"},
      {"  5h", 130, kReset, "  5h    -30.0% left · resets 01-02 03:04\n"},
      {"Grok", 1, INT64_MAX, "Grok     99.0% left · resets \n"},
      {"  Opus 4.1", 50, kReset, "  Opus 4.1  50.0% left · resets 01-02 03:04\n"},
      {"  模型", 50, kReset, "  模型     50.0% left · resets 01-02 03:04\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(quota_window_line(c.label, c.used, c.resets), c.want);
  }
}

TEST(QuotaFetchErrorText, DebugForms) {
  Error two("outer");
  two.context("top");
  Error three("root");
  three.context("middle").context("top");
  const struct {
    claude_quota::FetchError error;
    std::string_view want;
  } cases[] = {
      {claude_quota::NoToken{"1 token(s), all expired: run `claude` once to refresh"},
       "NoToken(\"1 token(s), all expired: run `claude` once to refresh\")"},
      {claude_quota::NoToken{"a \"b\"\\\n\t\x01\x7f\xC2\x85\xC3\xA9"},
       R"(NoToken("a \"b\"\\\n\t\u{1}\u{7f}\u{85}é"))"},
      {claude_quota::Cooldown{3600}, "Cooldown(3600)"},
      {claude_quota::Other{Error("usage endpoint answered 500")}, "Other(usage endpoint answered 500)"},
      {claude_quota::Other{two}, "Other(top\n\nCaused by:\n    outer)"},
      {claude_quota::Other{three}, "Other(top\n\nCaused by:\n    0: middle\n    1: root)"},
  };
  for (const auto& c : cases) EXPECT_EQ(fetch_error_text(c.error), c.want);
}

// A home with a login for each vendor, an index, and one stand-in curl that
// answers all three.
class PrintQuotasTest : public UtcQuotaTest {
 protected:
  PrintQuotasTest() : curl_(dir_.path()) {
    env_.set("LUMIVORE_HOME", home().string())
        .unset("QW_HOME")
        .unset("CODEX_HOME")
        .unset("CLAUDE_HOME")
        .unset("CLAUDE_CONFIG_DIR")
        .unset("CLAUDE_CODE_OAUTH_TOKEN")
        .unset("GROK_TOKEN")
        .set("GROK_API_KEY", "gk");
    write_file(home() / ".codex" / "auth.json", R"({"tokens":{"access_token":"cx"}})");
    write_file(home() / ".claude" / ".credentials.json", R"({"claudeAiOauth":{"accessToken":"cl"}})");
    EXPECT_TRUE(lumivore_core::index::Writer::open(index()));
  }

  fs::path home() const { return dir_ / "home"; }
  fs::path index() const { return dir_ / "index.db"; }

  void store_codex_reading(double used) {
    auto db = lumivore_core::index::Writer::open(index());
    ASSERT_TRUE(db);
    lumivore_core::model::FileDelta d;
    d.path = "/logs/rollout.jsonl";
    d.agent = lumivore_core::model::Agent::Codex;
    d.quota = lumivore_core::model::Quota{lumivore_core::model::Agent::Codex, 5, "plus", used, 10080, kReset};
    ASSERT_TRUE(db->apply(std::span(&d, 1)));
  }

  std::string print() {
    auto db = lumivore_core::index::Reader::open(index());
    EXPECT_TRUE(db);
    const lumivore_core::quota::Endpoint e{"https://vendor.example.test", curl_.path()};
    char* buf = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&buf, &size);
    const lumivore_core::Result<void> r = print_quotas(*db, QuotaEndpoints{e, e, e}, out);
    std::fclose(out);
    std::string text(buf, size);
    std::free(buf);
    EXPECT_TRUE(r) << r.error().to_string();
    return text;
  }

  lumivore_core::testing::TempDir dir_;
  FakeCurl curl_;
};

TEST_F(PrintQuotasTest, EverySectionFromTheVendors) {
  curl_.answer("cx", http(200, R"({"rate_limit":{"primary_window":{"used_percent":12.34,)"
                               R"("limit_window_seconds":604800,"reset_at":1735787045}}})"));
  curl_.answer("cl", http(200, R"({"seven_day":{"utilization":40,"resets_at":"2025-01-02T03:04:05Z"},)"
                               R"("five_hour":{"utilization":5,"resets_at":"2025-01-01T10:30:00Z"},)"
                               R"("limits":[{"kind":"weekly_scoped","scope":{"model":{"display_name":"Opus"}},)"
                               R"("utilization":61.5}]})"));
  curl_.answer("gk", http(200, R"({"config":{"creditUsagePercent":2.5,"billingPeriodEnd":1735787045}})"));
  EXPECT_EQ(print(),
            "Codex    87.7% left · resets 01-02 03:04\n"
            "Claude   60.0% left · resets 01-02 03:04\n"
            "  5h     95.0% left · resets 01-01 10:30\n"
            "  Opus   38.5% left · resets 01-01 00:00\n"
            "Grok     97.5% left · resets 01-02 03:04\n");
}

TEST_F(PrintQuotasTest, FailuresAreReportedOnTheirLines) {
  curl_.answer("cx", http(401, "{}"));
  curl_.answer("cl", http(429, "", "Retry-After: 90\r\n"));
  curl_.answer("gk", http(200, "{}"));
  const std::string codex_line = "Codex   endpoint: usage endpoint answered 401 (login expired? run codex once)\n";
  const std::string rest = "Claude  Cooldown(90)\nGrok    unrecognised billing response\n";
  EXPECT_EQ(print(), codex_line + rest);
  store_codex_reading(40);
  EXPECT_EQ(print(), codex_line + "  logs   60.0% left · resets 01-02 03:04\n" + rest);
}

// The built tool, with a home holding no login at all: nothing is asked of
// any vendor.
class QuotaCommandTest : public ::testing::Test {
 protected:
  QuotaCommandTest() {
    env_.set("LUMIVORE_HOME", (dir_ / "home").string())
        .set("LUMIVORE_DATA_DIR", (dir_ / "data").string())
        .set("SHELL", lumivore_core::testing::write_script(dir_ / "shell", "printf %s '" + (dir_ / "bin").string() + "'\n"))
        .set("PATH", (dir_ / "bin").string() + ":/usr/bin:/bin")
        .unset("LUMIVORE_DB")
        .unset("QW_DB")
        .unset("CODEX_HOME")
        .unset("CLAUDE_HOME")
        .unset("CLAUDE_CONFIG_DIR")
        .unset("CLAUDE_CODE_OAUTH_TOKEN")
        .unset("GROK_API_KEY")
        .unset("GROK_TOKEN");
  }
  lumivore_core::testing::TempDir dir_;
  lumivore_core::testing::ScopedEnv env_;
};

TEST_F(QuotaCommandTest, EveryReaderFailingStillEndsWell) {
  testing::CliRun no_index = testing::run_cli({"quota"});
  EXPECT_EQ(no_index.status, 1);
  EXPECT_TRUE(no_index.err.starts_with("Error: ")) << no_index.err;
  EXPECT_EQ(no_index.out, "");

  fs::create_directories(dir_ / "data");
  ASSERT_TRUE(lumivore_core::index::Writer::open(dir_ / "data" / "index.db"));
  testing::CliRun r = testing::run_cli({"quota"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "Codex   endpoint: no Codex login (~/.codex/auth.json)\n"
            "Claude  NoToken(\"0 token(s), all expired: run `claude` once to refresh\")\n"
            "Grok    no Grok login (or it expired): run grok once\n");
}

TEST_F(QuotaCommandTest, ClaudeRefreshWithoutTheTool) {
  if (fs::exists("/usr/local/bin/claude")) GTEST_SKIP() << "a real claude is installed";
  testing::CliRun r = testing::run_cli({"claude-refresh"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Error: claude not found\n");
  EXPECT_EQ(r.out, "");
}

}  // namespace
}  // namespace lumivore_cli
