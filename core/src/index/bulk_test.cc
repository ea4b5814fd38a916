#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "index/writer.h"
#include "testing/sql_rows.h"
#include "testing/temp_env.h"

namespace lumivore_core::index {
namespace {

using model::FileDelta;
using model::MsgKind;
using model::MsgRow;
using testing::sql_rows;

FileDelta delta(std::string key, bool full_replace, std::vector<std::pair<MsgKind, std::string>> texts) {
  FileDelta d;
  d.path = "/logs/" + key + ".jsonl";
  d.agent = model::Agent::Claude;
  d.key = std::move(key);
  d.size = 10;
  d.offset = 10;
  d.full_replace = full_replace;
  for (auto& [kind, text] : texts) {
    MsgRow m;
    m.kind = kind;
    m.text = std::move(text);
    d.messages.push_back(std::move(m));
  }
  return d;
}

Writer open_at(const std::filesystem::path& path) {
  auto opened = Writer::open(path);
  EXPECT_TRUE(opened) << opened.error().to_string();
  return std::move(opened).value();
}

void apply(Writer& w, std::vector<FileDelta> batch) {
  auto r = w.apply(batch);
  ASSERT_TRUE(r) << r.error().to_string();
}

// What a reader sees: the transcripts, and what the full-text index finds
// for each word, after its own consistency check.
std::string dump(Writer& w) {
  std::string out = sql_rows(w.conn(), "INSERT INTO messages_fts(messages_fts) VALUES('integrity-check')");
  out += sql_rows(w.conn(), "SELECT session_key, seq, kind, text FROM messages ORDER BY 1, 2");
  for (const char* word : {"apple", "pear", "plum", "fig", "kiwi", "lime"}) {
    out += std::string(word) + ":\n";
    out += sql_rows(w.conn(),
                    "SELECT m.session_key, m.seq FROM messages_fts f JOIN messages m ON m.id = f.rowid "
                    "WHERE messages_fts MATCH '" + std::string(word) + "' ORDER BY 1, 2");
  }
  return out + sql_rows(w.conn(), "SELECT key, value FROM meta WHERE key = 'fts_pending_from'");
}

// An index that already holds a session, then a pass that re-writes it,
// adds to it, and writes a new session twice over (a log re-read from its
// start within the same pass).
void write_before(Writer& w) {
  apply(w, {delta("old", true, {{MsgKind::User, "apple pie"}, {MsgKind::ToolResult, "plum tool"}})});
}
std::vector<std::vector<FileDelta>> pass_batches() {
  return {
      {delta("new", true, {{MsgKind::User, "pear tart"}, {MsgKind::Assistant, "fig jam"}})},
      {delta("new", true, {{MsgKind::User, "kiwi tart"}}), delta("old", false, {{MsgKind::Assistant, "lime"}})},
      {delta("old", true, {{MsgKind::User, "apple crumble"}, {MsgKind::Assistant, "pear and lime"}})},
      {delta("old", false, {{MsgKind::Thinking, "fig thoughts"}, {MsgKind::User, "fig"}})},
  };
}

std::string clean_pass() {
  testing::TempDir dir;
  Writer w = open_at(dir.path() / "index.db");
  write_before(w);
  for (auto& batch : pass_batches()) apply(w, std::move(batch));
  return dump(w);
}

TEST(BulkPassTest, WritesWhatBatchByBatchTransactionsWrite) {
  const std::string want = clean_pass();
  ASSERT_NE(want.find("fig:\nold|3\nkiwi:\nnew|0\nlime:\nold|1\n"), std::string::npos) << want;
  // Committing after every batch, and once at the end.
  for (const std::uint64_t rows_per_commit : {std::uint64_t{1}, std::uint64_t{3}, kBulkRows}) {
    testing::TempDir dir;
    Writer w = open_at(dir.path() / "index.db");
    write_before(w);
    ASSERT_TRUE(w.begin_bulk(rows_per_commit));
    for (auto& batch : pass_batches()) apply(w, std::move(batch));
    auto ended = w.end_bulk();
    ASSERT_TRUE(ended) << ended.error().to_string();
    EXPECT_EQ(dump(w), want) << rows_per_commit << " rows per commit";
  }
}

TEST(BulkPassTest, APassCutShortIsCompletedByTheNextOpen) {
  const std::string want = clean_pass();
  testing::TempDir dir;
  const std::filesystem::path path = dir.path() / "index.db";
  {
    Writer w = open_at(path);
    write_before(w);
    ASSERT_TRUE(w.begin_bulk(1));
    for (auto& batch : pass_batches()) apply(w, std::move(batch));
    // Closed without its end, as a killed pass leaves it: the rows are
    // committed, their full-text rows not yet built.
  }
  Writer w = open_at(path);
  EXPECT_EQ(sql_rows(w.conn(), "SELECT count(*) FROM messages_fts WHERE messages_fts MATCH 'kiwi'"), "0\n");
  auto finished = finish_deferred(w.conn());
  ASSERT_TRUE(finished) << finished.error().to_string();
  EXPECT_EQ(dump(w), want);
  // Nothing is left to do a second time.
  ASSERT_TRUE(finish_deferred(w.conn()));
  EXPECT_EQ(dump(w), want);
}

TEST(BulkPassTest, AFailedBatchKeepsTheOnesBeforeIt) {
  testing::TempDir dir;
  Writer w = open_at(dir.path() / "index.db");
  ASSERT_TRUE(w.conn().exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON sessions WHEN NEW.key = 'bad' "
                            "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  ASSERT_TRUE(w.begin_bulk());
  apply(w, {delta("good", true, {{MsgKind::User, "pear"}})});
  auto failed = w.apply(std::vector{delta("good2", true, {{MsgKind::User, "fig"}}), delta("bad", true, {})});
  ASSERT_FALSE(failed);
  EXPECT_NE(failed.error().to_string().find("refused"), std::string::npos);
  ASSERT_TRUE(w.end_bulk());
  EXPECT_EQ(sql_rows(w.conn(), "SELECT key FROM sessions ORDER BY key"), "good\n");
  const std::string rows = dump(w);
  EXPECT_NE(rows.find("pear:\ngood|0\n"), std::string::npos) << rows;
  EXPECT_NE(rows.find("fig:\nkiwi:"), std::string::npos) << rows;
}

// Sessions of `per_session` assistant messages, each batch committed on
// its own so the full-text index holds one segment per batch.
std::vector<FileDelta> fruit_sessions(int sessions, int per_session, bool full_replace, const char* word) {
  std::vector<FileDelta> out;
  for (int s = 0; s < sessions; ++s) {
    std::vector<std::pair<MsgKind, std::string>> texts;
    for (int m = 0; m < per_session; ++m) {
      texts.emplace_back(MsgKind::Assistant, std::string(word) + " " + std::to_string(s) + "-" + std::to_string(m));
    }
    out.push_back(delta("s" + std::to_string(s), full_replace, std::move(texts)));
  }
  return out;
}

std::string segments(Writer& w) { return sql_rows(w.conn(), "SELECT count(DISTINCT segid) FROM messages_fts_idx"); }

TEST(BulkPassTest, RewritingMuchOfTheIndexCompactsItsFullTextRows) {
  struct Case {
    const char* name;
    int rewritten;  // sessions
    bool bulk;
    int processes;  // the re-reads are split over this many openings of the index
    bool compacted;
  };
  // 40 sessions of 100 messages: a quarter is 1,000 rows, the least that
  // counts at all.
  const Case cases[] = {
      {"every session re-read", 40, false, 1, true},
      {"every session re-read in a bulk pass", 40, true, 1, true},
      {"a quarter re-read", 10, false, 1, true},
      {"under a quarter", 9, false, 1, false},
      {"a quarter re-read by two processes", 10, false, 2, true},
      {"under a quarter by two processes", 9, false, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    const std::filesystem::path path = dir.path() / "index.db";
    {
      Writer w = open_at(path);
      // Segments merge only when compacted, so their count shows it.
      ASSERT_TRUE(w.conn().exec("INSERT INTO messages_fts(messages_fts, rank) VALUES('automerge', 0)"));
      for (FileDelta& d : fruit_sessions(40, 100, true, "apple")) apply(w, {std::move(d)});
      ASSERT_TRUE(w.end_bulk());
      ASSERT_NE(segments(w), "1\n");
    }
    std::vector<FileDelta> again = fruit_sessions(c.rewritten, 100, true, "pear");
    const std::size_t per_process = (again.size() + c.processes - 1) / c.processes;
    for (std::size_t first = 0; first < again.size(); first += per_process) {
      Writer w = open_at(path);
      if (c.bulk) {
        ASSERT_TRUE(w.begin_bulk());
      }
      for (std::size_t i = first; i < std::min(again.size(), first + per_process); ++i) apply(w, {std::move(again[i])});
      auto ended = w.end_bulk();
      ASSERT_TRUE(ended) << ended.error().to_string();
    }
    Writer w = open_at(path);
    EXPECT_EQ(segments(w) == "1\n", c.compacted) << segments(w);
    // Either way the index finds exactly what the transcripts hold.
    EXPECT_EQ(sql_rows(w.conn(), "INSERT INTO messages_fts(messages_fts) VALUES('integrity-check')"), "");
    EXPECT_EQ(sql_rows(w.conn(), "SELECT count(*) FROM messages_fts WHERE messages_fts MATCH 'pear'"),
              std::to_string(c.rewritten * 100) + "\n");
    EXPECT_EQ(sql_rows(w.conn(), "SELECT count(*) FROM messages_fts WHERE messages_fts MATCH 'apple'"),
              std::to_string((40 - c.rewritten) * 100) + "\n");
  }
}

}  // namespace
}  // namespace lumivore_core::index
