// The workbench's writes on a temporary index and analyses.db of its own.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "analysis/store.h"
#include "testing/index_fixture.h"
#include "testing/session_delta.h"
#include "testing/temp_env.h"
#include "testing/test_index.h"
#include "workbench/workbench.h"
#include "workbench/workbench_test_bench.h"

namespace lumivore::workbench {
namespace {

using lumivore_core::analysis::AnalysisStore;
using lumivore_core::model::Agent;
using lumivore_core::model::MsgKind;
using lumivore_core::testing::at;
using lumivore_core::testing::read_file;
using lumivore_core::testing::write_file;
using testing::Bench;

// claude:v shown, claude:u hidden by the user, claude:a started by a script;
// claude:s starred.
class WorkbenchWrites : public ::testing::Test {
 protected:
  // One temporary directory holds the index, analyses.db and the directories HOME and
  // LUMIVORE_DATA_DIR point to, so every write stays inside it.
  lumivore_core::testing::TempDir dir;
  lumivore_core::testing::ScopedEnv env;
  std::filesystem::path analyses = dir / "analyses.db";

  void SetUp() override {
    // With the data directory in the temp dir, files such as data/ui.json are written there, where
    // the fold test reads them back.
    env.set("HOME", (dir / "home").string()).set("LUMIVORE_DATA_DIR", (dir / "data").string());
    // The user's marks go into analyses.db before any Bench opens it, so each bench starts with
    // claude:u hidden and claude:s starred.
    auto store = AnalysisStore::open(analyses);
    ASSERT_TRUE(store) << store.error().to_string();
    ASSERT_TRUE(store->set_hidden("claude:u", true));
    ASSERT_TRUE(store->set_mark("claude:s", true, ""));
    lumivore_core::testing::TestIndex index(dir / "index.db");
    std::vector<lumivore_core::model::FileDelta> batch;
    // Each session takes the next hour: claude:v 1 to 2, claude:u 2 to 3, claude:a 3 to 4,
    // claude:s 4 to 5.
    int hour = 1;
    for (const char* key : {"claude:v", "claude:u", "claude:a", "claude:s"}) {
      auto d = lumivore_core::testing::session_delta(Agent::Claude, key, "/w/p", at(hour), at(hour + 1));
      lumivore_core::model::MsgRow prompt;
      prompt.kind = MsgKind::User;
      // Every prompt reads "work of <key>", so a search for "work" hits all four sessions.
      prompt.text = std::string("work of ") + key;
      prompt.ts = at(hour);
      d.messages.push_back(prompt);
      d.user_msgs = 1;
      batch.push_back(std::move(d));
      ++hour;
    }
    index.apply(batch);
    // The auto flag is set by SQL after the batch is applied, marking claude:a as started by a
    // script.
    ASSERT_TRUE(index.writer().conn().exec("UPDATE sessions SET auto = 1 WHERE key = 'claude:a'"));
  }

