// The journal page loaded offscreen over a day the test makes: what a user
// sees of its timeline and bill, and where a newly picked day opens.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFont>
#include <QQuickItem>

#include <memory>

#include "jobs/pending.h"
#include "journal/journal.h"
#include "journal/journal_zone_test.h"
#include "style/fonts.h"
#include "testing/harness.h"
#include "theme/theme.h"

namespace lumivore::journal {
namespace {

using lumivore_core::analysis::AgentBill;
using lumivore_core::analysis::Day;
using lumivore_core::model::Agent;

// One agent's bill of 3000 tokens over three calls, carried by a single model row with the same
// cost and call count.
AgentBill paid_bill(Agent agent, double cost) {
  AgentBill b;
  b.agent = agent;
  b.cost = cost;
  b.tokens = 3000;
  b.calls = 3;
  lumivore_core::index::ModelEffort row;
  row.agent = agent;
  row.model = "claude-opus-4-5";
  row.effort = "high";
  row.input = 1000;
  row.output = 500;
  row.cache_writes = 500;
  row.tokens = 3000;
  row.cost = cost;
  row.calls = 3;
  b.models.push_back(row);
  return b;
}

class JournalPageView : public ZoneTest {
 protected:
  void SetUp() override {
    ZoneTest::SetUp();
    theme::Theme::install(std::make_unique<theme::NoDesktopSettings>());
    // The clock is pinned to today at 11:42, which places the now label where the 12:00 label
    // would stand.
    at(today, 11, 42);
    JournalSource source;
    // A fixed generation lets the first list load run and never asks for another.
    source.generation = [] { return std::uint64_t{1}; };
    // Answered on the next turn of the event loop, as the query thread does.
    source.days = [this](QObject* receiver, std::int64_t, Reply<std::vector<DayEntry>> reply) {
      // Two active days, today first, so row day-0 is today.
      std::vector<DayEntry> days{{1, 2, 100, 0.5, today}, {1, 2, 100, 0.5, yesterday}};
      QMetaObject::invokeMethod(receiver, [reply, days] { reply(days); }, Qt::QueuedConnection);
    };
    source.day = [this](QObject* receiver, Date date, Reply<Day> reply) {
      // Replies are queued as the Store's query thread would deliver them, and every requested
      // date gets the same timeline and bill.
      QMetaObject::invokeMethod(receiver, [reply, d = day_of(date)] { reply(d); }, Qt::QueuedConnection);
    };
    // Weeks answer synchronously with an empty week starting on the asked Monday.
    source.week = [](Date monday) -> lumivore_core::Result<lumivore_core::analysis::Week> {
      lumivore_core::analysis::Week w;
      w.start = monday;
      return w;
    };
    source.log = [](const std::string&) {};
    source.copy_text = [](const std::string&) {};
    // With no AI, the report cards start no work.
    journal = std::make_unique<Journal>(std::move(source), nullptr);
  }

  Day day_of(Date date) const {
    Day d;
    d.date = lumivore_core::analysis::format_date(date);
    // One bar from 23:58 on, which a minute's extension and the 0.3 % floor
    // carry past midnight.
    d.sessions.push_back(session("late", Agent::Codex, {local_ms(date, 23, 58)}));
    // A second session from 09:00 to 09:05 gives the timeline a bar well away from midnight.
    d.sessions.push_back(session("day", Agent::Claude, {local_ms(date, 9, 0), local_ms(date, 9, 5)}));
    // Totals match the two agent bills: cost 3 + 1 = 4, tokens 2 × 3000 = 6000, calls 2 × 3 = 6.
    d.bill.agents = {paid_bill(Agent::Claude, 3), paid_bill(Agent::Codex, 1)};
    d.bill.tokens = 6000;
    d.bill.cost = 4;
    d.bill.calls = 6;
    return d;
  }

