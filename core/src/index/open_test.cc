/*
 * Tests opening the index through Writer and Reader: the exact version-6 schema as SQLite reports
 * it, the rebuild of other versions, refusal of foreign version-0 files, errors for missing,
 * corrupt and locked files, the read-only attachment of the user's analyses store, file progress
 * rows, log trimming and the one-time rereading of Claude logs. The helpers turn a connection's
 * catalogue into stable text, so that any schema difference shows as a difference in text.
 */
#include "index/reader.h"
#include "index/writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "analysis/store.h"
#include "base/sqlite.h"
#include "testing/result_value.h"
#include "testing/sql_rows.h"
#include "testing/temp_env.h"

namespace lumivore_core::index {
namespace {

using testing::read_file;
using testing::sql_rows;
using testing::TempDir;
using testing::value;
using testing::write_file;

// Writer gives its connection directly and Reader gives it through a result that can fail; the two
// overloads let tests treat both alike.
sqlite::Connection& conn_of(Writer& db) { return db.conn(); }
sqlite::Connection& conn_of(Reader& db) {
  auto c = db.conn();
  EXPECT_TRUE(c) << c.error().to_string();
  return **c;
}

// A bare SQLite connection with none of the index's schema work, used to write files the way
// another program or another schema version would.
sqlite::Connection plain_open(const std::filesystem::path& path) {
  auto c = sqlite::Connection::open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  EXPECT_TRUE(c);
  return std::move(c).value();
}

// Normalises CREATE text: each run of spaces and newlines becomes one space, with none after '('
// and none before ')'. For example "fts5(\n  text,\n  x\n)" becomes "fts5(text, x)".
std::string collapse_spaces(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n' || c == ' ') {
      if (!out.empty() && out.back() != ' ' && out.back() != '(') out += ' ';
      continue;
    }
    if (c == ')' && !out.empty() && out.back() == ' ') out.pop_back();
    out += c;
  }
  return out;
}

// The schema as SQLite reports it (not as our text spells it): each table
// with its columns in order, the FTS table's module arguments, each index
// with its key columns.
std::string schema_of(sqlite::Connection& conn) {
  std::string out;
  // Leaves out SQLite's own objects and the FTS5 shadow tables. Tables and triggers come first,
  // ordered by name, then all indexes, because type = 'index' sorts false before true.
  auto objects = conn.prepare(
      "SELECT type, name, tbl_name, sql FROM sqlite_master "
      "WHERE name NOT LIKE 'sqlite_%' AND name NOT LIKE 'messages_fts_%' "
      "ORDER BY type = 'index', name");
  if (!objects) return objects.error().to_string();
  while (*objects->step()) {
    const std::string type = objects->text(0);
    const std::string name = objects->text(1);
    const std::string sql = objects->text(3);
    // A virtual table is shown by the text after USING, with its spaces collapsed, rather than
    // column by column.
    if (type == "table" && sql.starts_with("CREATE VIRTUAL TABLE")) {
      out += "virtual " + name + " " + collapse_spaces(sql.substr(sql.find("USING ") + 6)) + "\n";
      continue;
    }
    if (type == "table") {
      auto wr = conn.prepare("SELECT wr FROM pragma_table_list WHERE schema = 'main' AND name = ?1");
      wr->bind(1, name);
      out += "table " + name + (*wr->step() && wr->i64(0) ? " without rowid" : "") + "\n";
      // Each column line shows the declared type, not null, the default's text and the column's
      // place in the primary key, for example pk2 for the second key column.
      auto cols = conn.prepare("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?1)");
      cols->bind(1, name);
      while (*cols->step()) {
        out += "  " + cols->text(0) + " " + cols->text(1);
        if (cols->i64(2)) out += " not null";
        if (!cols->is_null(3)) out += " default " + cols->text(3);
        if (cols->i64(4)) out += " pk" + cols->text(4);
        out += "\n";
      }
      continue;
    }
    // Used for both indexes and triggers: key = 1 keeps only the declared key columns, not the
    // extra ones SQLite adds to an index. A trigger has no index info, so it prints with empty
    // brackets, as in "on usage()".
    auto keys = conn.prepare("SELECT name, \"desc\" FROM pragma_index_xinfo(?1) WHERE key = 1 ORDER BY seqno");
    keys->bind(1, name);
    std::string list;
    while (*keys->step()) list += (list.empty() ? "" : ", ") + keys->text(0) + (keys->i64(1) ? " desc" : "");
    out += type + " " + name + " on " + objects->text(2) + "(" + list + ")\n";
  }
  return out;
}

