/*
 * Checks the context view's text helpers as exact strings, on ContextData built from per-call
 * sizes. Summary groups and moment chips are first flattened into single strings, so one assertion
 * compares a whole result, including which runs are figures and which call each chip selects. The
 * fixture makes local time read as UTC, so clock texts match the fixed base time.
 */
#include "context/context_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/timefmt.h"
#include "dashboard/utc_test.h"
#include "testing/times.h"

namespace lumivore::context_view {
namespace {

using ContextTexts = dashboard::UtcTest;
using Part = context::Part;

constexpr std::int64_t kDay = 1'767'225'600'000;  // 2026-01-01 00:00 UTC
using lumivore_core::testing::kMinute;

// Call i lands i minutes after kDay with sizes[i] as its input; measured is set so the summary
// carries no estimate warning.
context::ContextData data_of(std::vector<std::int64_t> sizes) {
  context::ContextData data;
  data.measured = true;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    lumivore_core::index::UsageCall call;
    call.ts = kDay + static_cast<std::int64_t>(i) * kMinute;
    call.input = sizes[i];
    data.calls.push_back(call);
  }
  return data;
}

// The summary as one readable line: figures in brackets, groups by " | ".
std::string shown(const std::vector<SummaryItem>& items) {
  std::string out;
  for (const SummaryItem& item : items) {
    if (!out.empty()) out += " | ";
    for (const SummaryPiece& piece : item) {
      // Brackets mark figure runs, so a wrong figure flag changes the string.
      out += piece.figure ? "[" + piece.text.toStdString() + "]" : piece.text.toStdString();
    }
  }
  return out;
}

std::vector<std::string> texts(const std::vector<std::pair<std::size_t, QString>>& options) {
  std::vector<std::string> out;
  // Each chip becomes "{call} {label}", so the selected call is checked together with its text.
  for (const auto& [call, text] : options) out.push_back(std::to_string(call) + " " + text.toStdString());
  return out;
}

TEST_F(ContextTexts, CallCountsUseSeparatorsBelowAHundredThousand) {
  EXPECT_EQ(call_count_text(99'999), "99,999");
  // 120,000 / 10,000 = 12.0, with one decimal.
  EXPECT_EQ(call_count_text(120'000), "12.0 万");
  EXPECT_EQ(call_count_text(7), "7");
}

TEST_F(ContextTexts, TheSummaryNamesCallsPeakAndCompactions) {
  context::ContextData data = data_of({50'000, 150'000, 90'000});
  // The peak of 150,000 reads 15.0 万, and with no window known the peak group has no remark.
  EXPECT_EQ(shown(summary_items(data)), "[3]次调用 | 峰值[15.0 万] | 压缩[0]次");

  data.window = 200'000;
  data.compactions = {kDay + 30 * kMinute, kDay + 40 * kMinute};
  // 150,000 of a 200,000 window is 75%, and both compactions are counted.
  EXPECT_EQ(shown(summary_items(data)), "[3]次调用 | 峰值[15.0 万]（窗口 20.0 万 的 75%） | 压缩[2]次");

  data.measured = false;
  const auto items = summary_items(data);
  ASSERT_EQ(items.size(), 4u);
  // Unmeasured data adds the estimate's warning as a fourth group.
  EXPECT_EQ(shown({items.back()}), "（原始日志不可读，按索引预览估算）");
}

TEST_F(ContextTexts, AZeroWindowGivesNoShare) {
  context::ContextData data = data_of({10});
  data.window = 0;
  // A zero window drops the remark just as an unknown window does.
  EXPECT_EQ(shown(summary_items(data)), "[1]次调用 | 峰值[10] | 压缩[0]次");
}

TEST_F(ContextTexts, OneCompactionBeforeTheLastCallIsJustBeforeCompaction) {
  // The peak is the last call, so the moments are the latest and the call
  // before the compaction.
  context::ContextData data = data_of({12'345, 9'999, 20'000});
  // 90,000 ms after kDay falls after call 1 and before call 2, so call 1 is the chip before the
  // compaction, with 9,999 shown plain.
  data.compactions = {kDay + 90'000};
  EXPECT_EQ(texts(moment_options(data.moments(), data)),
            (std::vector<std::string>{"2 最新 · 2.00 万", "1 压缩前 · 9999"}));
}

TEST_F(ContextTexts, LaterCompactionsKeepTheirNumber) {
  context::ContextData data = data_of({12'345, 1, 2, 3, 4, 5, 6, 7});
  // Compaction i comes half a minute after call i; compaction 1 gets no chip here, and the others
  // keep their own ordinals.
  for (int i = 1; i <= 6; ++i) data.compactions.push_back(kDay + i * kMinute + 30'000);
  EXPECT_EQ(texts(moment_options(data.moments(), data)),
            (std::vector<std::string>{"7 最新 · 7", "0 峰值 · 1.23 万", "2 第 2 次压缩前 · 2", "3 第 3 次压缩前 · 3",
                                      "4 第 4 次压缩前 · 4", "5 第 5 次压缩前 · 5", "6 第 6 次压缩前 · 6"}));
}

TEST_F(ContextTexts, TheCallLineHasTheNumberAndTheSeconds) {
  // Index 4 is shown as the fifth call, counted from 1.
  EXPECT_EQ(call_line(4, kDay + 9 * 3'600'000 + 5 * kMinute + 33'000), "第 5 次调用 · 1月1日 09:05:33 ·");
}

TEST_F(ContextTexts, EveryPartHasItsLabel) {
  const std::vector<QString> labels = {"底座（系统提示词、工具定义等）", "注入上下文", "你的消息", "助手回复",
                                       "思考",                         "工具调用",   "工具结果"};
  for (std::size_t p = 0; p < context::kParts; ++p) EXPECT_EQ(part_label(static_cast<Part>(p)), labels[p]);
}

TEST_F(ContextTexts, SharesAreOfTheLargerOfTheMeasuredSizeAndTheParts) {
  struct Case {
    std::int64_t measured;
    std::vector<std::pair<Part, std::int64_t>> parts;
    float denominator;
  };
  // 600 + 400 equals the measured 1000; 700 + 500 = 1200 exceeds it; with nothing at all, the
  // floor of 1 applies.
  const Case cases[] = {
      {1000, {{Part::Base, 600}, {Part::User, 400}}, 1000},
      {1000, {{Part::User, 700}, {Part::ToolResult, 500}}, 1200},  // the estimate is above the measured size
      {0, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.measured);
    EXPECT_EQ(share_denominator(c.measured, c.parts), c.denominator);
  }
  EXPECT_EQ(share_text(125, 1000), "12.5%");
  // 1 * 100 / 3 = 33.33..., rounded to one decimal.
  EXPECT_EQ(share_text(1, 3), "33.3%");
  EXPECT_EQ(share_text(0, 1), "0.0%");
}

TEST_F(ContextTexts, OnlyPositivePartsAreShown) {
  context::ContextSnapshot snapshot;
  for (std::size_t p = 0; p < context::kParts; ++p) snapshot.parts[p] = {static_cast<Part>(p), 0};
  EXPECT_TRUE(shown_parts(snapshot).empty());
  snapshot.parts[2].second = 5;
  snapshot.parts[4].second = -3;
  snapshot.parts[6].second = 1;
  // The -3 is dropped along with the zeros, and User and ToolResult keep their part order.
  EXPECT_EQ(shown_parts(snapshot), (std::vector<std::pair<Part, std::int64_t>>{{Part::User, 5}, {Part::ToolResult, 1}}));
}

TEST_F(ContextTexts, AnItemShowsItsTimeOfDayOrNothing) {
  EXPECT_EQ(item_time(kDay + 9 * 3'600'000 + 5 * kMinute + 33'000), "09:05");
  EXPECT_EQ(item_time(std::nullopt), "");
}

}  // namespace
}  // namespace lumivore::context_view