  // The page at `width` (the page stands beside the 220 px sidebar).
  std::unique_ptr<QQuickView> load(int width, int height = 2400) {
    // A failed load is recorded as a test failure and returns null, so each test must check the
    // view before using it.
    auto view = testing::load_view(QUrl(QStringLiteral("qrc:/qt/qml/Lumivore/journal/JournalPage.qml")),
                                   {{"model", QVariant::fromValue(journal.get())}}, QSize(width, height));
    EXPECT_TRUE(view.has_value()) << (view ? "" : view.error().to_string());
    if (!view) return nullptr;
    settle();
    // The grab renders a frame so that item geometry is laid out before tests measure it.
    testing::grab(**view);
    return std::move(*view);
  }
  static void settle() {
    // Several rounds, since one queued reply (the list) can lead to another load that queues a
    // reply of its own.
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(jobs::wait_until_idle(std::chrono::seconds(10)));
      QCoreApplication::processEvents();
    }
  }
  QQuickItem* item(QQuickView& view, const QString& name) {
    QQuickItem* found = testing::find_item(view.rootObject(), name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
  }
  // Scene coordinates let items under different parents be compared.
  static QRectF in_scene(const QQuickItem* item) { return item->mapRectToScene(item->boundingRect()); }

  const Date today = ymd(2026, 5, 11);
  const Date yesterday = ymd(2026, 5, 10);
  std::unique_ptr<Journal> journal;
  testing::MessageGuard guard;
};

// The page opens on yesterday; today is the first row.
TEST_F(JournalPageView, TheTimelineKeepsItsBarsLabelsAndNamesInPlace) {
  auto view = load(1260);
  ASSERT_TRUE(view);
  // Clicking the first row selects today.
  testing::click(*view, in_scene(item(*view, "day-0")).center());
  settle();
  testing::grab(*view);
  ASSERT_EQ(journal->selected_day(), today);
  // The bar near midnight ends with its track.
  QQuickItem* late = item(*view, "tl-0");
  ASSERT_TRUE(late);
  const QQuickItem* track = late->parentItem();
  EXPECT_GT(late->width(), 0);
  // The bar's right edge must stay inside its track.
  EXPECT_LE(late->x() + late->width(), track->width());
  EXPECT_GE(item(*view, "tl-1000")->width(), 3);

  // At 11:42 "现在" stands where 12:00 would: that label makes way, 09:00
  // keeps its place.
  QQuickItem* now = item(*view, "tl-now-label");
  ASSERT_TRUE(now && now->isVisible());
  // Hour labels stand every three hours, 0 through 24; any visible one must clear the now label.
  for (int hour = 0; hour <= 24; hour += 3) {
    QQuickItem* label = item(*view, QStringLiteral("tl-hour-%1").arg(hour));
    ASSERT_TRUE(label);
    if (label->isVisible()) EXPECT_FALSE(in_scene(label).intersects(in_scene(now))) << hour;
  }
  EXPECT_FALSE(item(*view, "tl-hour-12")->isVisible());
  EXPECT_TRUE(item(*view, "tl-hour-9")->isVisible());

  // An agent's name shows as a tooltip when pointed at.
  QQuickItem* name = item(*view, QStringLiteral("tl-agent-%1").arg(Agent(Agent::Codex).ordinal()));
  ASSERT_TRUE(name);
  QObject* tip = nullptr;
  // The tooltip is found by its QML type among the name's children.
  for (QObject* child : name->findChildren<QObject*>()) {
    if (child->inherits("QQuickToolTip")) tip = child;
  }
  ASSERT_NE(tip, nullptr);
  EXPECT_FALSE(tip->property("visible").toBool());
  // Hovering over the name should show the tooltip.
  testing::move_to(*view, in_scene(name).center());
  QCoreApplication::processEvents();
  EXPECT_TRUE(tip->property("visible").toBool());
  EXPECT_EQ(tip->property("text").toString(), "Codex");
  // The guard collects QML warnings; a test passes only with none.
  EXPECT_TRUE(guard.messages().isEmpty()) << guard.messages().join("\n").toStdString();
}

TEST_F(JournalPageView, TheBillSpacesItsBarsAndLinesAndSetsNamesInTheFixedFont) {
  // Narrow: the detail column is 212 px, so the legend wraps.
  auto view = load(500);
  ASSERT_TRUE(view);
  QQuickItem* split = item(*view, "bill-split");
  ASSERT_TRUE(split);
  const QRectF first = in_scene(testing::find_item(split, "share-0"));
  const QRectF second = in_scene(testing::find_item(split, "share-1"));
  // Adjacent share bars sit 2 px apart, the last ending flush with the split's right edge.
  EXPECT_EQ(second.left() - first.right(), 2);
  EXPECT_EQ(second.right(), in_scene(split).right());

  QQuickItem* model = item(*view, "bill-model");
  ASSERT_TRUE(model);
  EXPECT_EQ(model->property("font").value<QFont>().family(), style::mono_font(12).family());
  QQuickItem* tokens = item(*view, "bill-row-tokens");
  ASSERT_TRUE(tokens);
  EXPECT_EQ(tokens->property("font").value<QFont>().weight(), 500);
  QQuickItem* row_bar = testing::find_item(tokens->parentItem(), "share-1");
  ASSERT_TRUE(row_bar);
  // In a bill row the share bars sit 1 px apart.
  EXPECT_EQ(in_scene(row_bar).left() - in_scene(testing::find_item(tokens->parentItem(), "share-0")).right(), 1);

  // Items of one line 14 px apart, wrapped lines 2 px apart.
  QQuickItem* legend = item(*view, "bill-legend");
  ASSERT_TRUE(legend);
  QList<QQuickItem*> items;
  for (QQuickItem* child : legend->childItems()) {
    // Only visible items with width count; four legend items are expected.
    if (child->isVisible() && child->width() > 0) items.push_back(child);
  }
  ASSERT_EQ(items.size(), 4);
  int wrapped = 0;
  for (qsizetype i = 1; i < items.size(); ++i) {
    const QQuickItem* before = items[i - 1];
    // The gap is measured from the item's first child when it has one, else from the item itself.
    const QQuickItem* shown = before->childItems().isEmpty() ? before : before->childItems().front();
    // The same y means the same line; a change of y is a wrap.
    if (items[i]->y() == before->y()) {
      EXPECT_EQ(items[i]->x() - (before->x() + shown->width()), 14) << i;
    } else {
      ++wrapped;
      EXPECT_EQ(items[i]->y() - (before->y() + before->height()), 2) << i;
    }
  }
  // At 500 px the legend must wrap at least once.
  EXPECT_GE(wrapped, 1);
  EXPECT_TRUE(guard.messages().isEmpty()) << guard.messages().join("\n").toStdString();
}

TEST_F(JournalPageView, ADayPickedFromTheListOpensAtItsTop) {
  auto view = load(1260, 600);
  ASSERT_TRUE(view);
  QQuickItem* detail = item(*view, "day-detail");
  ASSERT_TRUE(detail);
  // The detail pane is scrolled down first, so the test can see a new selection bring it back to
  // the top.
  detail->setProperty("contentY", 300);
  ASSERT_EQ(detail->property("contentY").toDouble(), 300);
  QQuickItem* other = item(*view, "day-0");
  ASSERT_TRUE(other);
  testing::click(*view, in_scene(other).center());
  settle();
  testing::grab(*view);
  EXPECT_EQ(journal->selected_day(), today);
  EXPECT_EQ(item(*view, "day-detail")->property("contentY").toDouble(), 0);
  EXPECT_TRUE(guard.messages().isEmpty()) << guard.messages().join("\n").toStdString();
}

}  // namespace
}  // namespace lumivore::journal