// The version-6 schema in the form schema_of prints: tables, the FTS table and triggers by name,
// then indexes. Trigger bodies are not compared, only their names and tables.
constexpr std::string_view kSchemaV6 =
    "table auto_pending without rowid\n"
    "  key TEXT not null pk1\n"
    "table auto_pending_groups without rowid\n"
    "  agent TEXT not null pk1\n"
    "  project_path TEXT not null pk2\n"
    "table files\n"
    "  path TEXT pk1\n"
    "  agent TEXT not null\n"
    "  session_key TEXT\n"
    "  size INTEGER not null default 0\n"
    "  mtime INTEGER not null default 0\n"
    "  offset INTEGER not null default 0\n"
    "  state TEXT not null default ''\n"
    "table messages\n"
    "  id INTEGER pk1\n"
    "  session_key TEXT not null\n"
    "  seq INTEGER not null\n"
    "  ts INTEGER\n"
    "  kind TEXT not null\n"
    "  name TEXT\n"
    "  text TEXT not null\n"
    "  detail TEXT\n"
    "  is_error INTEGER not null default 0\n"
    "  offset INTEGER not null default 0\n"
    "virtual messages_fts fts5(text, content='messages', content_rowid='id', tokenize='trigram case_sensitive 0')\n"
    "table meta\n"
    "  key TEXT pk1\n"
    "  value TEXT\n"
    "table quota\n"
    "  agent TEXT pk1\n"
    "  ts INTEGER not null\n"
    "  plan TEXT not null default ''\n"
    "  used_percent REAL not null default 0\n"
    "  window_minutes INTEGER not null default 0\n"
    "  resets_at INTEGER not null default 0\n"
    "table quota_samples without rowid\n"
    "  agent TEXT not null pk1\n"
    "  ts INTEGER not null pk2\n"
    "  used_percent REAL not null\n"
    "  window_minutes INTEGER not null default 0\n"
    "  resets_at INTEGER not null default 0\n"
    "table sessions\n"
    "  key TEXT pk1\n"
    "  agent TEXT not null\n"
    "  native_id TEXT not null default ''\n"
    "  parent_key TEXT\n"
    "  kind TEXT not null default 'main'\n"
    "  custom_title TEXT not null default ''\n"
    "  ai_title TEXT not null default ''\n"
    "  first_prompt TEXT not null default ''\n"
    "  project_path TEXT not null default ''\n"
    "  git_branch TEXT\n"
    "  model TEXT\n"
    "  source TEXT\n"
    "  created_at INTEGER not null default 0\n"
    "  updated_at INTEGER not null default 0\n"
    "  user_msgs INTEGER not null default 0\n"
    "  assistant_msgs INTEGER not null default 0\n"
    "  file_path TEXT not null default ''\n"
    "  auto INTEGER not null default 0\n"
    "table usage without rowid\n"
    "  dedup_key TEXT not null pk1\n"  // implied by WITHOUT ROWID
    "  session_key TEXT not null\n"
    "  agent TEXT not null\n"
    "  ts INTEGER not null\n"
    "  model TEXT not null default ''\n"
    "  input INTEGER not null default 0\n"
    "  output INTEGER not null default 0\n"
    "  cache_write_5m INTEGER not null default 0\n"
    "  cache_write_1h INTEGER not null default 0\n"
    "  cache_read INTEGER not null default 0\n"
    "  reasoning INTEGER not null default 0\n"
    "  effort TEXT not null default ''\n"
    "table usage_rollup without rowid\n"
    "  bucket INTEGER not null pk1\n"
    "  agent TEXT not null pk2\n"
    "  model TEXT not null pk3\n"
    "  effort TEXT not null pk4\n"
    "  session_key TEXT not null pk5\n"
    "  calls INTEGER not null\n"
    "  input INTEGER not null\n"
    "  output INTEGER not null\n"
    "  cache_write_5m INTEGER not null\n"
    "  cache_write_1h INTEGER not null\n"
    "  cache_read INTEGER not null\n"
    "  reasoning INTEGER not null\n"
    "trigger usage_rollup_delete on usage()\n"
    "trigger usage_rollup_insert on usage()\n"
    "trigger usage_rollup_update on usage()\n"
    "index idx_messages_kind_ts on messages(kind, ts, session_key)\n"
    "index idx_messages_session on messages(session_key, seq)\n"
    "index idx_sessions_list on sessions(kind, updated_at desc)\n"
    "index idx_sessions_parent on sessions(parent_key)\n"
    "index idx_sessions_project on sessions(project_path, updated_at desc)\n"
    "index idx_usage_session on usage(session_key)\n"
    "index idx_usage_ts on usage(ts)\n";

