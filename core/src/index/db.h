// The index database (index.db): a cache of everything the adapters extract
// from the agents' logs, plus the per-file read progress that lets a scan
// resume a grown log. All of it can be rebuilt from the logs, so a file at
// any other schema version is dropped and rebuilt empty.
//
// One read-write `Db` belongs to the scanner; every reader opens its own
// read-only `Db`. A `Db` is used by one thread at a time (its connection has
// no SQLite mutex). The desktop application and the command-line tool may
// open the same file at once: write-ahead logging and the 5 s busy time-out
// are the only coordination.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>
#include <unordered_map>

#include "index/agents_off.h"
#include "index/fragments.h"
#include "index/path.h"
#include "model/queries.h"
#include "base/error.h"
#include "model/model.h"
#include "base/sqlite.h"

namespace lumivore_core::index {

inline constexpr std::int64_t kSchemaVersion = 6;

// The stored read progress of one log file.
struct FileRow {
  std::int64_t size = 0;
  std::int64_t mtime = 0;
  std::int64_t offset = 0;  // where the next parse resumes
  std::string state;        // the adapter's ParseState as JSON text

  friend bool operator==(const FileRow&, const FileRow&) = default;
};

// Keyed by the file's path text.
using FileRows = std::unordered_map<std::string, FileRow>;

class Db {
 public:
  // The scanner's connection: creates the directory and the file when
  // missing and rebuilds the schema when its version is not 6. A file at
  // version 0 that holds tables of its own is another application's database
  // (a mistaken LUMIVORE_DB) and is refused untouched.
  static Result<Db> open(const std::filesystem::path& path);
  // A reader's connection; the file must exist, and is never created.
  static Result<Db> open_ro(const std::filesystem::path& path);

  Db(Db&&) noexcept = default;
  Db& operator=(Db&&) noexcept = default;
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;

  // The connection every query runs on. On a read-only Db it first brings
  // the views that hide switched-off agents in step with the set, failing
  // when they cannot be (rather than showing those agents' rows). On the
  // read-write Db it never fails. Valid as long as the Db.
  Result<sqlite::Connection*> conn();

  // Every row of the files table, keyed by path.
  Result<FileRows> file_rows();

  // Writes a batch of parse results in one transaction: readers see all of
  // it or nothing, and a failure leaves the database as it was (the files
  // rows keep their old offsets, so the next scan reads the same bytes).
  // The error is the failing statement's, without added context.
  Result<void> apply(std::span<const model::FileDelta> batch);

  // Recomputes whether a script or a tool rather than a person started each
  // main session (the own AI runs in `own_runs` count as scripts): on the
  // first call every one, later only those the batches since touched (and
  // the others of their agent and project); returns how many flags changed.
  Result<std::int64_t> refresh_auto(sql::OwnRunDirs own_runs);

  // The read queries below return their rows or the SQLite library's error,
  // never part of a list. Times are epoch ms; ranges are half-open
  // [from, to). On a read-only Db they leave out switched-off agents (except
  // where noted); hidden and script-run sessions count unless noted. Those
  // with a `scope` count the own AI runs only when it does not leave them out.

  // Sessions and messages (db_sessions.cc). The lists show main sessions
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
  // Per local day since `since`, newest first: top-level sessions with a
  // user prompt (a sub-agent's counts for its parent) and user prompts.
  // Internal sessions and undated messages do not count.
  Result<std::vector<DayRow>> active_days(std::int64_t since, const sql::Scope& scope = {});
  // Ascending times of user prompts outside internal sessions.
  Result<std::vector<std::int64_t>> prompt_times(std::int64_t from, std::int64_t to, const sql::Scope& scope = {});
  // Dated messages of every kind and session kind, in time order.
  Result<std::vector<TimedMessage>> messages_between(std::int64_t from, std::int64_t to,
                                                      const sql::Scope& scope = {});
  // The log of the session with the newest call of that agent and model
  // (compared exactly) since `since`; sessions without a log path are passed
  // over.
  Result<std::optional<std::string>> latest_log_with_model(model::Agent agent, std::string_view model,
                                                           std::int64_t since);

  // Usage, cost and quotas (db_usage.cc). Calls whose session is missing
  // still count.
  // Totals per group, most expensive first; none when no call is in range.
  Result<std::vector<UsageTotal>> usage_by(UsageDim dim, std::int64_t from, std::int64_t to,
                                           const sql::Scope& scope = {});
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

  // Full-text search (db_search.cc): title hits (at most 30, most recently
  // updated first) and then hits in user and assistant messages (at most
  // `limit`, newest first). Every term must occur; letters compare without
  // regard to case. Hidden and script-run sessions are searched too.
  Result<std::vector<SearchHit>> search_in(std::string_view text, const SearchFilter& filter, std::int64_t limit);
  // search_in over every agent, project and time.
  Result<std::vector<SearchHit>> search(std::string_view text, std::int64_t limit);

  // Returns the connection's cache memory; failures are ignored.
  void shrink();
  // Checkpoints and truncates the write-ahead log of the database at `path`
  // when it has grown past `max_bytes`; failures are ignored.
  void trim_wal(const std::filesystem::path& path, std::uint64_t max_bytes);

 private:
  Db(sqlite::Connection conn, std::optional<FilteredViews> views)
      : views_(std::move(views)), conn_(std::move(conn)) {}

  Result<void> apply_delta(const model::FileDelta& delta);

  // Present only on a read-only Db: the writer never filters.
  std::optional<FilteredViews> views_;
  sqlite::Connection conn_;
  bool auto_refreshed_ = false;  // refresh_auto ran once on this connection
};

}  // namespace lumivore_core::index
