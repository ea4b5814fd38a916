/*
 * Wraps index reads and analysis-store writes as job functions that return Result. The session
 * loader reads the record first and returns nothing when that read fails or finds no session; the
 * message, child and usage reads that follow are each optional, so a failed one leaves its field
 * empty. The other read jobs pass their call's result through, while mark_job and hidden_job open
 * the analysis store on each call and write one session's flag.
 */
#include "workbench/session_jobs.h"

#include "analysis/store.h"
#include "workbench/search_rules.h"

namespace lumivore::workbench {

std::optional<LoadedSession> load_session_detail(lumivore_core::index::Reader& db, std::string_view key) {
  auto session = db.session(key);
  // The outer check catches a failed read, the inner one a session that does not exist; both give
  // nullopt.
  if (!session || !*session) return std::nullopt;
  LoadedSession detail;
  detail.session = std::move(**session);
  if (auto messages = db.messages(key)) detail.messages = std::move(*messages);
  if (auto children = db.children(key)) detail.children = std::move(*children);
  // session_usage takes a list of keys, so a single session goes in as a one-element array. The
  // flag is true only for a session with no parent_key; per the tests, the parent's 9.05 includes
  // agent-a's 2.00.
  const std::string keys[] = {std::string(key)};
  if (auto usage = db.session_usage(keys, !detail.session.parent_key.has_value())) {
    // A key absent from the answer leaves usage at its default, which the tests read as 0 tokens.
    if (const auto it = usage->find(keys[0]); it != usage->end()) detail.usage = it->second;
  }
  return detail;
}

lumivore_core::Result<std::optional<LoadedSession>> session_detail_job(lumivore_core::index::Reader& db,
                                                                       std::string key) {
  // Wrapping the optional as a success means a missing session is reported as an empty answer,
  // never as a failed job.
  return load_session_detail(db, key);
}

lumivore_core::Result<SearchAnswer> search_job(lumivore_core::index::Reader& db, std::string text,
                                               const lumivore_core::index::SearchFilter& filter) {
  // The timer covers only the search_in call, whose hits are capped at kSearchLimit.
  const auto start = std::chrono::steady_clock::now();
  auto hits = db.search_in(text, filter, kSearchLimit);
  if (!hits) return lumivore_core::fail(std::move(hits).error());
  return SearchAnswer{std::move(*hits), std::chrono::steady_clock::now() - start};
}

lumivore_core::Result<lumivore_core::context::ContextData> context_job(lumivore_core::index::Reader& db,
                                                                       const lumivore_core::model::SessionInfo& session) {
  return lumivore_core::context::load(db, session);
}

lumivore_core::Result<void> mark_job(const std::filesystem::path& analyses, const std::string& key, bool starred,
                                     const std::string& note) {
  // A failure to open the store is returned as the job's own failure, and nothing is written.
  auto store = lumivore_core::analysis::AnalysisStore::open(analyses);
  if (!store) return lumivore_core::fail(std::move(store).error());
  return store->set_mark(key, starred, note);
}

lumivore_core::Result<void> hidden_job(const std::filesystem::path& analyses, const std::string& key,
                                       std::optional<bool> hidden) {
  auto store = lumivore_core::analysis::AnalysisStore::open(analyses);
  if (!store) return lumivore_core::fail(std::move(store).error());
  return store->set_hidden(key, hidden);
}

}  // namespace lumivore::workbench