TEST(IndexOpenTest, NewFileGetsTheWholeSchemaAtVersion6) {
  TempDir dir;
  // The directories in this path do not exist yet, so Writer::open must create them.
  const auto path = dir / "nested/deeper/index.db";
  auto db = Writer::open(path);
  ASSERT_TRUE(db) << db.error().to_string();
  sqlite::Connection& c = conn_of(*db);
  EXPECT_EQ(schema_of(c), kSchemaV6);
  EXPECT_EQ(sql_rows(c, "PRAGMA user_version"), "6\n");
  // The file is in WAL mode, so writes go to index.db-wal first, which the log-size tests below
  // measure.
  EXPECT_EQ(sql_rows(c, "PRAGMA journal_mode"), "wal\n");
  // The documented meaning travels with the file.
  EXPECT_EQ(sql_rows(c, "SELECT name FROM sqlite_master WHERE sql LIKE '%Run by a script, not a person%' "
                        "OR sql LIKE '%Reasoning effort of the call%' OR sql LIKE '%Quota readings over time%' "
                        "ORDER BY name"),
            "quota_samples\nsessions\nusage\n");
  // The user's store is not the index's to create.
  EXPECT_FALSE(std::filesystem::exists(dir / "nested/deeper/analyses.db"));
}

TEST(IndexOpenTest, OtherVersionsAreRebuiltEmpty) {
  // A file at version 5 or 7 is not upgraded. It is emptied and built again at version 6, and its
  // old rows, including those of the FTS table, are gone.
  for (const int version : {5, 7}) {
    SCOPED_TRACE(version);
    TempDir dir;
    const auto path = dir / "index.db";
    {
      sqlite::Connection old = plain_open(path);
      // The old tables share names with today's tables but not their columns, so the schema check
      // shows they were replaced, not extended.
      ASSERT_TRUE(old.exec("CREATE TABLE sessions (key TEXT PRIMARY KEY, title TEXT);"
                           "INSERT INTO sessions VALUES ('claude:a', 'old');"
                           "CREATE TABLE files (path TEXT PRIMARY KEY); INSERT INTO files VALUES ('/a');"
                           "CREATE VIRTUAL TABLE messages_fts USING fts5(text);"
                           "PRAGMA user_version=" + std::to_string(version)));
    }
    auto db = Writer::open(path);
    ASSERT_TRUE(db) << db.error().to_string();
    sqlite::Connection& c = conn_of(*db);
    EXPECT_EQ(schema_of(c), kSchemaV6);
    EXPECT_EQ(sql_rows(c, "SELECT (SELECT count(*) FROM sessions), (SELECT count(*) FROM files), "
                          "(SELECT count(*) FROM messages_fts)"),
              "0|0|0\n");
    EXPECT_EQ(sql_rows(c, "PRAGMA user_version"), "6\n");
  }
}

