/*
 * Tests the AI entity's review jobs end to end over scanned fixture sessions, with a recording
 * claude agent standing in for the tool. AiJobsTest wraps the real runner so each system text and
 * prompt sent is captured under a shared mutex. Each test builds an Ai from these seams, waits for
 * idle, then checks what was sent, what reached the tool's stdin and the stored row.
 * AutoReportTest adds wall and monotonic clocks it can change, a scan-done flag and a "hold"
 * prompt that blocks until released. These drive the automatic daily and weekly reports through
 * their conditions, their retry timing and their wait for a busy entity.
 */
#include "ai/ai_jobs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <mutex>

#include "ai/ai.h"
#include "ai/ai_test_fixture.h"
#include "analysis/day.h"
#include "analysis/review_texts.h"
#include "analysis/store.h"
#include "base/ai_scratch.h"
#include "index/reader.h"

namespace lumivore::ai {
namespace {

namespace analysis = lumivore_core::analysis;
namespace engine = lumivore_core::engine;
namespace review = lumivore_core::review;
using lumivore_core::Result;
using lumivore_core::testing::write_file;
using testing::AiFixture;
using SteadyClock = std::chrono::steady_clock;

analysis::Date date(int y, unsigned m, unsigned d) {
  return std::chrono::year{y} / std::chrono::month{m} / std::chrono::day{d};
}

// The given hour after the day's start, in epoch milliseconds; for example, hour 9 adds 9 ×
// 3600000 = 32400000 ms to the day's first bound.
std::int64_t ms_at(analysis::Date day, int hour) { return analysis::day_bounds(day).first + hour * 3600000LL; }

// One captured call to the runner.
struct Sent {
  std::string system;
  std::string prompt;
};

class AiJobsTest : public AiFixture {
 protected:
  // Every test starts from scanned fixtures, a recording claude agent answering "## 报告" and
  // claude-test-1 chosen, so jobs go through the real runner to a fake tool.
  void SetUp() override {
    AiFixture::SetUp();
    scan_fixtures();
    agents_.install_recording("claude");
    answer(testing::claude_answer("## 报告"));
    choose("claude", "claude-test-1");
  }

  // The real runner, with what it was sent recorded.
  AiSeams recording(std::int64_t now) {
    AiSeams seams;
    // The shared vector and mutex are captured by value, so the seam holds its own references on
    // whichever thread runs it.
    seams.run = [sent = sent_, mutex = mutex_](const engine::AiRunner& runner, std::string_view system,
                                               std::string_view prompt) {
      {
        std::lock_guard lock(*mutex);
        sent->push_back({std::string(system), std::string(prompt)});
      }
      // The call is recorded before the run, so a run that fails is still counted.
      return runner.run(system, prompt);
    };
    seams.now_ms = [now] { return now; };
    // No automatic report unless a test asks for one.
    seams.scan_done = [] { return false; };
    return seams;
  }

  // A copy taken under the lock, so tests can read it while jobs may still append.
  std::vector<Sent> sent() {
    std::lock_guard lock(*mutex_);
    return *sent_;
  }
  long sent_with(std::string_view system) {
    const std::vector<Sent> all = sent();
    return std::count_if(all.begin(), all.end(), [&](const Sent& s) { return s.system == system; });
  }

