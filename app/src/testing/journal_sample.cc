#include "testing/journal_sample.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <string_view>

#include "ai/ai.h"
#include "analysis/store.h"
#include "engine/runner.h"
#include "journal/journal.h"

namespace lumivore::testing {

namespace {

// Lets the sample's held report run end when the page's model goes.
class RunGate : public QObject {
 public:
  RunGate(std::shared_ptr<std::promise<void>> open, QObject* parent) : QObject(parent), open_(std::move(open)) {}
  ~RunGate() override { open_->set_value(); }

 private:
  std::shared_ptr<std::promise<void>> open_;
};

}  // namespace

std::unique_ptr<QObject> make_journal_sample(const std::filesystem::path& data_dir, JournalSample sample) {
  journal::JournalSource source = journal::index_source(data_dir / "index.db");
  if (sample == JournalSample::Empty) {
    source.days = [](QObject*, std::int64_t, journal::Reply<std::vector<journal::DayEntry>> reply) {
      reply(std::vector<journal::DayEntry>{});
    };
  }
  if (sample == JournalSample::Pending) {
    source.day = [](QObject*, lumivore_core::analysis::Date, journal::Reply<lumivore_core::analysis::Day>) {};
  }
  const bool reporting = sample == JournalSample::ReportRunning || sample == JournalSample::ReportFailed;
  ai::AiSeams seams;
  seams.load_runner = [] { return ai::RunnerOutcome(std::string("还没有选择用哪个 agent 来分析")); };
  auto open = std::make_shared<std::promise<void>>();
  auto entered = std::make_shared<std::atomic<bool>>(false);
  if (reporting) {
    seams.load_runner = [] {
      lumivore_core::engine::AiRunner runner;
      runner.primary = lumivore_core::engine::RunnerChoice{nullptr, "claude", "claude-sonnet-4-5", std::nullopt};
      return ai::RunnerOutcome(std::move(runner));
    };
    seams.run = [running = sample == JournalSample::ReportRunning, opened = open->get_future().share(), entered](
                    const lumivore_core::engine::AiRunner&, std::string_view,
                    std::string_view) -> lumivore_core::Result<lumivore_core::engine::RunnerReply> {
      entered->store(true);
      if (running) opened.wait();
      return lumivore_core::fail(lumivore_core::Error("claude 运行超过 2 分钟，已停止"));
    };
  }
  seams.load_options = [] { return std::vector<lumivore_core::engine::AgentOption>{}; };
  seams.scan_done = [] { return false; };
  seams.index_path = data_dir / "index.db";
  seams.analyses_path = data_dir / "analyses.db";
  auto made = ai::Ai::create(nullptr, std::move(seams));
  ai::Ai* ai = made ? made.value().release() : nullptr;
  auto view = std::make_unique<journal::Journal>(std::move(source), ai);
  // The entity goes with the page's model.
  if (ai != nullptr) ai->setParent(view.get());
  // The demo's stored reports are of this day and its week.
  const lumivore_core::analysis::Date day = std::chrono::year{2026} / std::chrono::May / 11;
  if (sample == JournalSample::Day || sample == JournalSample::Pending) view->show_day(day);
  if (sample == JournalSample::Week) view->show_week(lumivore_core::analysis::week_start(day));
  if (reporting) {
    // The Claude Code fixture's day, which has no stored report.
    const lumivore_core::analysis::Date other = std::chrono::year{2026} / std::chrono::February / 12;
    view->show_day(other);
    if (ai != nullptr) ai->run_ai_job(lumivore_core::analysis::day_id(other), "", "", 0);
    // Until the run is under way, so that the one job left running is it.
    const QDeadlineTimer deadline(std::chrono::seconds(5));
    while (ai != nullptr && !entered->load() && !deadline.hasExpired()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // Made last, so it goes after the entity: the held run then ends
    // with no one left to hear it.
    new RunGate(std::move(open), view.get());
  }
  return view;
}

}  // namespace lumivore::testing