TEST(IndexOpenTest, Version6FileGainsTodaysKindIndexAndKeepsItsRows) {
  // Without the index, and with the one that did not carry the session.
  for (const char* old_index : {"", "CREATE INDEX idx_messages_kind_ts ON messages(kind, ts);"}) {
    SCOPED_TRACE(old_index);
    TempDir dir;
    const auto path = dir / "index.db";
    {
      auto db = Writer::open(path);
      ASSERT_TRUE(db);
      // Both statements run on the Writer's connection, so the row and the dropped index are in
      // the file before the next open.
      ASSERT_TRUE(conn_of(*db).exec(std::string("INSERT INTO files (path, agent) VALUES ('/a', 'claude');"
                                                "DROP INDEX idx_messages_kind_ts;") +
                                    old_index));
    }
    auto db = Writer::open(path);
    ASSERT_TRUE(db);
    EXPECT_EQ(schema_of(conn_of(*db)), kSchemaV6);
    EXPECT_EQ(sql_rows(conn_of(*db), "SELECT path FROM files"), "/a\n");
  }
}

// A version-0 file is ours to (re)build only when it has no tables or has our
// meta and files tables; anything else belongs to another application.
TEST(IndexOpenTest, VersionZeroFilesAreRebuiltOnlyWhenOurs) {
  struct Case {
    const char* setup;
    bool ours;
  };
  // Only an empty file, or one holding both meta and files, counts as the index's own. A meta
  // table without files, or an unrelated table, makes the open fail.
  const Case cases[] = {
      {"", true},
      {"CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT); CREATE TABLE files (path TEXT);", true},
      {"CREATE TABLE notes (body TEXT); INSERT INTO notes VALUES ('keep me');", false},
      {"CREATE TABLE meta (key TEXT, value TEXT); INSERT INTO meta VALUES ('theirs', '1');", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setup);
    TempDir dir;
    const auto path = dir / "index.db";
    // The empty setup writes nothing, so no file exists before the open.
    if (*c.setup) {
      sqlite::Connection other = plain_open(path);
      ASSERT_TRUE(other.exec(c.setup));
    }
    // The bytes as they were before the open, so that a refusal can be shown to leave the file
    // unchanged.
    const std::string before = read_file(path);
    auto db = Writer::open(path);
    if (c.ours) {
      ASSERT_TRUE(db) << db.error().to_string();
      EXPECT_EQ(sql_rows(conn_of(*db), "PRAGMA user_version"), "6\n");
      continue;
    }
    ASSERT_FALSE(db);
    // A refusal names the file's path and leaves no WAL file and no analyses store next to it.
    EXPECT_NE(db.error().to_string().find(path.string()), std::string::npos) << db.error().to_string();
    EXPECT_EQ(read_file(path), before);
    EXPECT_FALSE(std::filesystem::exists(dir / "index.db-wal"));
    EXPECT_FALSE(std::filesystem::exists(dir / "analyses.db"));
  }
}

