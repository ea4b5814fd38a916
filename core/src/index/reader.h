// The index database's reading side: every query over index.db. Each
// reader opens its own read-only `Reader`; the scanner's `Writer`
// (index/writer.h) is the only connection that writes. A Reader is used by
// one thread at a time (its connection has no SQLite mutex).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/error.h"
#include "base/sqlite.h"
#include "index/agents_off.h"
#include "index/fragments.h"
#include "index/attach.h"
#include "index/overview_rows.h"
#include "index/path.h"
#include "model/model.h"
#include "model/queries.h"

namespace lumivore_core::index {

class Reader {
 public:
  // The file must exist, and is never created.
  static Result<Reader> open(const std::filesystem::path& path);

  Reader(Reader&&) noexcept = default;
  Reader& operator=(Reader&&) noexcept = default;
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // The connection every query runs on, after it brought the views that
  // hide switched-off agents in step with the set, and attached the
  // user's flags and marks if they appeared since; fails when the views
  // cannot be (rather than showing those agents' rows). Valid as long as
  // the Reader. For the queries of index/ and for tests.
  Result<sqlite::Connection*> conn();

  // The read queries below return their rows or the SQLite library's error,
  // never part of a list. Times are epoch ms; ranges are half-open
  // [from, to). They leave out switched-off agents (except where noted); hidden and script-run sessions count unless noted. Those
  // with a `scope` count the own AI runs only when it does not leave them out.

  // Sessions and messages (sessions.cc). The lists show main sessions
  // with at least one message.
  Result<std::optional<model::SessionInfo>> session(std::string_view key);
  // Sub-agent sessions of any kind, oldest first.
  Result<std::vector<model::SessionInfo>> children(std::string_view parent_key);
  // A page of main sessions, newest update first (ties by key, so pages
  // neither repeat nor skip); visible ones only unless the filter says so.
  Result<std::vector<model::SessionInfo>> sessions(const SessionFilter& filter);
  // Every message of a session in sequence order.
  Result<std::vector<model::Message>> messages(std::string_view session_key);
  // Projects of visible sessions, most recently updated first.
  Result<std::vector<ProjectRow>> projects();
  // Visible main sessions; indexed_session_count also counts switched-off
  // agents.
  Result<std::int64_t> session_count(std::optional<model::Agent> agent);
  Result<std::int64_t> indexed_session_count(std::optional<model::Agent> agent);
  // Main sessions that the visibility rule hides.
  Result<std::int64_t> hidden_count(std::optional<model::Agent> agent, std::optional<std::string_view> project);
  // Starred sessions of every kind, hidden or not.
  Result<std::int64_t> starred_count();
  // Per local day since `since`, newest first: the sessions with a prompt
  // and the prompts (sql::prompt). Undated messages do not count.
  Result<std::vector<DayRow>> active_days(std::int64_t since, const sql::Scope& scope = {});
  // Ascending times of the prompts (sql::prompt).
  Result<std::vector<std::int64_t>> prompt_times(std::int64_t from, std::int64_t to, const sql::Scope& scope = {});
  // Dated messages of every kind and session kind, in time order.
  Result<std::vector<TimedMessage>> messages_between(std::int64_t from, std::int64_t to,
                                                      const sql::Scope& scope = {});
  // The log of the session with the newest call of that agent and model
  // (compared exactly) since `since`; sessions without a log path are passed
  // over.
  Result<std::optional<std::string>> latest_log_with_model(model::Agent agent, std::string_view model,
                                                           std::int64_t since);

