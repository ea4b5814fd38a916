/*
 * Tests the footer helpers: when the indexing bar shows and its clamped fraction, and the order in
 * which the error, indexing and listening lines win, with thousands separators. It also covers the
 * projects height cap and the version and fold labels.
 */
#include "workbench/sidebar_status.h"

#include <gtest/gtest.h>

namespace lumivore::workbench {
namespace {

// Builds a running scan with the given counts and leaves every other field at its default. A case
// sets first_scan_done itself to make a scan that is not the first.
store::ScanStatus scanning(std::uint64_t done, std::uint64_t total) {
  store::ScanStatus scan;
  scan.scanning = true;
  scan.done = done;
  scan.total = total;
  return scan;
}

TEST(SidebarStatus, TheIndexingBarOnlyDuringTheFirstScanWithATotal) {
  struct Case {
    store::ScanStatus scan;
    bool progress;
    double fraction;
  };
  store::ScanStatus later = scanning(5, 10);
  later.first_scan_done = true;
  // Cases are halfway, an overshoot clamped to 1, no total, a later scan and an idle default
  // status. Only the first two show a bar.
  const Case cases[] = {
      {scanning(5, 10), true, 0.5},
      {scanning(12, 10), true, 1.0},
      {scanning(0, 0), false, 0.0},
      {later, false, 0.0},
      {store::ScanStatus{}, false, 0.0},
  };
  for (const Case& c : cases) {
    const SidebarStatus status = sidebar_status(c.scan, 3);
    EXPECT_EQ(status.progress, c.progress) << c.scan.done << "/" << c.scan.total;
    EXPECT_DOUBLE_EQ(status.fraction, c.fraction);
  }
}

TEST(SidebarStatus, AnErrorWinsOverIndexingWhichWinsOverListening) {
  store::ScanStatus scan = scanning(1200, 4800);
  SidebarStatus status = sidebar_status(scan, 7);
  EXPECT_EQ(status.text, "正在建立索引 1,200 / 4,800");
  EXPECT_EQ(status.tone, StatusTone::Indexing);
  scan.error = "disk full";
  status = sidebar_status(scan, 7);
  EXPECT_EQ(status.text, "索引出错：disk full");
  EXPECT_EQ(status.tone, StatusTone::Error);
  // The bar depends only on the first-scan test, so an error leaves progress set.
  EXPECT_TRUE(status.progress);  // the bar may still show progress
  status = sidebar_status(store::ScanStatus{}, 12345);
  EXPECT_EQ(status.text, "实时监听中 · 12,345 个会话");
  EXPECT_EQ(status.tone, StatusTone::Listening);
  EXPECT_EQ(sidebar_status(store::ScanStatus{}, std::nullopt).text, "实时监听中 · 0 个会话");
}

TEST(SidebarStatus, TheProjectsAreaKeepsUpToThreeRows) {
  EXPECT_EQ(projects_min_height(4, false), 98);
  EXPECT_EQ(projects_min_height(3, false), 98);
  EXPECT_EQ(projects_min_height(1, false), 40);
  EXPECT_EQ(projects_min_height(0, false), 0);
  EXPECT_EQ(projects_min_height(5, true), 0);
}

TEST(SidebarStatus, TheFooterAndTheFoldLinks) {
  EXPECT_EQ(version_line("0.2.1"), "开发版 0.2.1");
  EXPECT_STREQ(fold_label(false), "隐藏");
  EXPECT_STREQ(fold_label(true), "显示");
}

}  // namespace
}  // namespace lumivore::workbench