TEST(IndexOpenTest, ReadOnlyOpenOfMissingFileFailsAndCreatesNothing) {
  TempDir dir;
  // A read-only open of a missing file fails with SQLite's open error and creates nothing, not
  // even an empty file.
  auto db = Reader::open(dir / "index.db");
  ASSERT_FALSE(db);
  EXPECT_EQ(db.error().to_string(), "unable to open database file");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(IndexOpenTest, CorruptFileIsAnErrorNeverAnEmptyResult) {
  TempDir dir;
  const auto path = dir / "index.db";
  // 8192 bytes of 'x' have no SQLite header, so both kinds of open report that the file is not a
  // database instead of creating tables.
  const std::string garbage(8192, 'x');
  write_file(path, garbage);

  auto rw = Writer::open(path);
  ASSERT_FALSE(rw);
  EXPECT_EQ(rw.error().to_string(), "file is not a database");
  // The failed Writer open leaves the garbage bytes unchanged.
  EXPECT_EQ(read_file(path), garbage);

  auto ro = Reader::open(path);
  ASSERT_FALSE(ro);
  EXPECT_EQ(ro.error().to_string(), "file is not a database");
}

TEST(IndexOpenTest, UncreatableDirectoryIsAnError) {
  TempDir dir;
  write_file(dir / "plain-file", "");
  // The parent path is a regular file, so the directory cannot be created, and the error's
  // outermost context names that directory.
  auto db = Writer::open(dir / "plain-file/index.db");
  ASSERT_FALSE(db);
  EXPECT_EQ(db.error().outermost(), "create directory " + (dir / "plain-file").string());
}

// Another connection holds the write lock, so apply fails after the busy timeout. No transaction
// is left open and no session row is written, and the same batch goes in once the lock is
// released.
TEST(IndexOpenTest, LockedDatabaseFailsTheBatchAndWritesNothing) {
  TempDir dir;
  const auto path = dir / "index.db";
  auto db = Writer::open(path);
  ASSERT_TRUE(db);
  sqlite::Connection other = plain_open(path);
  ASSERT_TRUE(other.exec("BEGIN IMMEDIATE"));
  conn_of(*db).busy_timeout(20);  // the real 5 s would only slow the test

  model::FileDelta d;
  d.path = "/logs/a.jsonl";
  d.key = "claude:a";
  const model::FileDelta batch[] = {d};
  auto r = db->apply(batch);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().to_string(), "database is locked");
  // The failure leaves no transaction open, so the next apply on this writer starts cleanly.
  EXPECT_FALSE(conn_of(*db).in_transaction());

  ASSERT_TRUE(other.exec("ROLLBACK"));
  EXPECT_EQ(sql_rows(conn_of(*db), "SELECT count(*) FROM sessions"), "0\n");
  EXPECT_TRUE(db->apply(batch));
}

// Both kinds of open see the user's flags and marks through a database attached as 'user', and
// writing through it fails as read-only.
TEST(IndexAnalysesTest, BothOpensAttachTheUsersFlagsReadOnly) {
  TempDir dir;
  // Odd characters in the directory must not bend the attachment's URI.
  const auto path = dir / "a?b#c%20" / "index.db";
  {
    // The store is written and then closed at the closing brace, before the index is opened.
    auto store = analysis::AnalysisStore::open(path.parent_path() / "analyses.db");
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->set_hidden("claude:a", true));
    ASSERT_TRUE(store->set_mark("claude:a", true, "look"));
  }
  auto rw = Writer::open(path);
  ASSERT_TRUE(rw);
  auto ro = Reader::open(path);
  ASSERT_TRUE(ro);
  for (sqlite::Connection* both : {&conn_of(*rw), &conn_of(*ro)}) {
    sqlite::Connection& c = *both;
    EXPECT_EQ(sql_rows(c, "SELECT key, hidden FROM session_flags"), "claude:a|1\n");
    EXPECT_EQ(sql_rows(c, "SELECT key, starred, note FROM session_marks"), "claude:a|1|look\n");
    EXPECT_EQ(sql_rows(c, "SELECT count(*) FROM pragma_database_list WHERE name = 'user'"), "1\n");
    EXPECT_EQ(sql_rows(c, "DELETE FROM session_flags"), "error: attempt to write a readonly database");
  }
}

