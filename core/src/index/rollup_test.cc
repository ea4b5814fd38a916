/*
 * Checks that the usage rollup holds the per-call sums and that every usage report reads the same
 * from the rollup as from the calls. A fixture opens a temporary index in UTC and writes a seeded
 * pseudo-random batch of calls over six sessions. It renders each report as text with the rollup,
 * drops one trigger so ready() is false, renders again, and then rebuilds through ensure(). The
 * cases cover time zones, switched-off agents, a re-read, the streamed upsert, direct updates and
 * deletes, a failed batch, a missing table or trigger, and an empty index.
 */
#include "index/rollup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "index/agents_off.h"
#include "index/reader.h"
#include "index/writer.h"
#include "testing/session_delta.h"
#include "testing/temp_env.h"
#include "testing/test_index.h"

namespace lumivore_core::index {
namespace {

using model::Agent;
using testing::add_call;
using testing::session_delta;

// The widest ranges, one of them reaching before 1970.
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kQuarter = rollup::kBucketMs;
// 2024-01-01 00:00 UTC.
constexpr std::int64_t kT0 = 1'704'067'200'000;
constexpr std::int64_t kHour = 3'600'000;

// The runs directory that claude:own's project sits in, so kWithoutOwn drops that session in both
// paths.
std::vector<std::filesystem::path> own_run_dirs() { return {"/w/own"}; }
const sql::Scope kWithoutOwn{.leave_out_own_runs = own_run_dirs};

// Costs to the last bit: a cost priced from other sums would differ here.
std::string exact(double v) {
  // With %.17g a double prints with enough digits to tell any two values apart.
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

// One line per row, fields split by '|', so two reports compare as strings.
std::string totals_text(const std::vector<UsageTotal>& rows) {
  std::string out;
  for (const UsageTotal& t : rows) {
    out += t.key + "|" + std::to_string(t.calls) + "|" + std::to_string(t.input) + "|" + std::to_string(t.output) +
           "|" + std::to_string(t.cache_writes) + "|" + std::to_string(t.cache_reads) + "|" +
           std::to_string(t.reasoning) + "|" + exact(t.cost) + "\n";
  }
  return out;
}

constexpr UsageDim kDims[] = {UsageDim::Total,   UsageDim::Agent, UsageDim::Model,
                              UsageDim::Project, UsageDim::Day,   UsageDim::Session};

// Every usage report of the range as text.
std::string reports(Reader& db, std::int64_t from, std::int64_t to, const sql::Scope& scope) {
  std::string out;
  for (const UsageDim dim : kDims) {
    auto rows = db.usage_by(dim, from, to, scope);
    if (!rows) return "error: " + rows.error().to_string();
    out += "dim " + std::to_string(static_cast<int>(dim)) + "\n" + totals_text(*rows);
  }
  // The all-dimensions call is compared too, as it can read the rollup separately from usage_by.
  auto each = db.usage_by_each(kDims, from, to, scope);
  if (!each) return "error: " + each.error().to_string();
  for (const auto& rows : *each) out += "each\n" + totals_text(rows);
  // The sessions' all-time totals, alone and with their sub-agents, once
  // per range like the rest.
  const std::vector<std::string> keys = {"claude:a", "claude:b", "codex:c", "cursor:d", "claude:own", "codex:lost"};
  for (const bool fold : {false, true}) {
    auto usage = db.session_usage(keys, fold);
    if (!usage) return "error: " + usage.error().to_string();
    // Copied into a std::map so the text does not depend on the order the results come back in.
    const std::map<std::string, SessionUsage> sorted(usage->begin(), usage->end());
    for (const auto& [key, u] : sorted) {
      out += "session " + key + "|" + std::to_string(fold) + "|" + std::to_string(u.tokens) + "|" + exact(u.cost) + "\n";
    }
  }
  auto efforts = db.usage_by_model_effort(from, to, scope);
  if (!efforts) return "error: " + efforts.error().to_string();
  for (const ModelEffort& e : *efforts) {
    out += std::string(e.agent.id()) + "|" + e.model + "|" + e.effort + "|" + std::to_string(e.tokens) + "|" +
           std::to_string(e.calls) + "|" + std::to_string(e.input) + "|" + std::to_string(e.output) + "|" +
           std::to_string(e.cache_writes) + "|" + std::to_string(e.cache_reads) + "|" + exact(e.cost) + "\n";
  }
  return out;
}

// What the rollup must hold: the calls summed per key.
constexpr std::string_view kFromCalls =
    "SELECT (ts / 1000) / 900 - ((ts / 1000) % 900 < 0), agent, model, effort, session_key, count(*), sum(input), "
    "sum(output), sum(cache_write_5m), sum(cache_write_1h), sum(cache_read), sum(reasoning) FROM usage "
    "GROUP BY 1, 2, 3, 4, 5 ORDER BY 1, 2, 3, 4, 5";
constexpr std::string_view kStored = "SELECT * FROM usage_rollup ORDER BY 1, 2, 3, 4, 5";

class RollupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The bucket math is zone-free, but day grouping uses local time, so each test starts from a
    // known zone.
    env_.set("TZ", "UTC");
    ::tzset();
    index_.emplace(dir_ / "index.db");
  }
  void TearDown() override {
    // Clears any switched-off agents a test set, then closes the index before the zone is
    // restored.
    set_agents_off({});
    index_.reset();
    env_.set("TZ", "UTC");
    ::tzset();
  }

