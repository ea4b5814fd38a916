// The workbench's queries, run as jobs on the "ui-queries" thread through
// Store::query: loading the open session and searching.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <filesystem>

#include "analysis/context.h"
#include "base/error.h"
#include "index/reader.h"
#include "model/queries.h"

namespace lumivore::workbench {

// Everything the detail pane shows about one session.
struct LoadedSession {
  lumivore_core::model::SessionInfo session;
  std::vector<lumivore_core::model::Message> messages;  // by position
  std::vector<lumivore_core::model::SessionInfo> children;
  lumivore_core::index::SessionUsage usage;  // a main session's sub-agents included
};

// None when the session cannot be read; a failing later read gives an empty
// list or zero usage rather than losing the session.
std::optional<LoadedSession> load_session_detail(lumivore_core::index::Reader& db, std::string_view key);

// The open's job: never fails, a missing session is its answer.
lumivore_core::Result<std::optional<LoadedSession>> session_detail_job(lumivore_core::index::Reader& db,
                                                                       std::string key);

struct SearchAnswer {
  std::vector<lumivore_core::index::SearchHit> hits;
  std::chrono::nanoseconds elapsed{0};  // the query's own time
};

// A failing search fails the job, so the list can say the search failed.
lumivore_core::Result<SearchAnswer> search_job(lumivore_core::index::Reader& db, std::string text,
                                               const lumivore_core::index::SearchFilter& filter);

// The context tab's data of one session.
lumivore_core::Result<lumivore_core::context::ContextData> context_job(lumivore_core::index::Reader& db,
                                                                       const lumivore_core::model::SessionInfo& session);

// The user's writes, on the same thread as the reads so a reload sent after
// one reads it. `analyses` is analyses.db; the job opens it for the write.
lumivore_core::Result<void> mark_job(const std::filesystem::path& analyses, const std::string& key, bool starred,
                                     const std::string& note);
lumivore_core::Result<void> hidden_job(const std::filesystem::path& analyses, const std::string& key,
                                       std::optional<bool> hidden);

}  // namespace lumivore::workbench