// With no store file, the index still answers queries on session_flags with no rows and does not
// create analyses.db. A store file that is empty is neither attached nor given tables.
TEST(IndexAnalysesTest, MissingOrEmptyStoreIsNeitherCreatedNorMigrated) {
  TempDir dir;
  const auto path = dir / "index.db";
  auto rw = Writer::open(path);
  ASSERT_TRUE(rw);
  EXPECT_FALSE(std::filesystem::exists(dir / "analyses.db"));
  EXPECT_EQ(sql_rows(conn_of(*rw), "SELECT count(*) FROM session_flags"), "0\n");
  // An empty database file (a store never migrated) stays empty.
  { ASSERT_TRUE(sqlite::Connection::open(dir / "analyses.db", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)); }
  auto again = Writer::open(path);
  ASSERT_TRUE(again);
  EXPECT_EQ(sql_rows(conn_of(*again), "SELECT count(*) FROM session_marks"), "0\n");
  // A store with no tables is not attached, yet session_marks still answers with zero rows.
  EXPECT_EQ(sql_rows(conn_of(*again), "SELECT count(*) FROM pragma_database_list WHERE name = 'user'"), "0\n");
  auto store = sqlite::Connection::open(dir / "analyses.db", SQLITE_OPEN_READONLY);
  ASSERT_TRUE(store);
  // The store still has no objects, so opening the index did not run the store's migration.
  EXPECT_EQ(sql_rows(*store, "SELECT count(*) FROM sqlite_master"), "0\n");
}

// A reader opened before the store existed, or before its tables did, sees
// what is written to it later at its next query.
TEST(IndexAnalysesTest, AStoreThatAppearsLaterIsAttachedAtTheNextQuery) {
  // The reader's first query finds no store. Then an empty file appears, then a migrated store,
  // then another mark, and the first query after each change reflects it.
  TempDir dir;
  const auto path = dir / "index.db";
  ASSERT_TRUE(Writer::open(path));
  auto ro = Reader::open(path);
  ASSERT_TRUE(ro);
  const auto starred = [&] { return sql_rows(conn_of(*ro), "SELECT count(*) FROM session_marks WHERE starred = 1"); };
  EXPECT_EQ(starred(), "0\n");
  // An empty file first: nothing to attach yet.
  { ASSERT_TRUE(sqlite::Connection::open(dir / "analyses.db", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)); }
  EXPECT_EQ(starred(), "0\n");
  auto store = analysis::AnalysisStore::open(dir / "analyses.db");
  ASSERT_TRUE(store);
  ASSERT_TRUE(store->set_mark("claude:a", true, ""));
  ASSERT_TRUE(store->set_hidden("claude:a", true));
  EXPECT_EQ(starred(), "1\n");
  EXPECT_EQ(sql_rows(conn_of(*ro), "SELECT key, hidden FROM session_flags"), "claude:a|1\n");
  // By now the flags and marks come from the attached store, not from temporary tables of the same
  // names.
  EXPECT_EQ(sql_rows(conn_of(*ro), "SELECT count(*) FROM temp.sqlite_master WHERE name IN ('session_flags', "
                                   "'session_marks')"),
            "0\n");
  ASSERT_TRUE(store->set_mark("claude:b", true, ""));
  EXPECT_EQ(starred(), "2\n");
}

// A store file that is not a database is left unchanged, byte for byte. Both connections get empty
// temporary session_flags and session_marks tables instead, so queries that use them still run.
TEST(IndexAnalysesTest, GarbageAnalysesFileFallsBackToEmptyTemporaryTables) {
  TempDir dir;
  const auto path = dir / "index.db";
  const std::string garbage(4096, 'g');
  write_file(dir / "analyses.db", garbage);
  auto rw = Writer::open(path);
  ASSERT_TRUE(rw) << rw.error().to_string();
  auto ro = Reader::open(path);
  ASSERT_TRUE(ro) << ro.error().to_string();
  for (sqlite::Connection* both : {&conn_of(*rw), &conn_of(*ro)}) {
    sqlite::Connection& c = *both;
    EXPECT_EQ(sql_rows(c, "SELECT count(*) FROM session_flags"), "0\n");
    EXPECT_EQ(sql_rows(c, "SELECT count(*) FROM session_marks WHERE starred = 1"), "0\n");
    EXPECT_EQ(sql_rows(c, "SELECT name FROM temp.sqlite_master WHERE type = 'table' ORDER BY name"),
              "session_flags\nsession_marks\n");
  }
  EXPECT_EQ(read_file(dir / "analyses.db"), garbage);
}

