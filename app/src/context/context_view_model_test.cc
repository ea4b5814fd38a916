/*
 * Checks ContextViewModel in two setups. ContextModel hands it a parentless SessionDetail holding
 * hand-made ContextData, then checks the chart plan's scale and layers, the chips, the selection
 * texts, the composition bar and the table rows against counts traced from the inputs.
 * ContextThroughWorkbench opens a fixture session in a real Workbench, so clicks, chips and item
 * links travel through the workbench and back, and closing the detail must empty the model.
 */
#include "context/context_view_model.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <string>
#include <vector>

#include "dashboard/utc_test.h"
#include "testing/index_fixture.h"
#include "testing/times.h"
#include "workbench/workbench_test_bench.h"

namespace lumivore::context_view {
namespace {

namespace context = lumivore_core::context;
using controls::Layer;
using controls::LayerKind;

constexpr std::int64_t kNewYear = 1'767'225'600'000;  // 2026-01-01 00:00 UTC
using lumivore_core::testing::kMinute;

// Measured calls a minute apart, all of one model, with sizes[i] as their input.
context::ContextData calls_of(const std::vector<std::int64_t>& sizes) {
  context::ContextData data;
  data.measured = true;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    lumivore_core::index::UsageCall call;
    call.ts = kNewYear + static_cast<std::int64_t>(i) * kMinute;
    call.model = "claude-sonnet-4-5";
    call.input = sizes[i];
    data.calls.push_back(call);
  }
  return data;
}

// The label carries the token count so rows can be told apart; seq is the message position a row
// links to, negative for none.
context::Item item_of(std::int64_t ts, std::int64_t tokens, context::Part part, std::int64_t seq) {
  context::Item item;
  item.ts = ts;
  item.label = "item " + std::to_string(tokens);
  item.seq = seq;
  item.tokens = tokens;
  item.part = part;
  item.kind = lumivore_core::model::MsgKind::ToolResult;
  return item;
}

class ContextModel : public dashboard::UtcTest {
 protected:
  // A detail of its own, made the way the workbench makes one, holding `data`.
  ContextViewModel& show(context::ContextData data) {
    // The detail has no parent, so the model finds no workbench and its actions go nowhere.
    workbench::LoadedSession loaded;
    loaded.session.key = "claude:s";
    // Replacing detail_ destroys the previous detail, which the model, when following it, sees
    // through its destroyed connection before the new detail is set.
    detail_ = std::make_unique<workbench::SessionDetail>(std::move(loaded), false, false, -1);
    detail_->set_context(std::move(data), 0);
    model_.set_detail(detail_.get());
    return model_;
  }
  const controls::ChartPlan& plan() { return model_.chart()->plan(); }
  // The front layers of one kind, in plan order.
  std::vector<const Layer*> front_of(LayerKind kind) {
    std::vector<const Layer*> found;
    for (const Layer& layer : plan().front) {
      if (layer.kind == kind) found.push_back(&layer);
    }
    return found;
  }

