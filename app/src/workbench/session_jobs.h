// The workbench's queries, run as jobs on the "ui-queries" thread through
// Store::query: loading the open session and searching.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "index/reader.h"
#include "model/queries.h"

namespace lumivore::workbench {

// Everything the detail pane shows about one session.
struct SessionDetail {
  lumivore_core::model::SessionInfo session;
  std::vector<lumivore_core::model::Message> messages;  // by position
  std::vector<lumivore_core::model::SessionInfo> children;
  lumivore_core::index::SessionUsage usage;  // a main session's sub-agents included
};

// None when the session cannot be read; a failing later read gives an empty
// list or zero usage rather than losing the session.
std::optional<SessionDetail> load_session_detail(lumivore_core::index::Reader& db, std::string_view key);

// The open's job: never fails, a missing session is its answer.
lumivore_core::Result<std::optional<SessionDetail>> session_detail_job(lumivore_core::index::Reader& db,
                                                                       std::string key);

struct SearchAnswer {
  std::vector<lumivore_core::index::SearchHit> hits;
  std::chrono::nanoseconds elapsed{0};  // the query's own time
};

// A failing search fails the job, so the list can say the search failed.
lumivore_core::Result<SearchAnswer> search_job(lumivore_core::index::Reader& db, std::string text,
                                               const lumivore_core::index::SearchFilter& filter);

}  // namespace lumivore::workbench