// Two deltas with the same progress, one of them without a session key, come back as equal FileRow
// entries keyed by path; the one without a key keeps an empty session_key field.
TEST(IndexMaintenanceTest, FileRowsReadBackWhatWasWritten) {
  TempDir dir;
  auto db = Writer::open(dir / "index.db");
  ASSERT_TRUE(db);
  auto empty = db->file_rows();
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());

  model::FileDelta with_session;
  with_session.path = "/logs/a.jsonl";
  with_session.key = "claude:a";
  with_session.size = 120;
  with_session.mtime = 1700000000123;
  with_session.offset = 100;
  with_session.state = R"({"key":"claude:a"})";
  model::FileDelta without = with_session;
  without.path = "/logs/empty.jsonl";
  without.key.clear();
  const model::FileDelta batch[] = {with_session, without};
  ASSERT_TRUE(db->apply(batch));

  auto rows = db->file_rows();
  ASSERT_TRUE(rows);
  // Both rows share size, mtime, offset and state, because `without` was copied from with_session
  // and only its path and key were changed.
  const FileRow expected{.size = 120, .mtime = 1700000000123, .offset = 100, .state = R"({"key":"claude:a"})"};
  EXPECT_EQ(*rows, (FileRows{{"/logs/a.jsonl", expected}, {"/logs/empty.jsonl", expected}}));
  EXPECT_EQ(sql_rows(conn_of(*db), "SELECT path, session_key FROM files ORDER BY path"),
            "/logs/a.jsonl|claude:a\n/logs/empty.jsonl|\n");

  // What a pass plans from: the rows without their state, and one state.
  std::map<std::string, std::pair<std::int64_t, std::int64_t>> progress;
  // each_file_progress calls back once per files row with its size and offset but no state.
  // file_state fetches the state for one path, and an unknown path gives an empty state, not an
  // error.
  ASSERT_TRUE(db->each_file_progress([&](std::string_view path, FileProgress p) {
    progress.emplace(std::string(path), std::pair{p.size, p.offset});
  }));
  EXPECT_EQ(progress, (std::map<std::string, std::pair<std::int64_t, std::int64_t>>{
                          {"/logs/a.jsonl", {120, 100}}, {"/logs/empty.jsonl", {120, 100}}}));
  EXPECT_EQ(db->file_state("/logs/a.jsonl").value_or("?"), R"({"key":"claude:a"})");
  EXPECT_EQ(db->file_state("/logs/none.jsonl").value_or("?"), "");
  // The read's small page cache is not left to the writes.
  EXPECT_EQ(sql_rows(conn_of(*db), "PRAGMA cache_size"), "-8000\n");
}

// trim_wal checkpoints and truncates the log only when it is larger than the limit: at exactly its
// own size nothing happens, and one byte less empties it.
TEST(IndexMaintenanceTest, TrimWalCheckpointsOnlyPastTheLimit) {
  TempDir dir;
  const auto path = dir / "index.db";
  auto db = Writer::open(path);
  ASSERT_TRUE(db);
  // 20000 random bytes written as hex make 40000 characters, so the log has content to measure.
  ASSERT_TRUE(conn_of(*db).exec("INSERT INTO meta VALUES ('k', hex(randomblob(20000)))"));
  const auto wal = dir / "index.db-wal";
  const std::uintmax_t size = std::filesystem::file_size(wal);
  ASSERT_GT(size, 0u);

  db->trim_wal(size);
  EXPECT_EQ(std::filesystem::file_size(wal), size);
  db->trim_wal(size - 1);
  EXPECT_EQ(std::filesystem::file_size(wal), 0u);
  db->trim_wal(0);  // an empty log is not past any limit
  // After shrinking, the row written earlier is still there.
  db->shrink();
  EXPECT_EQ(sql_rows(conn_of(*db), "SELECT count(*) FROM meta WHERE key = 'k'"), "1\n");
}