  std::unique_ptr<workbench::SessionDetail> detail_;
  ContextViewModel model_;
};

TEST_F(ContextModel, WithoutLoadedDataNothingShows) {
  EXPECT_FALSE(model_.loaded());
  EXPECT_FALSE(model_.has_calls());
  workbench::LoadedSession loaded;
  workbench::SessionDetail detail(std::move(loaded), false, false, -1);
  model_.set_detail(&detail);
  // A detail with no context set is still not loaded.
  EXPECT_FALSE(model_.loaded());
  EXPECT_FALSE(model_.has_snapshot());
}

TEST_F(ContextModel, ASessionWithoutCallsIsEmpty) {
  // An empty call list is loaded data: the model is loaded but shows no chips or rows.
  ContextViewModel& model = show({});
  EXPECT_TRUE(model.loaded());
  EXPECT_FALSE(model.has_calls());
  EXPECT_FALSE(model.has_snapshot());
  EXPECT_TRUE(model.moments().isEmpty());
  EXPECT_EQ(model.parts()->rowCount(), 0);
}

TEST_F(ContextModel, TheScaleLeavesHeadRoomAboveThePeakOrTheWindow) {
  struct Case {
    std::int64_t peak;
    std::optional<std::int64_t> window;
    double high;
    std::vector<double> ticks;
  };
  // 80,000 × 1.1 = 88,000 with ticks every 20,000; a 200,000 window tops the 50,000 peak, giving
  // 220,000; a zero peak still gets a scale of 1.1 and ticks 0 and 1.
  const Case cases[] = {
      {80'000, std::nullopt, 88'000, {0, 20'000, 40'000, 60'000, 80'000}},
      {50'000, 200'000, 220'000, {0, 50'000, 100'000, 150'000, 200'000}},
      {0, std::nullopt, 1.1, {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.peak);
    // The middle call holds the peak.
    context::ContextData data = calls_of({c.peak / 2, c.peak, c.peak / 4});
    data.window = c.window;
    show(std::move(data));
    EXPECT_DOUBLE_EQ(plan().high, c.high);
    ASSERT_EQ(plan().ticks.size(), c.ticks.size());
    for (std::size_t j = 0; j < c.ticks.size(); ++j) {
      EXPECT_DOUBLE_EQ(plan().ticks[j].value, c.ticks[j]);
      // A tick sits at 1 - value / high from the top, e.g. 40,000 / 88,000 gives about 0.545.
      EXPECT_NEAR(plan().ticks[j].position, 1 - c.ticks[j] / c.high, 1e-12);
    }
    // Every tick but the baseline has its label; the top one below the line.
    std::vector<const Layer*> labels;
    for (const Layer* label : front_of(LayerKind::LabelLeft)) {
      // Compaction labels share the left kind and are left out.
      if (label->text != "压缩") labels.push_back(label);
    }
    ASSERT_EQ(labels.size(), c.ticks.size() - 1);
    // Labels within 0.08 of the top take offset 3; the rest take -16.
    for (const Layer* label : labels) EXPECT_EQ(label->offset.y(), label->at.y() < 0.08 ? 3 : -16);
  }
}

TEST_F(ContextModel, TheWindowLineIsDashedAndNamed) {
  context::ContextData data = calls_of({50'000});
  data.window = 200'000;
  show(std::move(data));
  const auto rules = front_of(LayerKind::HRule);
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_TRUE(rules[0]->dashed);
  // The dashed rule sits at the window's height, 200,000 on a 220,000 scale.
  EXPECT_NEAR(rules[0]->at.y(), 1 - 200000.0 / 220000.0, 1e-12);
  const auto right = front_of(LayerKind::LabelRight);
  ASSERT_EQ(right.size(), 1u);
  EXPECT_TRUE(right[0]->text.startsWith("窗口 "));
}

TEST_F(ContextModel, ThousandCallsGiveTwoHundredFiftyPointsAndHoverTheChunksFirstCall) {
  std::vector<std::int64_t> sizes(1000);
  // Sizes cycle from 0 to 6 thousand.
  for (std::size_t i = 0; i < sizes.size(); ++i) sizes[i] = static_cast<std::int64_t>(i % 7) * 1000;
  show(calls_of(sizes));
  ASSERT_EQ(plan().series.size(), 1u);
  EXPECT_EQ(plan().series[0].values.size(), 250u);
  EXPECT_EQ(plan().labels.front(), "0");
  EXPECT_EQ(plan().labels[1], "1");
  EXPECT_EQ(model_.chart()->front()->slot_count(), 250);
  // 250 points over 1000 calls: slot 10 covers calls 40 to 43, and its tip shows the first of
  // them, numbered from 1 as #41.
  const auto tip = model_.chart()->front()->tip_source()(10);
  ASSERT_TRUE(tip.has_value());
  EXPECT_EQ(tip->title, "#41 · 1月1日 00:40");
  EXPECT_EQ(tip->rows.at(0).value, "5000");  // call 40: 40 % 7 = 5
}

TEST_F(ContextModel, TheLastPointOfThreeHundredOneCallsShowsTheLastCall) {
  show(calls_of(std::vector<std::int64_t>(301, 10)));
  // 301 calls fill 151 points, the last holding only call 300, whose tip is #301.
  EXPECT_EQ(plan().series[0].values.size(), 151u);
  const auto tip = model_.chart()->front()->tip_source()(150);
  ASSERT_TRUE(tip.has_value());
  EXPECT_TRUE(tip->title.startsWith("#301 · ")) << tip->title.toStdString();
}

TEST_F(ContextModel, EveryCompactionHasItsRuleAndTheLastFiveTheirChips) {
  context::ContextData data = calls_of({9, 1, 2, 3, 4, 5, 6, 7});
  for (int i = 1; i <= 6; ++i) data.compactions.push_back(kNewYear + i * kMinute + 30'000);
  // One before any call: no rule, no chip.
  data.compactions.insert(data.compactions.begin(), kNewYear - kMinute);
  show(std::move(data));
  const auto rules = front_of(LayerKind::VRule);
  // Only the six compactions inside the calls draw rules.
  EXPECT_EQ(rules.size(), 6u);
  for (const Layer* rule : rules) EXPECT_TRUE(rule->dashed);
  QStringList chips;
  for (const QVariant& option : model_.moments()) chips.push_back(option.toMap().value("label").toString());
  // The early compaction still counts, so the five chips after calls 2 to 6 are numbered 3 to 7;
  // the compaction after call 1 gets no chip.
  EXPECT_EQ(chips, (QStringList{"最新 · 7", "峰值 · 9", "第 3 次压缩前 · 2", "第 4 次压缩前 · 3", "第 5 次压缩前 · 4",
                                "第 6 次压缩前 · 5", "第 7 次压缩前 · 6"}));
}

TEST_F(ContextModel, TheSelectedCallFollowsTheDetail) {
  ContextViewModel& model = show(calls_of({10, 40, 20, 30}));
  EXPECT_EQ(model.selected_call(), 3);  // the load selects the last call
  QSignalSpy selection(&model, &ContextViewModel::selectionChanged);
  QSignalSpy data(&model, &ContextViewModel::dataChanged);
  // A selection change alone keeps the serial, so only selectionChanged fires.
  detail_->set_selected_call(1);
  EXPECT_EQ(selection.count(), 1);
  EXPECT_EQ(data.count(), 0);
  EXPECT_EQ(model.selected_call(), 1);
  EXPECT_EQ(model.call_line_text(), "第 2 次调用 · 1月1日 00:01:00 ·");
  EXPECT_EQ(model.size_text(), "40");
  EXPECT_EQ(model.model_name(), "claude-sonnet-4-5");
  const auto cursor = front_of(LayerKind::Polyline);
  ASSERT_EQ(cursor.size(), 1u);
  // Call 1 of four calls sits a third of the way along.
  EXPECT_DOUBLE_EQ(cursor[0]->points.front().x(), 1.0 / 3);
  const auto dot = front_of(LayerKind::Dot);
  ASSERT_EQ(dot.size(), 1u);
  // The dot marks call 1's size, 40, on the same scale.
  EXPECT_DOUBLE_EQ(dot[0]->at.y(), 1 - 40 / plan().high);
}

TEST_F(ContextModel, OneCallNamesItselfFiveTimes) {
  show(calls_of({10}));
  QStringList texts;
  QList<int> aligns;
  for (const QVariant& label : model_.axis_labels()) {
    texts.push_back(label.toMap().value("text").toString());
    aligns.push_back(label.toMap().value("align").toInt());
  }
  // The first label carries the date; the rest carry only the time.
  EXPECT_EQ(texts, (QStringList{"#1 · 1月1日 00:00", "#1 · 00:00", "#1 · 00:00", "#1 · 00:00", "#1 · 00:00"}));
  EXPECT_EQ(aligns, (QList<int>{Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignHCenter, Qt::AlignHCenter, Qt::AlignRight}));
}

TEST_F(ContextModel, PartsAboveTheMeasuredSizeLeaveNoBaseAndShareTheirSum) {
  context::ContextData data = calls_of({1000});
  // 700 + 500 = 1200 exceeds the measured 1000, so no base part appears and shares are of 1200:
  // 58.3% and 41.7%.
  data.items = {item_of(kNewYear, 700, context::Part::User, 0), item_of(kNewYear, 500, context::Part::ToolResult, -1)};
  ContextViewModel& model = show(std::move(data));
  ASSERT_TRUE(model.has_snapshot());
  // 2 and 6 are the kinds of User and ToolResult.
  EXPECT_EQ(model.bar_kinds(), (QList<int>{2, 6}));
  EXPECT_EQ(model.bar_counts(), (QList<double>{700, 500}));
  EXPECT_DOUBLE_EQ(model.bar_total(), 1200);
  const std::vector<PartRow> rows = {{2, "你的消息", "700", "58.3%"}, {6, "工具结果", "500", "41.7%"}};
  EXPECT_EQ(model.parts()->rows(), rows);
}

TEST_F(ContextModel, RowsOfTheSameCountChangeInPlace) {
  context::ContextData data = calls_of({1000, 2000, 3000, 50});
  data.items = {item_of(kNewYear, 300, context::Part::User, 0),
                item_of(kNewYear + kMinute, 400, context::Part::ToolResult, 1)};
  ContextViewModel& model = show(std::move(data));
  // The last call is measured below its parts: no base row.
  ASSERT_EQ(model.parts()->rowCount(), 2);
  EXPECT_EQ(model.parts()->rows().front().label, "你的消息");
  QSignalSpy reset(model.parts(), &QAbstractItemModel::modelReset);
  QSignalSpy changed(model.parts(), &QAbstractItemModel::dataChanged);
  detail_->set_selected_call(1);
  EXPECT_EQ(reset.count(), 1);
  // Call 1 measures 2000 over 700 of parts, so a base row of 1300 is added: three rows, which
  // means a reset.
  EXPECT_EQ(model.parts()->rows().front().tokens, "1300");
  detail_->set_selected_call(2);
  EXPECT_EQ(reset.count(), 1);
  EXPECT_EQ(changed.count(), 1);
  // Call 2 keeps three rows, its base now 3000 - 700 = 2300, so the rows change in place.
  EXPECT_EQ(model.parts()->rows().front().tokens, "2300");
  // The first call holds no tool result yet.
  detail_->set_selected_call(0);
  // Call 0 has 1000 over the 300 user item only: base 700 and user, two rows, so another reset.
  EXPECT_EQ(reset.count(), 2);
  EXPECT_EQ(model.parts()->rowCount(), 2);
}

TEST_F(ContextModel, ASnapshotOfNothingHasAnEmptyBarAndNoRows) {
  // A call of size 0 yields a snapshot with no positive part, and the bar total falls back to 1.
  ContextViewModel& model = show(calls_of({0}));
  ASSERT_TRUE(model.has_snapshot());
  EXPECT_TRUE(model.bar_kinds().isEmpty());
  EXPECT_DOUBLE_EQ(model.bar_total(), 1);
  EXPECT_EQ(model.parts()->rowCount(), 0);
  EXPECT_EQ(model.items()->rowCount(), 0);
}

TEST_F(ContextModel, OnlyItemsWithAMessageAreLinks) {
  context::ContextData data = calls_of({5000});
  data.items = {item_of(kNewYear, 300, context::Part::Injected, -1), item_of(kNewYear, 200, context::Part::User, 0)};
  data.items.push_back(data.items.back());
  data.items.back().ts.reset();  // enters no snapshot
  ContextViewModel& model = show(std::move(data));
  ItemTableModel& items = *model.items();
  ASSERT_EQ(items.rowCount(), 2);
  // The injected item (seq -1) is listed but is not a link; the user item links to position 0.
  EXPECT_FALSE(items.data(items.index(0), ItemTableModel::HasMessageRole).toBool());
  EXPECT_TRUE(items.data(items.index(1), ItemTableModel::HasMessageRole).toBool());
  EXPECT_EQ(items.rows()[1], (ItemRow{2, "200", "00:00", "item 200", 0}));
  // Without the workbench that owns the detail a click goes nowhere.
  model.openItem(1);
  // The tab and the reveal position keep their initial values.
  EXPECT_EQ(detail_->tab(), 0);
  EXPECT_EQ(detail_->reveal_position(), -1);
}

TEST_F(ContextModel, TheSummaryHasThreeGroupsWhenTheLogsWereRead) {
  context::ContextData data = calls_of({150'000});
  data.window = 200'000;
  ContextViewModel& model = show(std::move(data));
  // Measured data gives no warning group; the peak group is label, figure and window remark.
  ASSERT_EQ(model.summary().size(), 3);
  const QVariantList peak = model.summary()[1].toList();
  ASSERT_EQ(peak.size(), 3);
  EXPECT_EQ(peak[2].toMap().value("text").toString(), "（窗口 20.0 万 的 75%）");
}

// --- through the workbench ---------------------------------------------------

class ContextThroughWorkbench : public lumivore_core::testing::IndexFixture {
 protected:
  // The fixture's session of two calls open with its context data.
  workbench::SessionDetail* open() {
    // The analyses database sits beside the index; settle lets the session and then its context
    // finish loading.
    bench_.emplace(index_path(), index_path().parent_path() / "analyses.db");
    bench_->wb->openSession("claude:p");
    bench_->settle();
    bench_->wb->loadContext(true);
    bench_->settle();
    workbench::SessionDetail* detail = bench_->wb->detail();
    EXPECT_TRUE(detail && detail->context_loaded());
    return detail;
  }

  std::optional<workbench::testing::Bench> bench_;
};

TEST_F(ContextThroughWorkbench, ClicksAndChipsSelectThroughTheWorkbench) {
  workbench::SessionDetail* detail = open();
  ASSERT_NE(detail, nullptr);
  ContextViewModel model;
  model.set_detail(detail);
  ASSERT_EQ(model.call_count(), 2);
  // Loading selects the last of the two calls.
  EXPECT_EQ(model.selected_call(), 1);

  struct Click {
    double x;
    double width;
    int call;
  };
  // Left edge, right edge, past both, and a curve of no width (no change).
  const Click clicks[] = {{0, 600, 0}, {600, 600, 1}, {-40, 600, 0}, {900, 600, 1}, {10, 0, 1}, {299, 600, 0}};
  for (const Click& c : clicks) {
    SCOPED_TRACE(c.x);
    model.clickCurve(c.x, c.width);
    EXPECT_EQ(detail->selected_call(), c.call);
    EXPECT_EQ(model.selected_call(), c.call);
  }
  model.pickMoment(1);
  EXPECT_EQ(model.selected_call(), 1);
  model.pickMoment(5);  // no such call
  EXPECT_EQ(model.selected_call(), 1);
}

TEST_F(ContextThroughWorkbench, AnItemClickShowsItsMessageInTheConversation) {
  workbench::SessionDetail* detail = open();
  ASSERT_NE(detail, nullptr);
  ContextViewModel model;
  model.set_detail(detail);
  // The detail shows tab 1 after the context load; a linked item moves it to tab 0.
  ASSERT_EQ(detail->tab(), 1);
  const std::vector<ItemRow>& rows = model.items()->rows();
  const auto linked = std::find_if(rows.begin(), rows.end(), [](const ItemRow& row) { return row.position >= 0; });
  ASSERT_NE(linked, rows.end());
  model.openItem(static_cast<int>(linked - rows.begin()));
  EXPECT_EQ(detail->tab(), 0);
  EXPECT_EQ(detail->reveal_position(), linked->position);
}

TEST_F(ContextThroughWorkbench, AReleasedDetailLeavesTheModelEmpty) {
  ContextViewModel model;
  model.set_detail(open());
  ASSERT_TRUE(model.has_calls());
  bench_->wb->closeDetail();
  bench_->settle();
  // Runs the queued deferred deletion, so the detail is destroyed and the model's destroyed
  // handler clears it.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(model.detail(), nullptr);
  EXPECT_FALSE(model.has_calls());
  model.clickCurve(0, 100);  // nothing to reach, nothing breaks
}

}  // namespace
}  // namespace lumivore::context_view
