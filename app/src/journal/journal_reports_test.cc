/*
 * Checks how the journal's day list and report commands follow the AI entity's analysis store.
 * HOME and the data directory point into a temporary directory. The AI is built with a runner that
 * reports no agent, no options and default settings. The day list answers synchronously with one
 * day. Each test writes reports straight into the analyses database and expects the journal to
 * mark that day's row or copy the stored markdown.
 */
#include <QCoreApplication>

#include "ai/ai.h"
#include "analysis/store.h"
#include "jobs/pending.h"
#include "journal/journal.h"
#include "journal/journal_zone_test.h"

namespace lumivore::journal {
namespace {

using lumivore_core::analysis::Analysis;
using lumivore_core::analysis::AnalysisStore;

// A journal over a list that answers at once, beside an AI entity whose
// analyses live in a directory of the test's own.
class JournalReportsTest : public ZoneTest {
 protected:
  void SetUp() override {
    ZoneTest::SetUp();
    // Both paths point into the test's directory, so no file outside it is read or written.
    home_.emplace().set("HOME", (dir_ / "home").string()).set("LUMIVORE_DATA_DIR", (dir_ / "data").string());
    at(day, 12, 0);
    ai::AiSeams seams;
    // The runner fails with a "no agent chosen" message, so nothing here generates a report.
    seams.load_runner = [] { return ai::RunnerOutcome(std::string("还没有选择用哪个 agent 来分析")); };
    seams.load_options = [] { return std::vector<lumivore_core::engine::AgentOption>{}; };
    seams.settings = [] { return lumivore_core::settings::Settings(); };
    seams.scan_done = [] { return false; };
    seams.analyses_path = dir_ / "analyses.db";
    seams.index_path = dir_ / "index.db";
    auto made = ai::Ai::create(nullptr, std::move(seams));
    ASSERT_TRUE(made) << made.error().to_string();
    ai_ = std::move(made).value();
    JournalSource source;
    source.generation = [] { return std::uint64_t{1}; };
    source.days = [this](QObject*, std::int64_t, Reply<std::vector<DayEntry>> reply) {
      // Replies at once rather than queued, so the list is in place when the constructor returns.
      reply(std::vector<DayEntry>{{1, 2, 100, 0.5, day}});
    };
    source.day = [](QObject*, Date, Reply<lumivore_core::analysis::Day>) {};
    source.week = [](Date) -> lumivore_core::Result<lumivore_core::analysis::Week> { return lumivore_core::fail("none"); };
    source.copy_text = [this](const std::string& text) { copied_.push_back(text); };
    journal_ = std::make_unique<Journal>(std::move(source), ai_.get());
    // Settling lets the AI's startup work and the first report scan finish before a test begins.
    settle();
  }
  void TearDown() override {
    // The journal goes first, then the AI it points at; pending jobs drain before the environment
    // is restored.
    journal_.reset();
    ai_.reset();
    settle();
    home_.reset();
    ZoneTest::TearDown();
  }
  static void settle() {
    ASSERT_TRUE(jobs::wait_until_idle(std::chrono::seconds(10)));
    QCoreApplication::processEvents();
  }
  void store_report(const std::string& content) {
    auto store = AnalysisStore::open(dir_ / "analyses.db");
    ASSERT_TRUE(store);
    // Writes through its own connection, so the journal can learn of the row only through the AI
    // entity.
    ASSERT_TRUE(store->put(Analysis{lumivore_core::analysis::day_id(day), 1, "m", 1, 1, 1, content}));
  }
  // The report flag of the only row.
  bool marked() const { return journal_->day_rows()[0].toMap()["report"].toBool(); }

  const Date day = ymd(2026, 5, 11);
  lumivore_core::testing::TempDir dir_;
  std::optional<lumivore_core::testing::ScopedEnv> home_;
  std::unique_ptr<ai::Ai> ai_;
  std::unique_ptr<Journal> journal_;
  std::vector<std::string> copied_;
};

TEST_F(JournalReportsTest, TheMarkFollowsTheEntityWithoutAListReload) {
  EXPECT_FALSE(marked());
  store_report("# 日报\n");
  // Only the entity's notify reaches the journal; the list itself is never asked to reload.
  ai_->notify();
  settle();
  settle();
  EXPECT_TRUE(marked());
}

TEST_F(JournalReportsTest, CopyPutsTheStoredMarkdownOnTheClipboard) {
  // The day's report command with its copy flag set.
  const commands::ReportCommand copy{commands::ReportKind::Day, day_number(day), true};
  journal_->run_report_command(copy);
  settle();
  // With no stored report, nothing is copied.
  EXPECT_TRUE(copied_.empty());
  store_report("# 日报\n\n- 一\n");
  journal_->run_report_command(copy);
  settle();
  ASSERT_EQ(copied_.size(), 1U);
  auto store = AnalysisStore::open(dir_ / "analyses.db");
  ASSERT_TRUE(store);
  auto row = store->get(lumivore_core::analysis::day_id(day));
  ASSERT_TRUE(row && *row);
  // The clipboard text must equal the stored content exactly.
  EXPECT_EQ(copied_[0], (*row)->content);
}

}  // namespace
}  // namespace lumivore::journal