  std::shared_ptr<std::vector<Sent>> sent_ = std::make_shared<std::vector<Sent>>();
  std::shared_ptr<std::mutex> mutex_ = std::make_shared<std::mutex>();
};

TEST_F(AiJobsTest, TheDailyReportSendsItsOutlineAndTheCondensedDay) {
  auto ai = make_ai(recording(ms_at(date(2026, 2, 13), 9)));
  ASSERT_TRUE(idle());
  ai->daily_report(date(2026, 2, 12));
  EXPECT_TRUE(ai->running("day:2026-02-12"));  // while its input is built
  ASSERT_TRUE(idle());
  // The streamed operand is evaluated only when the expectation fails, so the dereference happens
  // only when a failure is set.
  EXPECT_FALSE(ai->failure("day:2026-02-12")) << *ai->failure("day:2026-02-12");

  auto db = lumivore_core::index::Reader::open(lumivore_core::index::default_path());
  ASSERT_TRUE(db);
  auto day = analysis::load_day(*db, date(2026, 2, 12));
  ASSERT_TRUE(day);
  // The expected prompt is rebuilt from the same index, so the job must send day_prompt's output
  // unchanged.
  const review::ReviewPrompt expected = review::day_prompt(*day);
  ASSERT_EQ(sent().size(), 1u);
  EXPECT_EQ(sent()[0].system, review::kDaySystemPrompt);
  EXPECT_EQ(sent()[0].prompt, expected.prompt);
  // The prompt opens with the day outline followed by a blank line and a "---" line.
  EXPECT_TRUE(sent()[0].prompt.starts_with(std::string(review::kDayOutline) + "\n\n---\n"));
  // This checks what reached the tool's stdin, not only what the seam saw.
  EXPECT_TRUE(stdin_text().starts_with("请按以下结构输出：")) << stdin_text().substr(0, 80);
  const auto row = stored("day:2026-02-12");
  ASSERT_TRUE(row);
  // A day report's basis is the day's last activity time, or 0 when the day has none.
  EXPECT_EQ(row->basis, day->last.value_or(0));
  EXPECT_EQ(row->content, "## 报告");
  // No fall-back happened, so the model text carries no note.
  EXPECT_EQ(row->model, "claude-test-1");
}

TEST_F(AiJobsTest, TheWeeklyReportsBasisIsNowInItsWeekElseTheNextMonday) {
  const analysis::Date monday = date(2026, 2, 9);
  struct Case {
    const char* name;
    std::int64_t now;
    std::int64_t basis;
  };
  // For the week still running the basis is now; for a finished week it is the start of the next
  // Monday, 2026-02-16, however late now is.
  const Case cases[] = {
      {"current week", ms_at(date(2026, 2, 12), 15), ms_at(date(2026, 2, 12), 15)},
      {"past week", ms_at(date(2026, 3, 1), 8), analysis::day_bounds(date(2026, 2, 16)).first},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto ai = make_ai(recording(c.now));
    ASSERT_TRUE(idle());
    // The recorder is shared across cases, so it is cleared to count only this case's run.
    sent_->clear();
    ai->weekly_report(monday);
    EXPECT_TRUE(ai->running("week:2026-02-09"));
    ASSERT_TRUE(idle());
    EXPECT_FALSE(ai->failure("week:2026-02-09"));
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0].system, review::kWeekSystemPrompt);
    EXPECT_TRUE(sent()[0].prompt.starts_with(std::string(review::kWeekOutline) + "\n\n---\n"));
    EXPECT_TRUE(stdin_text().starts_with("请按以下结构输出："));
    ASSERT_TRUE(stored("week:2026-02-09"));
    EXPECT_EQ(stored("week:2026-02-09")->basis, c.basis);
  }
}

TEST_F(AiJobsTest, TheSessionReviewSendsTheCondensedSession) {
  auto db = lumivore_core::index::Reader::open(lumivore_core::index::default_path());
  ASSERT_TRUE(db);
  lumivore_core::index::SessionFilter filter;
  filter.limit = 1;
  auto sessions = db->sessions(filter);
  ASSERT_TRUE(sessions && !sessions->empty());
  const std::string key = sessions->front().key;
  // The expected prompt comes from the first session the index lists, built before the Ai exists.
  auto expected = review::session_prompt(*db, key);
  ASSERT_TRUE(expected && *expected);

  auto ai = make_ai(recording(ms_at(date(2026, 6, 1), 9)));
  ASSERT_TRUE(idle());
  ai->review_session(key);
  ASSERT_TRUE(idle());
  ASSERT_EQ(sent().size(), 1u);
  EXPECT_EQ(sent()[0].system, review::kSessionSystemPrompt);
  EXPECT_EQ(sent()[0].prompt, (*expected)->prompt);
  EXPECT_TRUE(stdin_text().starts_with("请按以下结构输出："));
  ASSERT_TRUE(stored(analysis::session_id(key)));
  // A session review's basis is the session's updated_at.
  EXPECT_EQ(stored(analysis::session_id(key))->basis, sessions->front().updated_at);
}

// There is no data for 2026-03-03, its week or the key, so each job fails with its own header text
// and nothing reaches the runner.
TEST_F(AiJobsTest, JobsWithoutDataFailWithTheirOwnTexts) {
  auto ai = make_ai(recording(ms_at(date(2026, 6, 1), 9)));
  ASSERT_TRUE(idle());
  ai->daily_report(date(2026, 3, 3));
  ai->weekly_report(date(2026, 3, 2));
  ai->review_session("claude:no-such-session");
  ASSERT_TRUE(idle());
  EXPECT_EQ(ai->failure("day:2026-03-03"), "这一天没有会话记录");
  EXPECT_EQ(ai->failure("week:2026-03-02"), "这一周没有会话记录");
  EXPECT_EQ(ai->failure("session:claude:no-such-session"), "会话不存在");
  EXPECT_TRUE(sent().empty());
}

