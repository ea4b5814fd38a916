/*
 * Tests the toolbar model on a bench over the fixture index: the narrow and compact thresholds,
 * the search match counter, the mine-only switch and copy feedback. It also tests workbench
 * behaviour the toolbar's buttons drive: the export file name, full-text lookups and copying a
 * full text.
 */
#include "workbench/detail_toolbar.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "jobs/pending.h"
#include "testing/index_fixture.h"
#include "workbench/session_menus.h"
#include "workbench/transcript_texts.h"
#include "workbench/workbench_test_bench.h"

namespace lumivore::workbench {
namespace {

using testing::Bench;

class DetailToolbarTest : public lumivore_core::testing::IndexFixture {
 protected:
  static std::filesystem::path analyses() { return index_path().parent_path() / "analyses.db"; }

  // Opens claude:p through its search hit.
  static void open_hit(Bench& b) {
    // "parser" finds claude:p in the fixture; settle lets the search finish before the groups are
    // read.
    b.wb->setSearchInput("parser");
    b.settle();
    const auto& groups = b.wb->hits()->groups();
    for (std::size_t row = 0; row < groups.size(); ++row) {
      // Opening through the hit row gives the workbench hit navigation, which the counter reads.
      if (groups[row].session.key == "claude:p") b.wb->openHit(static_cast<int>(row));
    }
    b.settle();
  }
};

TEST_F(DetailToolbarTest, NarrowBelowElevenHundredTwenty) {
  DetailToolbarModel bar;
  // 1119 is narrow and 1120 is not: the bound is strict.
  for (const auto& [width, narrow] : {std::pair{1100, true}, {1119, true}, {1120, false}, {1480, false}}) {
    bar.set_window_width(width);
    EXPECT_EQ(bar.narrow(), narrow) << width;
  }
}

// A narrow window, or a search's counter in a window below 1,360, turns
// the buttons to their icons, so the row keeps one line.
TEST_F(DetailToolbarTest, TheButtonsShowTheirIconsAloneWhenTheRowWouldWrap) {
  Bench b(index_path(), analyses());
  DetailToolbarModel bar;
  bar.set_workbench(b.wb.get());
  b.wb->openSession("claude:p");
  b.settle();
  // No counter yet, so only widths below 1,120 are compact.
  for (const auto& [width, compact] : {std::pair{1024, true}, {1119, true}, {1280, false}, {1440, false}}) {
    bar.set_window_width(width);
    EXPECT_EQ(bar.compact(), compact) << width;
  }
  open_hit(b);
  ASSERT_TRUE(bar.counter_shown());
  // With the counter shown, the bound moves up to 1,360.
  for (const auto& [width, compact] : {std::pair{1280, true}, {1359, true}, {1360, false}}) {
    bar.set_window_width(width);
    EXPECT_EQ(bar.compact(), compact) << width << " while searching";
  }
}

TEST_F(DetailToolbarTest, TheCounterFollowsTheSearchAndTheHitsSession) {
  Bench b(index_path(), analyses());
  open_hit(b);
  ASSERT_NE(b.wb->detail(), nullptr);
  DetailToolbarModel bar;
  bar.set_workbench(b.wb.get());
  ASSERT_TRUE(bar.counter_shown());
  EXPECT_EQ(bar.counter_query(), "「parser」");
  const std::size_t n = b.wb->hit_nav()->positions.size();
  // The counter reads "current + 1 / total", one-based.
  EXPECT_EQ(bar.counter(), QStringLiteral("%1 / %2").arg(b.wb->hit_nav()->current + 1).arg(n));
  while (b.wb->hit_nav()->current != 0) b.wb->prevHit();
  EXPECT_EQ(bar.counter(), QStringLiteral("1 / %1").arg(n));
  // Back from the first comes round to the last.
  b.wb->prevHit();
  EXPECT_EQ(bar.counter(), QStringLiteral("%1 / %1").arg(n));
  // One character: no counter, though the hits stay.
  b.wb->setSearchInput("p");
  b.settle();
  EXPECT_FALSE(bar.counter_shown());
  EXPECT_TRUE(b.wb->hit_nav().has_value());
  b.wb->setSearchInput("parser");
  b.settle();
  EXPECT_TRUE(bar.counter_shown());
}

TEST_F(DetailToolbarTest, MineOnlyOnlyOnTheConversationAndCopyFeedback) {
  Bench b(index_path(), analyses());
  b.wb->openSession("claude:p");
  b.settle();
  ASSERT_NE(b.wb->detail(), nullptr);
  DetailToolbarModel bar;
  bar.set_workbench(b.wb.get());
  EXPECT_TRUE(bar.mine_only_shown());
  EXPECT_FALSE(bar.counter_shown());
  QSignalSpy changed(&bar, &DetailToolbarModel::changed);
  // loadContext(true) moves the detail off tab 0; the change reaches the toolbar through
  // tabChanged.
  b.wb->loadContext(true);
  EXPECT_FALSE(bar.mine_only_shown());
  EXPECT_GE(changed.count(), 1);
  // settle lets the resume command be ready before copy_shown is checked.
  b.settle();
  ASSERT_TRUE(bar.copy_shown());
  EXPECT_EQ(bar.copy_label(), "复制恢复命令");
  // Copying turns the copied state on at once, before any timer runs.
  b.wb->copyToClipboard();
  EXPECT_EQ(bar.copy_label(), "已复制");
  EXPECT_EQ(bar.copy_icon(), "check");
  EXPECT_TRUE(bar.copy_success());
}

TEST_F(DetailToolbarTest, TheExportSuggestsTheTitlesName) {
  Bench b(index_path(), analyses());
  b.wb->openSession("claude:p");
  b.settle();
  ASSERT_NE(b.wb->detail(), nullptr);
  QSignalSpy exports(b.wb.get(), &Workbench::exportRequested);
  b.wb->export_session(true);
  ASSERT_EQ(exports.count(), 1);
  // The second argument of exportRequested is the suggested file name.
  EXPECT_EQ(exports.at(0).at(1).toString().toStdString(),
            export_file_name(b.wb->detail()->loaded().session.title, true));
}

TEST_F(DetailToolbarTest, AFailedLookupReplacesTheLinkInItsRowAlone) {
  Bench b(index_path(), analyses());
  b.wb->openSession("claude:p");
  b.settle();
  ASSERT_NE(b.wb->detail(), nullptr);
  TranscriptModel* model = b.wb->detail()->transcript();
  ASSERT_GT(model->rowCount(), 1);
  QSignalSpy changed(model, &TranscriptModel::dataChanged);
  // A position no message holds: the lookup finds nothing, at once.
  b.wb->loadFullText(987654);
  // The failed lookup touches no row, so dataChanged is not emitted.
  EXPECT_EQ(changed.count(), 0);
  // An empty stored text marks a lookup that found nothing; nullptr would mean one never looked
  // up.
  const std::string* stored = model->full_text(987654);
  ASSERT_NE(stored, nullptr);
  EXPECT_TRUE(stored->empty());
  EXPECT_TRUE(long_text_view("cut…", false, stored).missing);
  EXPECT_FALSE(long_text_view("cut…", false, stored).load);
  // A message whose log is gone: its row alone says so.
  const std::int64_t seq = model->data(model->index(1), TranscriptModel::LastPositionRole).toLongLong();
  b.wb->loadFullText(seq);
  // This lookup runs as a job, so the test waits until jobs are idle before counting signals.
  ASSERT_TRUE(jobs::wait_until_idle());
  ASSERT_EQ(changed.count(), 1);
  // Only row 1 is reported changed.
  EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 1);
  ASSERT_NE(model->full_text(seq), nullptr);
  EXPECT_TRUE(model->full_text(seq)->empty());
  // Another session starts with none looked up.
  b.wb->openSession("codex:q");
  b.settle();
  ASSERT_NE(b.wb->detail(), nullptr);
  // The new session's transcript holds none of the old lookups.
  EXPECT_EQ(b.wb->detail()->transcript()->full_text(987654), nullptr);
}

TEST_F(DetailToolbarTest, CopyFullCopiesTheWholeText) {
  Bench b(index_path(), analyses());
  b.wb->openSession("claude:p");
  b.settle();
  ASSERT_NE(b.wb->detail(), nullptr);
  const std::string full(60'001, 'z');
  b.wb->detail()->transcript()->set_full_text(42, full);
  // copied_texts records each clipboard write; the copy must carry all 60,001 characters of the
  // stored text.
  b.wb->copyFullText(42);
  ASSERT_EQ(b.copied_texts.size(), 1u);
  EXPECT_EQ(b.copied_texts[0].size(), 60'001u);
}

}  // namespace
}  // namespace lumivore::workbench