// A log large beside the file is checkpointed into it, whose size then
// counts its pages; a small one stays where it is.
TEST(IndexMaintenanceTest, DiskSizeCheckpointsOnlyALargeLog) {
  TempDir dir;
  const auto path = dir / "index.db";
  const auto wal = dir / "index.db-wal";
  auto db = Writer::open(path);
  ASSERT_TRUE(db);
  // With automatic checkpoints off, the megabyte of random data, two megabytes once written as
  // hex, stays in the log until disk_size deals with it.
  ASSERT_TRUE(conn_of(*db).exec("PRAGMA wal_autocheckpoint=0; INSERT INTO meta VALUES ('big', hex(randomblob(1000000)))"));
  // The log is larger than the file's size divided by kUncountedWalShare, which is the case
  // disk_size checkpoints.
  ASSERT_GT(std::filesystem::file_size(wal), std::filesystem::file_size(path) / kUncountedWalShare);
  const std::uintmax_t size = db->disk_size();
  EXPECT_GT(size, 2000000u);
  // Once checkpointed, the database file alone holds the pages, so disk_size equals its size.
  EXPECT_EQ(size, std::filesystem::file_size(path));

  // Truncating the log and then adding a small row leaves a log no larger than the share, which
  // disk_size neither counts nor checkpoints.
  ASSERT_TRUE(conn_of(*db).exec("PRAGMA wal_checkpoint(TRUNCATE); INSERT INTO meta VALUES ('k', 'small')"));
  ASSERT_GT(std::filesystem::file_size(wal), 0u);
  ASSERT_LE(std::filesystem::file_size(wal), size / kUncountedWalShare);
  // Left in the log: the file's bytes are as they were.
  const std::string bytes = testing::read_file(path);
  EXPECT_EQ(db->disk_size(), size);
  // Comparing the bytes, not just the sizes, shows that no pages were copied into the file.
  EXPECT_TRUE(testing::read_file(path) == bytes);
}

// An index from before streamed responses kept their final usage reads its
// Claude Code logs again, once; other agents' progress is kept.
TEST(IndexOpenTest, IndexWithoutTheUsageMarkRereadsClaudeLogsOnce) {
  TempDir dir;
  const auto path = dir / "index.db";
  const std::string files = "SELECT path FROM files ORDER BY path";
  {
    auto db = Writer::open(path);
    ASSERT_TRUE(db);
    // Deleting the meta rows removes the mark whose absence causes the reread. One Claude file row
    // and one Codex file row are given progress.
    ASSERT_TRUE(conn_of(*db).exec("DELETE FROM meta;"
                                  "INSERT INTO files (path, agent, offset) VALUES ('/c.jsonl', 'claude', 9), "
                                  "('/x.jsonl', 'codex', 9)"));
  }
  {
    auto db = Writer::open(path);
    ASSERT_TRUE(db) << db.error().to_string();
    // The Claude file row is dropped so that its log is read again, the Codex row stays, and the
    // mark is set to 1.
    EXPECT_EQ(sql_rows(conn_of(*db), files), "/x.jsonl\n");
    EXPECT_EQ(sql_rows(conn_of(*db), "SELECT key, value FROM meta"), "claude_final_usage|1\n");
    ASSERT_TRUE(conn_of(*db).exec("INSERT INTO files (path, agent, offset) VALUES ('/c.jsonl', 'claude', 9)"));
  }
  auto db = Writer::open(path);
  ASSERT_TRUE(db);
  // With the mark now present, a later open keeps the Claude row that was written after it.
  EXPECT_EQ(sql_rows(conn_of(*db), files), "/c.jsonl\n/x.jsonl\n");
}

}  // namespace
}  // namespace lumivore_core::index
