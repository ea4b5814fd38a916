#include "testing/journal_sample.h"

#include <chrono>
#include <string>

#include "ai/ai.h"
#include "journal/journal.h"

namespace lumivore::testing {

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
  ai::AiSeams seams;
  seams.load_runner = [] { return ai::RunnerOutcome(std::string("还没有选择用哪个 agent 来分析")); };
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
  return view;
}

}  // namespace lumivore::testing