  // Usage, cost and quotas (usage.cc). Calls whose session is missing
  // still count.
  // Totals per group, most expensive first; none when no call is in range.
  Result<std::vector<UsageTotal>> usage_by(UsageDim dim, std::int64_t from, std::int64_t to,
                                           const sql::Scope& scope = {});
  // usage_by for each of `dims`, from one pass over the range's calls.
  Result<std::vector<std::vector<UsageTotal>>> usage_by_each(std::span<const UsageDim> dims, std::int64_t from,
                                                             std::int64_t to, const sql::Scope& scope = {});
  // Totals per agent, model and effort, largest token total first.
  Result<std::vector<ModelEffort>> usage_by_model_effort(std::int64_t from, std::int64_t to,
                                                         const sql::Scope& scope = {});
  // Tokens and cost per requested key; keys without calls are absent. With
  // `fold_children` a session's sub-agents count into it, and a requested
  // sub-agent's calls are reported under its parent's key. No keys, no query.
  Result<std::unordered_map<std::string, SessionUsage>> session_usage(std::span<const std::string> keys,
                                                                      bool fold_children);
  // session_usage with folding, reduced to the cost.
  Result<std::unordered_map<std::string, double>> session_costs(std::span<const std::string> keys);
  // One session's own calls, oldest first; parent_key is always none.
  Result<std::vector<UsageCall>> session_calls(std::string_view session_key);
  Result<std::vector<UsageCall>> usage_calls_between(std::int64_t from, std::int64_t to,
                                                     const sql::Scope& scope = {});
  // Tokens per agent in n = (to - from) / step buckets [from + i*step,
  // from + (i+1)*step); the last, partial bucket is dropped, and `to`
  // before `from` gives empty lists. A step below 1, a span that does not
  // fit in 64 bits or more than kMaxTokenBuckets buckets is an error.
  Result<TokenBuckets> token_buckets(std::int64_t from, std::int64_t to, std::int64_t step);
  // Each call's cost with its session's project path, oldest first.
  Result<std::vector<model::CostPoint>> cost_points(model::Agent agent, std::int64_t since);
  // The newest calls first.
  Result<std::vector<RecentCall>> recent_calls(std::int64_t limit);
  // Families (a top-level session and its sub-agents) updated since
  // `active_since`, most recent first, with their calls since
  // `counted_since`; a family whose top-level session is not visible
  // through this connection is left out. Internal sessions and sessions
  // without messages are not listed.
  Result<std::vector<LiveSession>> live_sessions(std::int64_t active_since, std::int64_t counted_since);
  // The time of the agent's newest call, switched off or not; 0 without any.
  Result<std::int64_t> last_use(model::Agent agent);
  // The latest stored reading (never filtered).
  Result<std::optional<model::Quota>> quota(model::Agent agent);
  // Stored readings since `since`, oldest first; their plan is empty.
  Result<std::vector<model::Quota>> quota_samples(model::Agent agent, std::int64_t since);

  // Full-text search (search.cc): title hits (at most 30, most recently
  // updated first) and then hits in user and assistant messages (at most
  // `limit`, newest first). Every term must occur; letters compare without
  // regard to case. Hidden and script-run sessions are searched too.
  Result<std::vector<SearchHit>> search_in(std::string_view text, const SearchFilter& filter, std::int64_t limit);
  // search_in over every agent, project and time.
  Result<std::vector<SearchHit>> search(std::string_view text, std::int64_t limit);

  // The overview's groupings (overview.cc). Hidden families and, for the
  // messages, internal sessions are left out; ranges are half-open.
  // Every session with its family's root and the root's project.
  Result<std::vector<SessionTree>> session_trees();
  // Calls per session, agent, model and local day.
  Result<std::vector<UsageGroup>> usage_groups(std::int64_t from, std::int64_t to);
  // Every token of the calls in range.
  Result<std::int64_t> token_total(std::int64_t from, std::int64_t to);
  // The priciest call of one session and model between first and last
  // (inclusive); none without one.
  Result<std::optional<PricedCall>> priciest_call(std::string_view session_key, std::string_view model,
                                                  std::int64_t first, std::int64_t last);
  // Visible main sessions with a message that overlap the range, with
  // their sub-agents updated since `from`.
  Result<std::vector<RangeSession>> range_sessions(std::int64_t from, std::int64_t to);
  // Messages per minute and kind, oldest minute first.
  Result<std::vector<MinuteKinds>> message_minutes(std::int64_t from, std::int64_t to);
  // Times and sessions of the prompts (sql::prompt), oldest first.
  Result<std::vector<PromptAt>> prompts_between(std::int64_t from, std::int64_t to);
  // Keys of the visible main sessions with a user prompt that overlap
  // [from, to), of one agent or all, most recently updated first; at most
  // `limit`.
  Result<std::vector<std::string>> period_sessions(std::int64_t from, std::int64_t to,
                                                   std::optional<model::Agent> agent, std::int64_t limit);

  // Returns the connection's cache memory; failures are ignored.
  void shrink();

 private:
  Reader(sqlite::Connection conn, std::filesystem::path path) : conn_(std::move(conn)), path_(std::move(path)) {}

  FilteredViews views_;
  AnalysesAttachment analyses_;
  sqlite::Connection conn_;
  std::filesystem::path path_;
};

}  // namespace lumivore_core::index
