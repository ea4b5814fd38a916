/*
 * Picks one demo session by a rule that depends on the kind, then builds its session detail on tab
 * 1 with that session's context data and, for compactions, a selected call. choose loads context
 * data for every session, hidden ones included, and keeps the running best through better. The
 * constructor stops without a detail at any step that fails.
 */
#include "testing/context_samples.h"

#include <optional>
#include <string>
#include <utility>

#include "analysis/context.h"
#include "index/reader.h"
#include "workbench/session_jobs.h"

namespace lumivore::testing {
namespace {

namespace core = lumivore_core;

struct Choice {
  core::model::SessionInfo session;
  core::context::ContextData data;
};

// Each kind replaces the best only on a strict gain, keeping the first session with a compaction,
// the first with the most calls, or the first without calls. When none qualifies, the first loaded
// session stays.
bool better(const Choice& candidate, const std::optional<Choice>& best, ContextSampleKind kind) {
  if (!best) return true;
  switch (kind) {
    case ContextSampleKind::Compaction:
      return best->data.compactions.empty() && !candidate.data.compactions.empty();
    case ContextSampleKind::Longest: return candidate.data.calls.size() > best->data.calls.size();
    case ContextSampleKind::Empty: return !best->data.calls.empty() && candidate.data.calls.empty();
  }
  return false;
}

std::optional<Choice> choose(core::index::Reader& db, ContextSampleKind kind) {
  core::index::SessionFilter filter;
  filter.include_hidden = true;
  auto sessions = db.sessions(filter);
  if (!sessions) return std::nullopt;
  std::optional<Choice> best;
  for (core::model::SessionInfo& session : *sessions) {
    auto data = core::context::load(db, session);
    if (!data) continue;
    Choice candidate{std::move(session), std::move(*data)};
    if (better(candidate, best, kind)) best = std::move(candidate);
  }
  return best;
}

}  // namespace

ContextSamples::ContextSamples(const std::filesystem::path& data_dir, ContextSampleKind kind) {
  auto db = core::index::Reader::open(data_dir / "index.db");
  if (!db) return;
  std::optional<Choice> choice = choose(*db, kind);
  if (!choice) return;
  auto loaded = workbench::load_session_detail(*db, choice->session.key);
  if (!loaded) return;
  // A demo without a session free of calls shows that session's tab with
  // no calls, as the view would for one.
  if (kind == ContextSampleKind::Empty) choice->data = {};
  // Read before the loaded detail is moved into SessionDetail; the count is passed separately with
  // the context data.
  const std::size_t messages = loaded->messages.size();
  detail_ = std::make_unique<workbench::SessionDetail>(std::move(*loaded), false, false, -1);
  detail_->set_tab(1);
  // The call before the last compaction, whichever chip it carries.
  std::optional<std::size_t> before;
  if (kind == ContextSampleKind::Compaction && !choice->data.compactions.empty()) {
    // Keeps overwriting, so before ends as the last call whose timestamp is earlier than the last
    // compaction's.
    for (std::size_t i = 0; i < choice->data.calls.size(); ++i) {
      if (choice->data.calls[i].ts < choice->data.compactions.back()) before = i;
    }
  }
  detail_->set_context(std::move(choice->data), messages);
  if (before) detail_->set_selected_call(static_cast<int>(*before));
}

ContextSamples::~ContextSamples() = default;

std::unique_ptr<QObject> ContextSamples::make(const std::filesystem::path& data_dir, ContextSampleKind kind) {
  return std::make_unique<ContextSamples>(data_dir, kind);
}

}  // namespace lumivore::testing