// The automatic reports over an injected clock.
class AutoReportTest : public AiJobsTest {
 protected:
  // The recording seams get shared clocks and a scan flag that a test can change after the Ai is
  // built; startup work is awaited before returning.
  std::unique_ptr<Ai> auto_ai(std::int64_t now) {
    AiSeams seams = recording(now);
    // A prompt of "hold" runs until the test lets it end.
    seams.run = [inner = seams.run, hold = hold_](const engine::AiRunner& r, std::string_view system,
                                                   std::string_view prompt) {
      // The job thread blocks on the shared future until release or TearDown sets the promise.
      if (prompt == "hold") hold->wait();
      return inner(r, system, prompt);
    };
    seams.now_ms = [this] { return now_->load(); };
    // Monotonic time is whole seconds since the steady clock's epoch, starting at 1000000 s; tests
    // add to it to cross the retry window.
    seams.monotonic = [this] { return SteadyClock::time_point(std::chrono::seconds(mono_->load())); };
    seams.scan_done = [this] { return scan_done_->load(); };
    now_->store(now);
    auto ai = make_ai(std::move(seams));
    idle();
    return ai;
  }

 public:  // the cases' arrangements set these
  std::shared_ptr<std::atomic<std::int64_t>> now_ = std::make_shared<std::atomic<std::int64_t>>(0);
  std::shared_ptr<std::atomic<std::int64_t>> mono_ = std::make_shared<std::atomic<std::int64_t>>(1000000);
  std::shared_ptr<std::atomic<bool>> scan_done_ = std::make_shared<std::atomic<bool>>(true);
  // The promise is set here only if the test didn't, so a held job ends before idle waits on it;
  // setting it twice would throw.
  void TearDown() override {
    if (!released_) release_.set_value();
    idle();
    AiJobsTest::TearDown();
  }
  void release() {
    released_ = true;
    release_.set_value();
  }

  bool released_ = false;
  std::promise<void> release_;
  // Every held run waits on this one future from release_.
  std::shared_ptr<std::shared_future<void>> hold_ =
      std::make_shared<std::shared_future<void>>(release_.get_future().share());
};