  testing::TestIndex& index() { return *index_; }
  // Closes the index and opens it again, as the next run of the program.
  void reopen() {
    // The path is copied first because the TestIndex that owns it is destroyed by reset().
    const std::filesystem::path path = index().path();
    index_.reset();
    index_.emplace(path);
  }
  std::string stored() { return index().rows(kStored); }
  std::string from_calls() { return index().rows(kFromCalls); }

  void set_zone(const std::string& zone) {
    env_.set("TZ", zone);
    ::tzset();
  }

  // Sessions of three agents, a sub-agent, an own AI run and a call whose
  // session row is gone; calls spread over three days with many in the same
  // quarter hours, on the quarter hours' edges and on the local midnights
  // of the zones below, and one before 1970.
  void write_calls() {
    std::vector<model::FileDelta> batch;
    const struct {
      Agent agent;
      const char* key;
      const char* project;
    } sessions[] = {
        {Agent::Claude, "claude:a", "/w/alpha"}, {Agent::Claude, "claude:b", ""},
        {Agent::Codex, "codex:c", "/w/beta"},    {Agent::Cursor, "cursor:d", "/w/alpha"},
        {Agent::Claude, "claude:own", "/w/own"}, {Agent::Codex, "codex:lost", "/w/gone"},
    };
    for (const auto& s : sessions) batch.push_back(session_delta(s.agent, s.key, s.project, kT0, kT0 + kHour));
    // claude:b becomes a sub-agent of claude:a, which the fold flag of session_usage adds in.
    batch[1].parent_key = "claude:a";
    const char* models[] = {"claude-sonnet-4-5", "claude-haiku-4-5", "gpt-5.5", "mystery-model", "claude-opus-4-1"};
    const char* efforts[] = {"", "high", "low"};
    // A fixed seed gives the same calls on every run; next() returns the upper 31 bits of the
    // 64-bit state.
    std::uint64_t seed = 12345;
    const auto next = [&seed] {
      seed = seed * 6364136223846793005ull + 1442695040888963407ull;
      return seed >> 33;
    };
    // kT0 - 1 and kT0 + kQuarter - 1 are the last milliseconds of their buckets, and the values
    // after them open the next bucket. -500 truncates to second 0 and so falls in bucket 0;
    // -1'000'000 falls in bucket -2.
    std::vector<std::int64_t> times = {
        kT0,
        kT0 - 1,
        kT0 + kQuarter - 1,
        kT0 + kQuarter,
        kT0 + 18 * kHour + 30 * 60'000 - 1,  // 23:59:59.999 in Kolkata
        kT0 + 18 * kHour + 30 * 60'000,
        kT0 + 3 * kHour + 30 * 60'000,       // midnight in St John's
        kT0 + 13 * kHour,                    // midnight on Lord Howe in summer
        kT0 + 18 * kHour + 15 * 60'000,      // midnight in Kathmandu
        -500,
        -1'000'000,
    };
    // 300 calls spread over three days.
    for (int i = 0; i < 300; ++i) times.push_back(kT0 + static_cast<std::int64_t>(next() % (3 * 24 * kHour)));
    // 40 calls inside one minute at 05:00 UTC, so many calls share a bucket and key.
    for (int i = 0; i < 40; ++i) times.push_back(kT0 + 5 * kHour + static_cast<std::int64_t>(next() % 60'000));
    // Each call goes to a random session of the batch, with dedup key call-i.
    for (std::size_t i = 0; i < times.size(); ++i) {
      model::FileDelta& d = batch[next() % batch.size()];
      add_call(d, "call-" + std::to_string(i), times[i], models[next() % 5],
               {.input = static_cast<std::int64_t>(next() % 5000),
                .output = static_cast<std::int64_t>(next() % 3000),
                .cache_write_5m = static_cast<std::int64_t>(next() % 700),
                .cache_write_1h = static_cast<std::int64_t>(next() % 300),
                .cache_read = static_cast<std::int64_t>(next() % 90'000),
                .reasoning = static_cast<std::int64_t>(next() % 200)},
               efforts[next() % 3]);
    }
    index().apply(batch);
    // Removing the session row after the apply leaves calls whose session is gone, which both
    // paths must treat alike.
    ASSERT_TRUE(index().writer().conn().exec("DELETE FROM sessions WHERE key = 'codex:lost'"));
  }

  // Makes readers take the per-call path, as on an index without the rollup.
  void disable() { ASSERT_TRUE(index().writer().conn().exec("DROP TRIGGER usage_rollup_delete")); }
  // ensure() sees the dropped trigger, so it drops the rest and rebuilds the rollup from the
  // calls.
  void restore() {
    auto r = rollup::ensure(index().writer().conn());
    ASSERT_TRUE(r) << r.error().to_string();
  }

  // Every report over each range, from the rollup and then from the calls.
  void expect_same_reports(const char* label) {
    // Ranges include the whole span, ends inside buckets, a Kolkata local day, the dense minute,
    // exactly one bucket, edges one millisecond off, a span around 1970, and a reversed range with
    // from > to.
    const std::pair<std::int64_t, std::int64_t> ranges[] = {
        {0, kMax},
        {kMin, kMax},
        {kT0, kT0 + 24 * kHour},
        {kT0 + 18 * kHour + 30 * 60'000, kT0 + 42 * kHour + 30 * 60'000},
        {kT0 + 123'457, kT0 + 50 * kHour + 98'765},
        {kT0 + 5 * kHour + 1, kT0 + 5 * kHour + 30'000},
        {kT0 + kQuarter, kT0 + 2 * kQuarter},
        {kT0 - 1, kT0 + kQuarter + 1},
        {-1'000'000, 1000},
        {kT0 + 24 * kHour, kT0},
    };
    // Two strings per range, in this order, read back by i below.
    std::vector<std::string> with;
    for (const auto& [from, to] : ranges) {
      with.push_back(reports(index().reader(), from, to, {}));
      with.push_back(reports(index().reader(), from, to, kWithoutOwn));
    }
    // Every rollup report is taken before the trigger goes, since afterwards readers only use the
    // calls.
    disable();
    std::size_t i = 0;
    for (const auto& [from, to] : ranges) {
      SCOPED_TRACE(std::string(label) + " " + std::to_string(from) + ".." + std::to_string(to));
      EXPECT_EQ(with[i++], reports(index().reader(), from, to, {}));
      EXPECT_EQ(with[i++], reports(index().reader(), from, to, kWithoutOwn));
    }
    restore();
  }

 private:
  testing::TempDir dir_;
  testing::ScopedEnv env_;
  std::optional<testing::TestIndex> index_;
};

TEST_F(RollupTest, ReportsEqualThePerCallSumsInEveryZone) {
  write_calls();
  // The not-empty check keeps the comparison from passing with both sides empty.
  EXPECT_EQ(stored(), from_calls());
  EXPECT_NE(stored(), "");
  for (const char* zone : {"UTC", "Asia/Kolkata", "America/St_Johns", "Australia/Lord_Howe", "Asia/Kathmandu"}) {
    set_zone(zone);
    expect_same_reports(zone);
  }
}

TEST_F(RollupTest, SwitchedOffAgentsAreLeftOutOfBoth) {
  write_calls();
  // Both paths must leave codex out; the check after clearing the list shows it was present to
  // begin with.
  set_agents_off({"codex"});
  expect_same_reports("codex off");
  const std::string without_codex = reports(index().reader(), 0, kMax, {});
  EXPECT_EQ(without_codex.find("codex"), std::string::npos);
  set_agents_off({});
  EXPECT_NE(reports(index().reader(), 0, kMax, {}).find("codex"), std::string::npos);
}

TEST_F(RollupTest, FollowsTheStreamedUpsertAReReadAndDeletes) {
  write_calls();
  const std::string before = reports(index().reader(), 0, kMax, {});

  // The same session read again from the start: nothing counts twice.
  model::FileDelta again = session_delta(Agent::Claude, "claude:a", "/w/alpha", kT0, kT0 + kHour);
  // call-0 read again with a small input: the reports must stay as they were.
  add_call(again, "call-0", kT0, "claude-sonnet-4-5", {.input = 1});
  index().apply({again});
  EXPECT_EQ(stored(), from_calls());
  EXPECT_EQ(reports(index().reader(), 0, kMax, {}), before);

  // A streamed response's final record raises its output and reasoning.
  const std::string old_output = index().rows("SELECT output FROM usage WHERE dedup_key = 'call-0'");
  model::FileDelta streamed = session_delta(Agent::Claude, "claude:a", "/w/alpha", kT0, kT0 + kHour);
  // The output exceeds any generated value (under 3000), so the stored row must change, which the
  // update trigger has to follow.
  add_call(streamed, "call-0", kT0, "claude-sonnet-4-5", {.output = 1'000'000, .reasoning = 77'777});
  index().apply({streamed});
  EXPECT_NE(index().rows("SELECT output FROM usage WHERE dedup_key = 'call-0'"), old_output);
  EXPECT_EQ(stored(), from_calls());
  EXPECT_NE(reports(index().reader(), 0, kMax, {}), before);
  expect_same_reports("after the upsert");

  // Rows changed or removed by any statement.
  ASSERT_TRUE(index().writer().conn().exec("UPDATE usage SET ts = ts + 7 * 900000, model = 'gpt-5.5' "
                                           "WHERE dedup_key IN ('call-3', 'call-4', 'call-5')"));
  EXPECT_EQ(stored(), from_calls());
  ASSERT_TRUE(index().writer().conn().exec("DELETE FROM usage WHERE session_key = 'codex:c'"));
  EXPECT_EQ(stored(), from_calls());
  expect_same_reports("after the deletes");
  ASSERT_TRUE(index().writer().conn().exec("DELETE FROM usage"));
  // Once all calls are deleted, every bucket reached zero calls and was removed.
  EXPECT_EQ(stored(), "");
}

TEST_F(RollupTest, AFailedBatchLeavesTheRollupAsItWas) {
  write_calls();
  const std::string before = stored();
  model::FileDelta d = session_delta(Agent::Claude, "claude:a", "/w/alpha", kT0, kT0 + kHour);
  add_call(d, "fresh", kT0 + 3 * kHour, "claude-sonnet-4-5", {.input = 5});
  // A temp trigger that aborts every files insert makes the batch fail after its usage rows may
  // already be written.
  ASSERT_TRUE(index().writer().conn().exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON files "
                                           "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  EXPECT_FALSE(index().writer().apply(std::span(&d, 1)));
  // The rollup is unchanged because its trigger writes share the failed batch's transaction.
  EXPECT_EQ(stored(), before);
}

TEST_F(RollupTest, AnIndexWithoutItGetsItBuiltAtOpenWithoutARebuild) {
  write_calls();
  const std::string rows = index().all_rows();
  const std::string sums = from_calls();
  // An index written before the rollup existed.
  ASSERT_TRUE(index().writer().conn().exec(
      "DROP TRIGGER usage_rollup_insert; DROP TRIGGER usage_rollup_update; DROP TRIGGER usage_rollup_delete; "
      "DROP TABLE usage_rollup;"));
  reopen();
  // The index rows are the same after reopening, so only the rollup was built, not the index.
  EXPECT_EQ(index().all_rows(), rows);
  EXPECT_EQ(stored(), sums);
  expect_same_reports("built at open");
}

TEST_F(RollupTest, AMissingTriggerRebuildsItFromTheCalls) {
  write_calls();
  // Another build dropped a trigger, and calls were written without it.
  ASSERT_TRUE(index().writer().conn().exec("DROP TRIGGER usage_rollup_insert"));
  model::FileDelta d = session_delta(Agent::Codex, "codex:c", "/w/beta", kT0, kT0 + kHour);
  add_call(d, "unseen", kT0 + 2 * kHour, "gpt-5.5", {.input = 123, .output = 45});
  // Without the insert trigger, this call reaches usage but not the rollup, which the next
  // assertion confirms.
  index().apply({d});
  ASSERT_NE(stored(), from_calls());
  auto ready = rollup::ready(index().writer().conn());
  ASSERT_TRUE(ready);
  EXPECT_FALSE(*ready);
  // Reopening must notice ready() is false and refill the rollup from all the calls, including the
  // unseen one.
  reopen();
  EXPECT_EQ(stored(), from_calls());
  ready = rollup::ready(index().writer().conn());
  ASSERT_TRUE(ready);
  EXPECT_TRUE(*ready);
}

TEST_F(RollupTest, AFreshIndexStartsWithAnEmptyOne) {
  auto ready = rollup::ready(index().writer().conn());
  ASSERT_TRUE(ready);
  EXPECT_TRUE(*ready);
  EXPECT_EQ(stored(), "");
  // With no calls, a range starting at 0 and one starting at the minimum must give the same empty
  // reports.
  EXPECT_EQ(reports(index().reader(), 0, kMax, {}), reports(index().reader(), kMin, kMax, {}));
}

}  // namespace
}  // namespace lumivore_core::index