  // The session is read on the query thread's connection, after the jobs that wrote it have run
  // there.
  std::optional<lumivore_core::model::SessionInfo> stored(Bench& b, const std::string& key) {
    return b.thread_db->session(key).value();
  }
};

// The flag written depends on how the session was hidden: claude:v shown becomes true, claude:u
// hidden by the user clears to nullopt, claude:a hidden as auto becomes false.
TEST_F(WorkbenchWrites, HidingWritesTheUsersFlagThreeWays) {
  struct Case {
    const char* key;
    std::optional<bool> flag;
  };
  const Case cases[] = {{"claude:v", true}, {"claude:u", std::nullopt}, {"claude:a", false}};
  for (const Case& c : cases) {
    // Each case opens a fresh Bench but shares analyses.db; the cases touch different keys, so
    // none sees another's write.
    Bench b(dir / "index.db", analyses);
    b.wb->openSession(c.key);
    b.settle();
    ASSERT_NE(b.wb->detail(), nullptr) << c.key;
    b.wb->toggleHidden();
    b.settle();
    EXPECT_EQ(stored(b, c.key)->hidden, c.flag) << c.key;
    // The open session is read again after the write: it shows what was stored.
    EXPECT_EQ(b.wb->detail()->hidden(), c.flag == true) << c.key;
  }
}

// Down then an action: the action is for the session now selected, whose
// details are still on their way, never for the one shown before.
TEST_F(WorkbenchWrites, AnActionWhileTheSelectedSessionLoadsWaitsForIt) {
  using commands::Action;
  using commands::ActionKind;
  struct Case {
    ActionKind action;
    // Checks that the action landed on claude:s.
    std::function<bool(Bench&)> done_on_s;
  };
  const Case cases[] = {
      {ActionKind::ToggleStar, [this](Bench& b) { return stored(b, "claude:s")->starred == false; }},
      {ActionKind::ToggleHideSession, [this](Bench& b) { return stored(b, "claude:s")->hidden == true; }},
      {ActionKind::CopyResume,
       [](Bench& b) { return b.copied_texts.size() == 1 && b.copied_texts[0].find(" s") != std::string::npos; }},
      {ActionKind::RevealInFinder, [](Bench& b) { return b.revealed.size() == 1 && b.revealed[0] == "/logs/claude:s.jsonl"; }},
  };
  // analyses.db persists across cases, so the ToggleStar case leaves claude:s unstarred for the
  // cases after it.
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.action));
    Bench b(dir / "index.db", analyses);
    b.wb->navigatePage(0);
    b.wb->openSession("claude:v");
    b.settle();
    b.wb->openSession("claude:s");
    // Without a settle the open of claude:s has not been answered, so the detail still shows
    // claude:v.
    EXPECT_EQ(b.wb->detail()->session_key(), "claude:v");  // still shown
    // The action is accepted at once, but it is carried out only after the open's answer arrives.
    ASSERT_TRUE(b.wb->handle_action(Action::unit(c.action)));
    b.settle();
    EXPECT_TRUE(c.done_on_s(b));
    // claude:v, the session shown when the action was taken, is left unwritten.
    EXPECT_EQ(stored(b, "claude:v")->hidden, std::nullopt);
    EXPECT_FALSE(stored(b, "claude:v")->starred);
  }
  // The review and the export name the selected session too; a newer open
  // drops what waited.
  Bench b(dir / "index.db", analyses);
  b.wb->navigatePage(0);
  b.wb->openSession("claude:v");
  b.settle();
  QSignalSpy reviews(b.wb.get(), &Workbench::reviewRequested);
  QSignalSpy exports(b.wb.get(), &Workbench::exportRequested);
  b.wb->openSession("claude:s");
  b.wb->handle_action(Action::unit(ActionKind::AiReview));
  b.wb->handle_action(Action::unit(ActionKind::ExportMarkdown));
  // Review and export both wait for claude:s's details, so neither signal has fired yet.
  EXPECT_EQ(reviews.count() + exports.count(), 0);
  b.settle();
  ASSERT_EQ(reviews.count(), 1);
  EXPECT_EQ(reviews.at(0).at(0).toString(), QStringLiteral("claude:s"));
  ASSERT_EQ(exports.count(), 1);
  b.wb->openSession("claude:v");
  b.wb->handle_action(Action::unit(ActionKind::ToggleStar));
  // Opening claude:u before claude:v's answer drops the star waiting for claude:v, so it is never
  // written.
  b.wb->openSession("claude:u");
  b.settle();
  EXPECT_FALSE(stored(b, "claude:v")->starred);
  EXPECT_EQ(reviews.count(), 1);
}

TEST_F(WorkbenchWrites, UnstarringInStarredReloadsListAndCountsANoteNeither) {
  Bench b(dir / "index.db", analyses);
  // Scope 1 is the starred list, where claude:s is the only row.
  b.wb->navigateScope(1, 0, {});
  b.wb->openSession("claude:s");
  b.settle();
  ASSERT_EQ(b.wb->list_count(), 1);
  b.wb->toggleStar();
  // The star write goes out alone; the reloads are sent only after it has run.
  auto write = b.take();
  ASSERT_EQ(write.size(), 1u);
  b.run(write);
  auto reloads = b.take();
  EXPECT_EQ(reloads.size(), 2u);  // counts and list, after the write
  b.run(reloads);
  EXPECT_EQ(b.wb->list_count(), 0);
  EXPECT_FALSE(stored(b, "claude:s")->starred);

  // The note is trimmed to "a note" when committed, and committing it sends no reload of the
  // counts or the list.
  b.wb->setNoteText("  a note ");
  b.wb->commitNote();
  b.run(b.take());
  EXPECT_TRUE(b.take().empty());
  EXPECT_EQ(stored(b, "claude:s")->note, "a note");
}

// A trigger aborts every insert into session_marks, so the star write is bound to fail.
TEST_F(WorkbenchWrites, AFailedWritePrintsItsLineAndTheWindowShowsWhatIsStored) {
  {
    auto store = AnalysisStore::open(analyses);
    ASSERT_TRUE(store->conn().exec(
        "CREATE TRIGGER no_marks BEFORE INSERT ON session_marks BEGIN SELECT RAISE(ABORT, 'read-only'); END"));
  }
  Bench b(dir / "index.db", analyses);
  b.wb->openSession("claude:v");
  b.settle();
  b.wb->toggleStar();
  // The star shows at once, before the write has run.
  EXPECT_TRUE(b.wb->detail()->starred());
  b.settle();
  ASSERT_EQ(b.log.size(), 1u);
  EXPECT_EQ(b.log[0].rfind("[analyses] claude:v: ", 0), 0u) << b.log[0];
  // After the failure the session is read again and shows the stored, unstarred state.
  EXPECT_FALSE(b.wb->detail()->starred());
}

