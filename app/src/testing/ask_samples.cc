/*
 * Builds an AskView in one of the sample states over a demo data directory. It makes an Ai entity
 * with a fixed runner and with settings that hold an AI choice unless the sample is Unconfigured.
 * It keeps the real ask hooks but points them at data_dir's databases and replaces the pipeline
 * with a canned one. The Answered sample asks two questions, waiting for jobs after each, and the
 * Unconfigured sample types and submits a question. Any other sample is returned unasked.
 */
#include "testing/ask_samples.h"

#include <chrono>
#include <string>
#include <vector>

#include "ask/ask_view.h"
#include "index/reader.h"
#include "jobs/pending.h"

namespace lumivore::testing {

namespace engine = lumivore_core::engine;
namespace history = lumivore_core::history;

namespace {

// The demo index's newest main sessions as numbered sources.
std::vector<history::Source> demo_sources(const std::filesystem::path& data_dir) {
  // A failure to open the index or to query it yields an empty list, not an error.
  std::vector<history::Source> sources;
  auto reader = lumivore_core::index::Reader::open(data_dir / "index.db");
  if (!reader) return sources;
  lumivore_core::index::SessionFilter filter;
  // At most four sessions become sources.
  filter.limit = 4;
  auto sessions = reader->sessions(filter);
  if (!sessions) return sources;
  for (const lumivore_core::model::SessionInfo& s : *sessions) {
    history::Source source;
    // Sources are numbered from 1 in the reader's order: the first session is 1 and the fourth is
    // 4.
    source.n = sources.size() + 1;
    source.key = s.key;
    source.title = s.title;
    source.agent = s.agent;
    source.project = s.project;
    source.updated_at = s.updated_at;
    sources.push_back(std::move(source));
  }
  return sources;
}

history::Answer sample_answer(std::vector<history::Source> sources) {
  history::Answer a;
  a.answer =
      "共找到两类做法：\n\n"
      "1. **先读现有结构再动手**：在会话里先梳理了 `SessionLive` 和子 agent 的关系，再补上缺的字段 [1]。\n"
      "2. **拆小步提交**：把重构拆成几个可单独验证的改动，每步都跑测试 [2、3]。\n\n"
      "如果要看具体改动，可以打开对应的会话。";
  a.sources = std::move(sources);
  a.plan.queries = {"重构", "refactor"};
  a.model = "claude-sonnet-4-5";
  a.input_tokens = 18240;
  a.output_tokens = 612;
  return a;
}

}  // namespace

std::unique_ptr<QObject> make_ask_sample(const std::filesystem::path& data_dir, AskSample sample) {
  // Only the Unconfigured sample drops the AI choice from the settings.
  const bool configured = sample != AskSample::Unconfigured;
  ai::AiSeams seams;
  seams.load_runner = [] {
    engine::AiRunner runner;
    runner.primary = engine::RunnerChoice{nullptr, "claude", "claude-sonnet-4-5", std::nullopt};
    return ai::RunnerOutcome(std::move(runner));
  };
  seams.settings = [configured] {
    lumivore_core::settings::Settings s;
    // Without the choice, the settings stay default-constructed.
    if (configured) s.ai = lumivore_core::settings::AiChoice{"claude", "claude-sonnet-4-5", std::nullopt};
    return s;
  };
  seams.load_options = [] { return std::vector<engine::AgentOption>{}; };
  seams.scan_done = [] { return false; };
  seams.analyses_path = data_dir / "analyses.db";
  auto made = ai::Ai::create(nullptr, std::move(seams));
  if (!made) return nullptr;

  ask::AskHooks hooks = ask::AskHooks::real();
  hooks.index_path = [data_dir] { return data_dir / "index.db"; };
  hooks.analyses_path = [data_dir] { return data_dir / "analyses.db"; };
  // demo_sources runs once, when the hook is built, and every answer then shares the same sources.
  // A question starting with the failing prefix returns an error with a context label, and any
  // other question gets the sample answer.
  hooks.pipeline = [sources = demo_sources(data_dir)](const ask::AskInput& input)
      -> lumivore_core::Result<history::Answer> {
    if (input.question.starts_with("哪些会话")) {
      return lumivore_core::fail(lumivore_core::Error("claude 运行超过 2 分钟，已停止").context("回答"));
    }
    return sample_answer(sources);
  };
  auto view = std::make_unique<ask::AskView>(made->get(), std::move(hooks));
  // The view owns its entity from here on.
  made->release()->setParent(view.get());

  if (sample == AskSample::Answered) {
    // This question starts with the pipeline's failing prefix, so the first exchange fails and the
    // second one succeeds.
    view->ask("哪些会话里提过要做但还没做完的事？");
    // Waiting after each ask keeps the two exchanges in order.
    jobs::wait_until_idle(std::chrono::seconds(5));
    view->ask("上个月我在 Codex 里做过哪些重构？");
    jobs::wait_until_idle(std::chrono::seconds(5));
  } else if (sample == AskSample::Unconfigured) {
    view->set_input_text(QStringLiteral("这周花 token 最多的是哪几件事？"));
    // No wait follows the submit; the view is returned in whatever state submit leaves it.
    view->submit();
  }
  return view;
}

}  // namespace lumivore::testing
