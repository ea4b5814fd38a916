// The dashboard page laid out offscreen: what wraps in a narrow window,
// what fills the lists panel, and the chart card's header before and after
// its data arrives.
#include <gtest/gtest.h>

#include <QQuickItem>
#include <QQuickView>

#include <memory>

#include "dashboard/dashboard.h"
#include "dashboard/utc_test.h"
#include "testing/harness.h"

namespace lumivore::dashboard {
namespace {

using lumivore::testing::find_item;

QRectF scene_rect(QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }

// A day of one agent's calls, with a Codex quota reading and its series.
std::shared_ptr<const DashData> a_day(bool calls) {
  auto d = std::make_shared<DashData>();
  d->agents = {Agent::Claude, Agent::Codex};
  d->today_series = {std::vector<double>(288, 0), std::vector<double>(288, 0)};
  d->yesterday_series = {std::vector<double>(288, 0), std::vector<double>(288, 0)};
  d->today_series[0][100] = 30'000'000;
  d->today_series[1][120] = 12'000'000;
  d->bucket_now = 140;
  d->today_tokens = 42'000'000;
  d->today_calls = calls ? 12 : 0;
  lumivore_core::model::Quota quota;
  quota.agent = Agent::Codex;
  quota.used_percent = 12;
  d->quota_now.push_back(quota);
  d->quota_rows.push_back({88.0, std::nullopt, std::nullopt, 0, true, Agent::Codex});
  d->quota_rows.push_back({64.0, std::nullopt, std::nullopt, 0, false, Agent::Codex});
  d->today_left.push_back({90, 88});
  d->today_use.push_back(std::vector<double>(24, 0));
  d->week_left.push_back({70, 64});
  d->week_use.push_back(std::vector<double>(168, 0));
  if (calls) {
    d->top_models.push_back({"gpt-5.5", 12'000'000, 3.5});
    d->recent_calls.resize(3);
  }
  return d;
}

class DashboardView : public UtcTest {
 protected:
  void load(int width, std::shared_ptr<const DashData> before = nullptr) {
    view_.reset();
    page_ = std::make_unique<Dashboard>(nullptr);
    if (before) page_->apply_data(std::move(before));
    auto view = lumivore::testing::load_view(QUrl(QStringLiteral("qrc:/qt/qml/Lumivore/dashboard/Dashboard.qml")),
                                             {{"model", QVariant::fromValue(page_.get())}}, QSize(width, 1400));
    ASSERT_TRUE(view.has_value()) << view.error().to_string();
    view_ = std::move(*view);
    (void)lumivore::testing::grab(*view_);
  }
  QQuickItem* item(const char* name) { return find_item(view_->rootObject(), QString::fromLatin1(name)); }
  void TearDown() override {
    view_.reset();
    page_.reset();
    EXPECT_TRUE(guard_.messages().isEmpty()) << guard_.messages().join("\n").toStdString();
    UtcTest::TearDown();
  }

  lumivore::testing::MessageGuard guard_;
  std::unique_ptr<Dashboard> page_;
  std::unique_ptr<QQuickView> view_;
};

// In a narrow window the quota box moves below today's figure instead of
// being squeezed beside it; in a wide one it stands to the right.
TEST_F(DashboardView, TheHeadlineWrapsInANarrowWindow) {
  for (const int width : {1220, 300}) {
    SCOPED_TRACE(width);
    load(width);
    page_->apply_data(a_day(true));
    (void)lumivore::testing::grab(*view_);
    QQuickItem* figure = item("metric-figure");
    QQuickItem* quota = item("quota-box");
    ASSERT_TRUE(figure && quota);
    const QRectF f = scene_rect(figure);
    const QRectF q = scene_rect(quota);
    EXPECT_FALSE(f.intersects(q));
    EXPECT_GE(q.width(), quota->implicitWidth());
    if (width > 1000) {
      EXPECT_LT(q.top(), f.bottom());
      EXPECT_NEAR(q.right(), width - 24, 1);
    } else {
      EXPECT_GE(q.top(), f.bottom());
    }
  }
}

// With no calls today the left column takes what the 400 px box leaves.
TEST_F(DashboardView, TheListsFillTheirWidthWithNoCalls) {
  load(1220);
  page_->apply_data(a_day(false));
  (void)lumivore::testing::grab(*view_);
  QQuickItem* empty = item("lists-empty");
  QQuickItem* recent = item("lists-recent");
  ASSERT_TRUE(empty && recent);
  EXPECT_NEAR(scene_rect(recent).left() - scene_rect(empty).right(), 24, 1);
}

// The chart's switches stand right of its title, whether the card was laid
// out before its data came or after.
TEST_F(DashboardView, TheChartSwitchesNeverCoverTheTitle) {
  for (const bool data_first : {false, true}) {
    SCOPED_TRACE(data_first);
    load(1220, data_first ? a_day(true) : nullptr);
    if (!data_first) page_->apply_data(a_day(true));
    (void)lumivore::testing::grab(*view_);
    QQuickItem* title = item("chart-title");
    QQuickItem* metric = item("metric-0");
    ASSERT_TRUE(title && metric);
    EXPECT_TRUE(metric->isVisible());
    EXPECT_LE(scene_rect(title).right(), scene_rect(metric).left());
    // Both switches once the quota shows, then back.
    page_->charts()->setMetric(1);
    (void)lumivore::testing::grab(*view_);
    QQuickItem* span = item("span-0");
    ASSERT_NE(span, nullptr);
    EXPECT_LT(scene_rect(span).right(), scene_rect(metric).left());
    page_->charts()->setMetric(0);
    (void)lumivore::testing::grab(*view_);
    EXPECT_LE(scene_rect(title).right(), scene_rect(item("metric-0")).left());
  }
}

}  // namespace
}  // namespace lumivore::dashboard