// Opening another session saves the note typed for claude:v, then the note field follows claude:s
// with its own empty text.
TEST_F(WorkbenchWrites, TextTypedForOneSessionStaysWithItWhenAChipOpensAnother) {
  Bench b(dir / "index.db", analyses);
  b.wb->openSession("claude:v");
  b.settle();
  b.wb->setNoteText("for v");
  b.wb->openSession("claude:s");
  b.settle();
  EXPECT_EQ(stored(b, "claude:v")->note, "for v");
  EXPECT_EQ(stored(b, "claude:s")->note, "");
  EXPECT_EQ(b.wb->note_text(), "");
  EXPECT_EQ(b.wb->note_key(), std::optional<std::string>("claude:s"));
}

TEST_F(WorkbenchWrites, TheExportFollowsTheChosenNameAndAFailureKeepsTheOldFile) {
  struct Case {
    bool html_action;
    const char* name;
    bool html_written;
  };
  // The name's extension decides the format over the action: a.md stays markdown despite the HTML
  // action, a.HTM gives HTML, and c, with no extension, is not HTML.
  const Case cases[] = {{true, "a.md", false}, {false, "a.HTM", true}, {false, "b.html", true}, {true, "c", false}};
  for (const Case& c : cases) {
    Bench b(dir / "index.db", analyses);
    b.wb->openSession("claude:v");
    b.settle();
    b.wb->export_session(c.html_action);
    b.wb->exportTo(QString::fromStdString((dir / c.name).string()));
    // exportTo writes synchronously, so the file can be read straight back.
    const std::string text = read_file(dir / c.name);
    EXPECT_EQ(text.find("<html") != std::string::npos || text.find("<!DOCTYPE") != std::string::npos, c.html_written)
        << c.name;
    // Each successful export reveals the written file once.
    ASSERT_EQ(b.revealed.size(), 1u) << c.name;
    EXPECT_EQ(b.revealed[0], (dir / c.name).string());
  }

  write_file(dir / "old.md", "old");
  // The writer writes three characters and reports failure: the old file keeps "old", one
  // "[export] " line is logged and nothing is revealed.
  Bench failing(dir / "index.db", analyses, {}, [](std::ostream& out, std::string_view text) {
    out << text.substr(0, 3);
    return false;
  });
  failing.wb->openSession("claude:v");
  failing.settle();
  failing.wb->export_session(false);
  failing.wb->exportTo(QString::fromStdString((dir / "old.md").string()));
  EXPECT_EQ(read_file(dir / "old.md"), "old");
  ASSERT_EQ(failing.log.size(), 1u);
  EXPECT_EQ(failing.log[0].rfind("[export] ", 0), 0u);
  EXPECT_TRUE(failing.revealed.empty());
}

TEST_F(WorkbenchWrites, AFailedSearchIsTheHitListsStateNotAnEmptyResult) {
  Bench b(dir / "index.db", analyses);
  b.wb->setSearchInput("work");
  b.settle();
  // All four prompts contain "work", so the hits hold one group per session.
  EXPECT_EQ(b.wb->hits()->rowCount(), 4);
  EXPECT_FALSE(b.wb->hits()->failed());
  {
    lumivore_core::testing::TestIndex index(dir / "index.db");
    // With the message tables dropped, the next search fails on the query thread.
    ASSERT_TRUE(index.writer().conn().exec("DROP TABLE messages_fts; DROP TABLE messages"));
  }
  b.wb->setSearchInput("work of");
  b.settle();
  EXPECT_TRUE(b.wb->hits()->failed());
  EXPECT_FALSE(b.wb->hits()->error().isEmpty());
  EXPECT_EQ(b.wb->hits()->rowCount(), 0);
  // Under two characters nothing is asked and the failure is gone.
  b.wb->setSearchInput("w");
  // The one-character input sends no job, and the failure is cleared synchronously.
  EXPECT_TRUE(b.take().empty());
  EXPECT_FALSE(b.wb->hits()->failed());
}

TEST_F(WorkbenchWrites, AFoldIsWrittenBesideTheOtherKeys) {
  write_file(dir / "data" / "ui.json", "{\"theme\": \"x\"}");
  Bench b(dir / "index.db", analyses);
  // The fold is written to ui.json at once, keeping the "theme" key already there.
  b.wb->toggleFold(1);
  EXPECT_TRUE(b.wb->projects_folded());
  const std::string text = read_file(dir / "data" / "ui.json");
  EXPECT_NE(text.find("\"theme\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"sidebar.fold.projects\": true"), std::string::npos) << text;
}

}  // namespace
}  // namespace lumivore::workbench
