#include "commands/bill.h"

#include <gtest/gtest.h>

#include "analysis/days.h"
#include "cli_process_test.h"
#include "index/reader.h"
#include "index/writer.h"
#include "testing/temp_env.h"
#include "testing/times.h"
#include "base/timefmt.h"

namespace lumivore_cli {
namespace {

using lumivore_core::testing::ScopedEnv;
using lumivore_core::testing::TempDir;
namespace model = lumivore_core::model;

constexpr std::int64_t kJan10 = 1704844800000;  // 2024-01-10T00:00:00Z
using lumivore_core::testing::kHour;

class BillCommandTest : public ::testing::Test {
 protected:
  BillCommandTest() {
    env_.set("LUMIVORE_HOME", (dir_ / "home").string())
        .set("LUMIVORE_DATA_DIR", (dir_ / "data").string())
        .set("LUMIVORE_DB", index().string())
        .set("TMPDIR", dir_.path().string())
        .set("TZ", "UTC")
        .unset("QW_DB")
        .unset("QW_HOME")
        .unset("QW_DATA_DIR");
  }

  std::filesystem::path index() const { return dir_ / "data" / "index.db"; }

  static model::FileDelta session(model::Agent agent, std::string key) {
    model::FileDelta d;
    d.agent = agent;
    d.path = "/logs/" + key + ".jsonl";
    d.native_id = std::string(model::native_id_of(key));
    d.key = std::move(key);
    d.kind = model::SessionKind::Main;
    d.project_path = "/w/p";
    d.full_replace = true;
    return d;
  }

  static void call(model::FileDelta& d, std::int64_t ts, std::string model_name, std::int64_t input,
                   std::int64_t output, std::int64_t cache_write, std::int64_t cache_read, std::string effort = "") {
    model::UsageRow u;
    u.dedup_key = d.key + std::to_string(d.usage.size());
    u.ts = ts;
    u.model = std::move(model_name);
    u.effort = std::move(effort);
    u.input = input;
    u.output = output;
    u.cache_write_5m = cache_write;
    u.cache_write_1h = cache_write;
    u.cache_read = cache_read;
    d.usage.push_back(std::move(u));
  }

  void write_index() {
    auto db = lumivore_core::index::Writer::open(index());
    ASSERT_TRUE(db) << db.error().to_string();
    model::FileDelta x = session(model::Agent::Codex, "codex:x");
    call(x, kJan10 + 9 * kHour, "gpt-5.5", 24'691, 1'000, 0, 0, "high");
    for (const auto& [ts, used] : {std::pair{kJan10 - kHour, 10.0}, std::pair{kJan10 + 10 * kHour, 12.5}}) {
      model::Quota q;
      q.agent = model::Agent::Codex;
      q.ts = ts;
      q.used_percent = used;
      q.window_minutes = 10080;
      q.resets_at = 1705000000;
      x.quota_samples.push_back(q);
    }
    model::FileDelta c = session(model::Agent::Claude, "claude:c");
    call(c, kJan10 + 11 * kHour, "claude-haiku-4-5", 1'000, 2'000, 300, 4'000);
    std::vector<model::FileDelta> batch;
    batch.push_back(std::move(x));
    batch.push_back(std::move(c));
    ASSERT_TRUE(db->apply(batch));
  }

  TempDir dir_;
  ScopedEnv env_;
};

TEST_F(BillCommandTest, PrintsTheDaysBill) {
  write_index();
  const auto run = testing::run_cli({"bill", "2024-01-10"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, R"({
  "date": "2024-01-10",
  "tokens": 33291,
  "cost": 0.16583,
  "calls": 2,
  "agents": [
    {
      "agent": "codex",
      "name": "Codex",
      "tokens": 25691,
      "cost": 0.153455,
      "calls": 1,
      "quota": {
        "spent_pct": 2.5
      },
      "models": [
        {
          "model": "gpt-5.5",
          "effort": "high",
          "calls": 1,
          "tokens": 25691,
          "cost": 0.153455,
          "input": 24691,
          "output": 1000,
          "cache_write": 0,
          "cache_read": 0
        }
      ]
    },
    {
      "agent": "claude",
      "name": "Claude Code",
      "tokens": 7600,
      "cost": 0.012375,
      "calls": 1,
      "quota": null,
      "models": [
        {
          "model": "claude-haiku-4-5",
          "effort": "",
          "calls": 1,
          "tokens": 7600,
          "cost": 0.012375,
          "input": 1000,
          "output": 2000,
          "cache_write": 600,
          "cache_read": 4000
        }
      ]
    }
  ]
}
)");
}

TEST_F(BillCommandTest, WithoutADayReportsYesterday) {
  write_index();
  namespace analysis = lumivore_core::analysis;
  const std::string yesterday =
      analysis::format_date(analysis::add_days(analysis::local_date(lumivore_core::timefmt::now_ms()), -1));
  for (const std::vector<std::string>& args : {std::vector<std::string>{"bill"}, {"bill", "--json"}}) {
    const auto run = testing::run_cli(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "{\n  \"date\": \"" + yesterday +
                           "\",\n  \"tokens\": 0,\n  \"cost\": 0.0,\n  \"calls\": 0,\n  \"agents\": []\n}\n");
  }
}

TEST_F(BillCommandTest, FailuresPrintNothingOnStdout) {
  write_index();
  struct Case {
    std::vector<std::string> args;
    const char* err;
  };
  const Case cases[] = {
      {{"bill", "x"}, "Error: date as YYYY-MM-DD\n\nCaused by:\n    input contains invalid characters\n"},
      {{"bill", "2024-02-30"}, "Error: date as YYYY-MM-DD\n\nCaused by:\n    input is out of range\n"},
  };
  for (const Case& c : cases) {
    const auto run = testing::run_cli(c.args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
  }
  std::filesystem::remove(index());
  const auto run = testing::run_cli({"bill", "2024-01-10"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(run.err.starts_with("Error: ")) << run.err;
}

}  // namespace
}  // namespace lumivore_cli
