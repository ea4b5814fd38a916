/*
 * Checks the context curve helpers with timestamps built in UTC milliseconds; the expected clock
 * times equal the UTC inputs, which relies on the fixture these tests run under. The chunk cases
 * also run the shared curve builder on the same call counts, so the helper's chunking and the
 * drawn point count stay in step.
 */
#include "context/context_steps.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/timefmt.h"
#include "controls/area_charts.h"
#include "dashboard/utc_test.h"

namespace lumivore::context_view {
namespace {

using CurveSteps = dashboard::UtcTest;

std::int64_t utc(int y, unsigned mo, unsigned d, int h, int mi, int s = 0) {
  // Days since the epoch from the civil date are turned into seconds and then multiplied by 1000,
  // so timestamps are in milliseconds.
  return (lumivore_core::timefmt::days_from_civil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s) * 1000;
}

UsageCall call_of(std::int64_t ts, std::int64_t input, std::int64_t writes = 0, std::int64_t reads = 0) {
  UsageCall call;
  call.ts = ts;
  call.input = input;
  call.cache_writes = writes;
  call.cache_reads = reads;
  call.output = 777;  // never part of the context
  return call;
}

TEST_F(CurveSteps, TheContextSizeLeavesTheOutputOut) {
  EXPECT_EQ(context_size(call_of(0, 100, 20, 3)), 123);
}

TEST_F(CurveSteps, ChunksKeepTheCurveAtThreeHundredPointsAtMost) {
  struct Case {
    std::size_t calls;
    std::size_t chunk;
    std::size_t points;
  };
  // For 100000 calls the chunk is (100000 + 299) / 300 = 334, and 299 full chunks plus one chunk
  // of 134 calls give 300 points.
  const Case cases[] = {{1, 1, 1}, {300, 1, 300}, {301, 2, 151}, {1000, 4, 250}, {100'000, 334, 300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.calls);
    EXPECT_EQ(chunk_size(c.calls), c.chunk);
    // The shared curve cuts its points by the same chunks.
    const std::vector<controls::ContextSnapshotPoint> snapshots(c.calls);
    EXPECT_EQ(controls::curve_points(snapshots).size(), c.points);
  }
}

TEST_F(CurveSteps, AHoveredPointShowsTheFirstCallOfItsChunk) {
  struct Case {
    int slot;
    std::size_t calls;
    std::size_t call;
  };
  // {150, 301, 300}: chunk 2 puts slot 150 at call 300, exactly the last call. {400, 300, 299}:
  // the slot lies past the end and clamps.
  const Case cases[] = {{10, 1000, 40}, {150, 301, 300}, {0, 1, 0}, {299, 300, 299}, {400, 300, 299}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    EXPECT_EQ(hovered_call(c.slot, chunk_size(c.calls), c.calls), c.call);
  }
}

TEST_F(CurveSteps, TheTooltipNamesTheCallItsContextAndItsHeight) {
  // The context is 40000 + 2000 + 2000 = 44000 against a top of 88000, which puts the marker
  // halfway; index 40 is titled #41.
  const controls::ChartTip tip = curve_tip(call_of(utc(2026, 3, 4, 10, 15, 42), 40'000, 2'000, 2'000), 40, 88'000);
  EXPECT_EQ(tip.title, "#41 · 3月4日 10:15");
  ASSERT_EQ(tip.rows.size(), 1u);
  EXPECT_EQ(tip.rows[0].label, "上下文");
  EXPECT_EQ(tip.rows[0].value, "4.40 万");
  EXPECT_EQ(tip.rows[0].swatch, controls::Tint::of(&theme::Palette::data_primary));
  ASSERT_EQ(tip.markers.size(), 1u);
  EXPECT_DOUBLE_EQ(tip.markers[0].y, 0.5);
}

TEST_F(CurveSteps, FiveCallsAreNamedUnderTheCurve) {
  // A single call names call 0 five times.
  EXPECT_EQ(axis_calls(1), (std::array<std::size_t, 5>{0, 0, 0, 0, 0}));
  EXPECT_EQ(axis_calls(10), (std::array<std::size_t, 5>{0, 2, 5, 7, 9}));
  EXPECT_EQ(axis_calls(1000), (std::array<std::size_t, 5>{0, 250, 500, 750, 999}));
}

TEST_F(CurveSteps, ClockMinutesAreBytesElevenToSixteen) {
  EXPECT_EQ(clock_minutes("2026-05-11 09:05:33"), "09:05");
  // This text is 15 bytes long, one short of the 16 needed.
  EXPECT_EQ(clock_minutes("2026-05-11 09:0"), "");
  EXPECT_EQ(clock_minutes(""), "");
}

TEST_F(CurveSteps, TheFirstLabelOfEachDayCarriesTheDate) {
  const std::vector<UsageCall> calls = {
      call_of(utc(2026, 3, 4, 10, 15), 1), call_of(utc(2026, 3, 4, 10, 42), 1), call_of(utc(2026, 3, 5, 0, 5), 1),
      call_of(utc(2026, 3, 5, 9, 30), 1)};
  const std::vector<std::size_t> indices = {0, 1, 2, 3};
  // The third call crosses midnight, so it carries the date again; the others share their
  // predecessor's day and show only the time.
  EXPECT_EQ(moment_labels(indices, calls),
            (std::vector<QString>{"#1 · 3月4日 10:15", "#2 · 10:42", "#3 · 3月5日 00:05", "#4 · 09:30"}));
  // One call named five times: the date once, then its time.
  const std::vector<std::size_t> same = {0, 0, 0, 0, 0};
  EXPECT_EQ(moment_labels(same, calls), (std::vector<QString>{"#1 · 3月4日 10:15", "#1 · 10:15", "#1 · 10:15",
                                                              "#1 · 10:15", "#1 · 10:15"}));
}

TEST_F(CurveSteps, TheEndLabelsSitAtTheEdges) {
  EXPECT_EQ(axis_label_align(0), LabelAlign::Left);
  EXPECT_EQ(axis_label_align(1), LabelAlign::Centre);
  EXPECT_EQ(axis_label_align(3), LabelAlign::Centre);
  EXPECT_EQ(axis_label_align(4), LabelAlign::Right);
}

}  // namespace
}  // namespace lumivore::context_view
