#include "workbench/session_jobs.h"

#include "workbench/search_rules.h"

namespace lumivore::workbench {

std::optional<SessionDetail> load_session_detail(lumivore_core::index::Reader& db, std::string_view key) {
  auto session = db.session(key);
  if (!session || !*session) return std::nullopt;
  SessionDetail detail;
  detail.session = std::move(**session);
  if (auto messages = db.messages(key)) detail.messages = std::move(*messages);
  if (auto children = db.children(key)) detail.children = std::move(*children);
  const std::string keys[] = {std::string(key)};
  if (auto usage = db.session_usage(keys, !detail.session.parent_key.has_value())) {
    if (const auto it = usage->find(keys[0]); it != usage->end()) detail.usage = it->second;
  }
  return detail;
}

lumivore_core::Result<std::optional<SessionDetail>> session_detail_job(lumivore_core::index::Reader& db,
                                                                       std::string key) {
  return load_session_detail(db, key);
}

lumivore_core::Result<SearchAnswer> search_job(lumivore_core::index::Reader& db, std::string text,
                                               const lumivore_core::index::SearchFilter& filter) {
  const auto start = std::chrono::steady_clock::now();
  auto hits = db.search_in(text, filter, kSearchLimit);
  if (!hits) return lumivore_core::fail(std::move(hits).error());
  return SearchAnswer{std::move(*hits), std::chrono::steady_clock::now() - start};
}

}  // namespace lumivore::workbench
