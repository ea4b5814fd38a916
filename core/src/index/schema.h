// The index database's schema, version 6: a file format shared by the
// desktop application and the command-line tool.
#pragma once

#include <string_view>

namespace lumivore_core::index::schema {

// Every statement uses IF NOT EXISTS.
inline constexpr std::string_view kCreate = R"sql(
CREATE TABLE IF NOT EXISTS meta (
  key TEXT PRIMARY KEY,
  value TEXT
);
CREATE TABLE IF NOT EXISTS files (
  path TEXT PRIMARY KEY,
  agent TEXT NOT NULL,
  session_key TEXT,
  size INTEGER NOT NULL DEFAULT 0,
  mtime INTEGER NOT NULL DEFAULT 0,
  offset INTEGER NOT NULL DEFAULT 0,
  state TEXT NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS sessions (
  key TEXT PRIMARY KEY,
  agent TEXT NOT NULL,
  native_id TEXT NOT NULL DEFAULT '',
  parent_key TEXT,
  kind TEXT NOT NULL DEFAULT 'main',
  custom_title TEXT NOT NULL DEFAULT '',
  ai_title TEXT NOT NULL DEFAULT '',
  first_prompt TEXT NOT NULL DEFAULT '',
  project_path TEXT NOT NULL DEFAULT '',
  git_branch TEXT,
  model TEXT,
  source TEXT,
  created_at INTEGER NOT NULL DEFAULT 0,
  updated_at INTEGER NOT NULL DEFAULT 0,
  user_msgs INTEGER NOT NULL DEFAULT 0,
  assistant_msgs INTEGER NOT NULL DEFAULT 0,
  file_path TEXT NOT NULL DEFAULT '',
  -- Run by a script, not a person (see Writer::refresh_auto).
  auto INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS idx_sessions_list ON sessions(kind, updated_at DESC);
CREATE INDEX IF NOT EXISTS idx_sessions_parent ON sessions(parent_key);
CREATE INDEX IF NOT EXISTS idx_sessions_project ON sessions(project_path, updated_at DESC);
CREATE TABLE IF NOT EXISTS messages (
  id INTEGER PRIMARY KEY,
  session_key TEXT NOT NULL,
  seq INTEGER NOT NULL,
  ts INTEGER,
  kind TEXT NOT NULL,
  name TEXT,
  text TEXT NOT NULL,
  detail TEXT,
  is_error INTEGER NOT NULL DEFAULT 0,
  offset INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS idx_messages_session ON messages(session_key, seq);
-- Carries the session so the per-day prompt counts read no message row.
CREATE INDEX IF NOT EXISTS idx_messages_kind_ts ON messages(kind, ts, session_key);
-- Only user / assistant rows are indexed (rowid = messages.id).
CREATE VIRTUAL TABLE IF NOT EXISTS messages_fts USING fts5(
  text,
  content='messages',
  content_rowid='id',
  tokenize='trigram case_sensitive 0'
);
CREATE TABLE IF NOT EXISTS usage (
  dedup_key TEXT PRIMARY KEY,
  session_key TEXT NOT NULL,
  agent TEXT NOT NULL,
  ts INTEGER NOT NULL,
  model TEXT NOT NULL DEFAULT '',
  input INTEGER NOT NULL DEFAULT 0,
  output INTEGER NOT NULL DEFAULT 0,
  cache_write_5m INTEGER NOT NULL DEFAULT 0,
  cache_write_1h INTEGER NOT NULL DEFAULT 0,
  cache_read INTEGER NOT NULL DEFAULT 0,
  reasoning INTEGER NOT NULL DEFAULT 0,
  -- Reasoning effort of the call where the agent logs it ('' unknown).
  effort TEXT NOT NULL DEFAULT ''
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS idx_usage_ts ON usage(ts);
CREATE INDEX IF NOT EXISTS idx_usage_session ON usage(session_key);
CREATE TABLE IF NOT EXISTS quota (
  agent TEXT PRIMARY KEY,
  ts INTEGER NOT NULL,
  plan TEXT NOT NULL DEFAULT '',
  used_percent REAL NOT NULL DEFAULT 0,
  window_minutes INTEGER NOT NULL DEFAULT 0,
  resets_at INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS quota_samples (
  -- Quota readings over time (Codex logs one with every turn).
  agent TEXT NOT NULL,
  ts INTEGER NOT NULL,
  used_percent REAL NOT NULL,
  window_minutes INTEGER NOT NULL DEFAULT 0,
  resets_at INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (agent, ts)
) WITHOUT ROWID;
-- Derived: the main sessions, and the agent and project groups, whose
-- automatic flag awaits its refresh. Written with the rows they follow.
CREATE TABLE IF NOT EXISTS auto_pending (
  key TEXT PRIMARY KEY
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS auto_pending_groups (
  agent TEXT NOT NULL,
  project_path TEXT NOT NULL,
  PRIMARY KEY (agent, project_path)
) WITHOUT ROWID;
)sql";

// Drops each of the ten tables kCreate makes, plus usage_rollup, which kCreate does not create. IF
// EXISTS lets it run on an index that has only some of them. In SQLite, dropping a table also
// drops its indexes and triggers, so the rollup's three triggers go with usage.
inline constexpr std::string_view kDrop =
    "DROP TABLE IF EXISTS messages_fts; DROP TABLE IF EXISTS messages; DROP TABLE IF EXISTS sessions; "
    "DROP TABLE IF EXISTS files; DROP TABLE IF EXISTS usage; DROP TABLE IF EXISTS quota; "
    "DROP TABLE IF EXISTS quota_samples; DROP TABLE IF EXISTS meta; DROP TABLE IF EXISTS auto_pending; "
    "DROP TABLE IF EXISTS auto_pending_groups; DROP TABLE IF EXISTS usage_rollup;";

}  // namespace lumivore_core::index::schema
