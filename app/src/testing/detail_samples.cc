/*
 * Builds a store, an AI entity and a workbench over the demo data directory, then drives the
 * workbench into the state the variant asks for. Opening a session is asynchronous. The
 * constructor therefore spins the event loop until the detail exists, and at the end waits for
 * pending jobs, so the object has settled when make returns.
 */
#include "testing/detail_samples.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <thread>

#include "analysis/store.h"
#include "index/reader.h"
#include "jobs/pending.h"

namespace lumivore::testing {

using lumivore_core::index::Reader;
using workbench::EntryKind;

namespace {

// The demo session with the most messages, its sub-agents' parent first;
// else the newest one, which holds the stored review.
std::optional<std::string> sample_session(const std::filesystem::path& index, bool newest) {
  auto db = Reader::open(index);
  if (!db) return std::nullopt;
  lumivore_core::index::SessionFilter filter;
  filter.include_hidden = true;
  auto sessions = db->sessions(filter);
  if (!sessions || sessions->empty()) return std::nullopt;
  if (newest) return sessions->front().key;
  // Starts from the first session even if it is not a main one. It then prefers main sessions with
  // more sub-agents and, on a tie, more user plus assistant messages.
  const lumivore_core::model::SessionInfo* best = &sessions->front();
  for (const auto& s : *sessions) {
    if (s.kind != lumivore_core::model::SessionKind::Main) continue;
    if (s.subagents > best->subagents ||
        (s.subagents == best->subagents && s.user_msgs + s.assistant_msgs > best->user_msgs + best->assistant_msgs)) {
      best = &s;
    }
  }
  return best->key;
}

// The event loop until `done` holds, at most five seconds.
template <class Done>
void spin_until(Done done) {
  QElapsedTimer timer;
  timer.start();
  // Each round processes events for up to 20 ms, then sleeps 5 ms. After five seconds it returns
  // whether or not done holds.
  while (!done() && timer.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace

DetailSamples::DetailSamples(const std::filesystem::path& data_dir, Variant variant) {
  const std::filesystem::path index = data_dir / "index.db";
  back_ = std::make_unique<SampleStore>(
      std::make_shared<store::Shared>(lumivore_core::settings::Settings{},
                                      std::vector<lumivore_core::quota::claude::Reading>{}),
      index);
  // Without a store, the object keeps no AI and no workbench, and both accessors return null.
  if (back_->store() == nullptr) return;
  ai::AiSeams seams;
  // The AI gets no runner and no agent options; analyses_path points it at the demo's stored
  // analyses.
  seams.load_runner = [] { return ai::RunnerOutcome(std::string("还没有选择用哪个 agent 来分析")); };
  seams.load_options = [] { return std::vector<lumivore_core::engine::AgentOption>{}; };
  seams.scan_done = [] { return false; };
  seams.analyses_path = data_dir / "analyses.db";
  if (auto made = ai::Ai::create(nullptr, std::move(seams))) ai_ = std::move(made).value();

  workbench::WorkbenchSeams wb_seams;
  wb_seams.copy_text = [](const std::string&) {};
  wb_seams.reveal_file = [](const std::filesystem::path&) {};
  wb_seams.open_directory = [](const std::string&) { return true; };
  // The workbench gets its own analyses file, apart from the one the AI reads.
  workbench_ = std::make_unique<workbench::Workbench>(back_->store(), nullptr, workbench::StartState{},
                                                      data_dir / "analyses-sample-none.db", std::move(wb_seams));
  workbench_->drop_guide();
  if (variant == Variant::Empty) {
    workbench_->set_scope(workbench::ListScope::starred());
  } else if (const auto key = sample_session(index, variant == Variant::Review)) {
    workbench_->openSession(QString::fromStdString(*key));
    // Returns after five seconds even if no detail appears; the later checks of detail() allow for
    // that.
    spin_until([this] { return workbench_->detail() != nullptr; });
    if (variant == Variant::Review) workbench_->toggleDetailSwitch();
    if (variant == Variant::Tools && workbench_->detail()) {
      // The first tool group opened, and the first cut text in it loaded.
      const auto& rows = workbench_->detail()->transcript()->rows();
      for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].kind != EntryKind::Tools) continue;
        workbench_->spliceTranscript(static_cast<int>(i));
        for (const auto& pair : rows[i].pairs) {
          // Only the first result in the group whose text ends with an ellipsis gets its full text
          // loaded.
          if (pair.result && pair.result->text.ends_with("…")) {
            workbench_->loadFullText(pair.result->seq);
            break;
          }
        }
        // Scrolls to the group's first pair by its call's seq, or by its result's when the pair
        // has no call; only the first Tools row is handled.
        workbench_->detail()->reveal_message_at(rows[i].pairs.front().call ? rows[i].pairs.front().call->seq
                                                                           : rows[i].pairs.front().result->seq,
                                                false);
        break;
      }
    }
  }
  // Waits up to five seconds for jobs still pending from the steps above.
  jobs::wait_until_idle(std::chrono::seconds(5));
}

DetailSamples::~DetailSamples() {
  // Resets in this order so the workbench, which was given the store, goes before the AI and the
  // store.
  workbench_.reset();
  ai_.reset();
  back_.reset();
}

std::unique_ptr<QObject> DetailSamples::make(const std::filesystem::path& data_dir, Variant variant) {
  return std::make_unique<DetailSamples>(data_dir, variant);
}

}  // namespace lumivore::testing