TEST_F(AutoReportTest, EachFailingConditionStopsTheDailyReport) {
  struct Case {
    const char* name;
    std::function<void(AutoReportTest&)> arrange;
    bool starts;
  };
  // Each case breaks one condition against a baseline where yesterday, 2026-02-12, had activity
  // and nothing is stored; only "all met" should send.
  const Case cases[] = {
      {"all met", [](AutoReportTest&) {}, true},
      {"auto_daily off",
       [](AutoReportTest&) {
         auto s = lumivore_core::settings::Settings::load();
         s.auto_daily = false;
         ASSERT_TRUE(s.save());
       },
       false},
      {"no finished scan", [](AutoReportTest& t) { t.scan_done_->store(false); }, false},
      {"no engine choice",
       [](AutoReportTest&) {
         auto s = lumivore_core::settings::Settings::load();
         s.ai.reset();
         ASSERT_TRUE(s.save());
       },
       false},
      {"already stored",
       [](AutoReportTest&) {
         auto store = analysis::AnalysisStore::open(analysis::AnalysisStore::default_path());
         ASSERT_TRUE(store);
         ASSERT_TRUE(store->put({"day:2026-02-12", 1, "m", 0, 0, 0, "old"}));
       },
       false},
      {"yesterday idle", [](AutoReportTest& t) { t.now_->store(ms_at(date(2026, 2, 14), 9)); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The analyses database and its WAL side files are removed so no stored row carries over
    // between cases.
    std::filesystem::remove_all(dir_ / "data/analyses.db");
    for (const char* tail : {"-wal", "-shm"}) std::filesystem::remove(dir_ / ("data/analyses.db" + std::string(tail)));
    // Settings are put back to the baseline before arrange, since an earlier case may have saved
    // changes.
    choose("claude", "claude-test-1");
    auto s = lumivore_core::settings::Settings::load();
    s.auto_daily = true;
    ASSERT_TRUE(s.save());
    scan_done_->store(true);
    sent_->clear();
    c.arrange(*this);
    // A case that set now_ keeps its time; otherwise the baseline of 09:00 on 2026-02-13 is used.
    auto ai = auto_ai(now_->load() ? now_->load() : ms_at(date(2026, 2, 13), 9));
    ai->auto_daily_report();
    ASSERT_TRUE(idle());
    EXPECT_EQ(!sent().empty(), c.starts);
    // Zeroed so the next case falls back to the baseline time.
    now_->store(0);
  }
}

TEST_F(AutoReportTest, AFailedAutomaticReportIsRetriedAfterAnHourNotBefore) {
  answer("", "boom", 1);  // the tool fails
  auto ai = auto_ai(ms_at(date(2026, 2, 13), 9));
  ai->auto_daily_report();
  ASSERT_TRUE(idle());
  ASSERT_EQ(sent().size(), 1u);
  EXPECT_TRUE(ai->failure("day:2026-02-12"));
  // At 3599 s after the failure the hour hasn't passed, so the tick sends no second day report;
  // one more second reaches 3600 s and the report runs again.
  mono_->fetch_add(3599);
  ai->minute_tick();
  ASSERT_TRUE(idle());
  EXPECT_EQ(sent_with(review::kDaySystemPrompt), 1);
  mono_->fetch_add(1);
  ai->auto_daily_report();
  ASSERT_TRUE(idle());
  EXPECT_EQ(sent_with(review::kDaySystemPrompt), 2);
}

TEST_F(AutoReportTest, TheWeeklyReportWaitsWhileAJobRuns) {
  // Tuesday after the fixture week; Monday was idle, so only the week is due.
  auto ai = auto_ai(ms_at(date(2026, 2, 17), 9));
  // The held job keeps the entity busy while the tick's check runs.
  ai->run_ai_job("session:busy", "s", "hold", 0);  // a run of its own
  ai->minute_tick();
  // The due check must finish while the hold is still in place, so it sees a job running.
  EXPECT_TRUE(until([&] { return !ai->checking(); }));
  release();
  ASSERT_TRUE(idle());
  const auto weekly = [&] { return sent_with(review::kWeekSystemPrompt); };
  // The check that saw the busy job started no weekly report, even after that job ended.
  EXPECT_EQ(weekly(), 0);
  ai->minute_tick();
  ASSERT_TRUE(idle());
  EXPECT_EQ(weekly(), 1);
  EXPECT_TRUE(stored("week:2026-02-09"));
  ai->minute_tick();
  ASSERT_TRUE(idle());
  EXPECT_EQ(weekly(), 1);  // stored: never again
}

TEST_F(AutoReportTest, ADayActiveOnlyThroughTheProgramsOwnRunsIsNoActivity) {
  // A session the program's own AI run left, in its scratch directory.
  const std::string cwd = lumivore_core::ai_scratch::dir().string();
  const std::string session = "7a1b2c3d-0000-4000-8000-000000000001";
  const auto line = [&](const std::string& body) {
    return R"({"parentUuid":null,"isSidechain":false,"userType":"external","cwd":")" + cwd + R"(","sessionId":")" +
           session + R"(","version":"2.1.39",)" + body + "}\n";
  };
  const std::filesystem::path file = dir_ / "agents/claude/projects/-scratch" / (session + ".jsonl");
  std::filesystem::create_directories(file.parent_path());
  write_file(file,
             line(R"("type":"user","message":{"role":"user","content":"请按以下结构输出：日报"},"uuid":"u1","timestamp":"2026-02-15T10:00:00.000Z")") +
                 line(R"("type":"assistant","message":{"model":"claude-opus-4-6","id":"m1","type":"message","role":"assistant","content":[{"type":"text","text":"好"}],"usage":{"input_tokens":3,"output_tokens":9}},"uuid":"a1","timestamp":"2026-02-15T10:00:05.000Z")"));
  // A rescan puts the new session into the index.
  auto scanner = lumivore_core::scan::Scanner::open(lumivore_core::index::default_path());
  ASSERT_TRUE(scanner);
  ASSERT_TRUE(scanner->scan({}));
  auto db = lumivore_core::index::Reader::open(lumivore_core::index::default_path());
  ASSERT_TRUE(db);
  auto all_days = db->active_days(analysis::day_bounds(date(2026, 2, 15)).first);
  ASSERT_TRUE(all_days);
  // Counted when the own runs are not left out.
  EXPECT_TRUE(std::any_of(all_days->begin(), all_days->end(), [](const auto& d) { return d.day == "2026-02-15"; }));
  // day_report_due leaves own runs out, so 2026-02-15 is not due, and the automatic report on
  // 2026-02-16 sends nothing.
  auto due = day_report_due(lumivore_core::index::default_path(), analysis::AnalysisStore::default_path(),
                            date(2026, 2, 15));
  ASSERT_TRUE(due);
  EXPECT_FALSE(*due);
  auto ai = auto_ai(ms_at(date(2026, 2, 16), 9));
  ai->auto_daily_report();
  ASSERT_TRUE(idle());
  EXPECT_TRUE(sent().empty());
}

// With auto_daily off, neither the day after activity, 2026-02-13, nor the Tuesday after the
// fixture week, 2026-02-17, starts a report on a tick.
TEST_F(AutoReportTest, NothingWithAutoDailyOff) {
  auto s = lumivore_core::settings::Settings::load();
  s.auto_daily = false;
  ASSERT_TRUE(s.save());
  auto ai = auto_ai(ms_at(date(2026, 2, 13), 9));
  ai->minute_tick();
  ASSERT_TRUE(idle());
  now_->store(ms_at(date(2026, 2, 17), 9));
  ai->minute_tick();
  ASSERT_TRUE(idle());
  EXPECT_TRUE(sent().empty());
}

}  // namespace
}  // namespace lumivore::ai
