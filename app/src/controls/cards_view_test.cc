// The card, figure and row components loaded offscreen: what each shows,
// in which colour, for the states their callers give them.
#include <gtest/gtest.h>

#include <QColor>
#include <QQuickItem>

#include <string>

#include "testing/harness.h"
#include "testing/temp_env.h"
#include "theme/theme.h"

namespace lumivore::controls {
namespace {

using lumivore_core::testing::TempDir;
using lumivore_core::testing::write_file;
using theme::Theme;

// One scene of QML below `import QtQuick`, `QtQuick.Layouts` and `Lumivore`.
class Scene {
 public:
  // The three imports are put before the body, written to Scene.qml in the scene's own temporary
  // directory, and that file is loaded at the given size.
  Scene(const std::string& body, QSize size) {
    write_file(dir_ / "Scene.qml", "import QtQuick\nimport QtQuick.Layouts\nimport Lumivore\n" + body);
    auto view = testing::load_view(QUrl::fromLocalFile(QString::fromStdString((dir_ / "Scene.qml").string())), {},
                                   size);
    // A failed load is a non-fatal failure carrying the error's text; view_ then stays empty, so
    // root() is null and every lookup returns null instead of crashing.
    EXPECT_TRUE(view.has_value()) << (view ? "" : view.error().to_string());
    if (view) view_ = std::move(*view);
    // The view is grabbed once before any test reads sizes, positions or colours from it.
    if (view_) testing::grab(*view_);
  }
  // Fails the test if the guard holds any messages when the scene ends, printing them one per
  // line; this body runs before the members are destroyed, so the view still exists here.
  ~Scene() { EXPECT_TRUE(guard_.messages().isEmpty()) << guard_.messages().join("\n").toStdString(); }

  QQuickItem* root() const { return view_ ? view_->rootObject() : nullptr; }
  QQuickView& view() { return *view_; }

  // Searches by objectName under `below`, or under the root when it is null, so one name can be
  // looked up inside each of several components; a miss is a non-fatal failure naming the object,
  // and returns null.
  QQuickItem* item(const QString& name, QQuickItem* below = nullptr) const {
    QQuickItem* found = root() ? testing::find_item(below ? below : root(), name) : nullptr;
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
  }
  // The same search with no expectation, for checks that an object does not exist.
  QQuickItem* maybe(const QString& name, QQuickItem* below = nullptr) const {
    return root() ? testing::find_item(below ? below : root(), name) : nullptr;
  }
  // These helpers take null and return an empty string, an invalid colour or an empty rectangle,
  // so a missing item shows up as a failed comparison.
  static QString text(QQuickItem* item) { return item ? item->property("text").toString() : QString(); }
  // Reads `color` unless another colour property, such as iconColor, is named.
  static QColor colour(QQuickItem* item, const char* property = "color") {
    return item ? item->property(property).value<QColor>() : QColor();
  }
  // Maps the item's bounding box into scene coordinates, so the edges of items with different
  // parents can be compared directly.
  static QRectF in_scene(QQuickItem* item) { return item ? item->mapRectToScene(item->boundingRect()) : QRectF(); }

 private:
  // Declared first, so it is constructed before the constructor body loads the view.
  testing::MessageGuard guard_;
  // Declared before view_, so the view is destroyed before the directory that holds its QML file.
  TempDir dir_;
  std::unique_ptr<QQuickView> view_;
};

class CardsView : public ::testing::Test {
 protected:
  // Each test installs the theme with NoDesktopSettings, the same instance theme() returns for the
  // expected colours.
  void SetUp() override { Theme::install(std::make_unique<theme::NoDesktopSettings>()); }
  const Theme& theme() const { return Theme::instance(); }
};

TEST_F(CardsView, ACutHintKeepsItsWholeTextAsTooltipAndEachHintItsOwn) {
  Scene scene(R"(
Item {
  ColumnLayout {
    width: 220
    CardHeader { objectName: "a"; Layout.fillWidth: true; title: "每周 token"; hint: "点一根柱跳到那一周的回顾，每一根柱是一周的 token" }
    CardHeader { objectName: "b"; Layout.fillWidth: true; title: "费用"; hint: "按价格估算" }
    CardHeader { objectName: "c"; Layout.fillWidth: true; title: "会话" }
  }
}
)", QSize(240, 120));
  // Every header has an element named card-note, so each lookup is scoped to its own header by the
  // second argument.
  QQuickItem* a = scene.item("card-note", scene.item("a"));
  QQuickItem* b = scene.item("card-note", scene.item("b"));
  ASSERT_TRUE(a && b);
  // The long hint cannot fit beside its title in the 220-px column and is cut, yet its tipText
  // still holds the whole hint; the short hint fits, and its tipText is the hint itself.
  EXPECT_TRUE(a->property("truncated").toBool());
  EXPECT_EQ(a->property("tipText").toString(), "点一根柱跳到那一周的回顾，每一根柱是一周的 token");
  EXPECT_FALSE(b->property("truncated").toBool());
  EXPECT_EQ(b->property("tipText").toString(), "按价格估算");
  // The title keeps its whole width beside the long hint.
  QQuickItem* title = scene.item("card-title", scene.item("a"));
  EXPECT_GE(title->width(), title->implicitWidth());
  EXPECT_EQ(Scene::colour(a), theme().text_muted());
  // Without a hint there is no hint element.
  EXPECT_FALSE(scene.item("card-note", scene.item("c"))->isVisible());
}

TEST_F(CardsView, APaneBandIsAWindowDragAreaUnderItsName) {
  // The `band` value becomes the objectName the item is found by.
  Scene scene("Item { PaneBand { band: \"list-band\"; width: 100; height: 40 } }", QSize(100, 40));
  QQuickItem* band = scene.item("list-band");
  ASSERT_TRUE(band);
  // inherits() walks the C++ class names in the item's meta-object chain, so this holds only when
  // the band is created as that class.
  EXPECT_TRUE(band->inherits("lumivore::window::WindowDragArea"));
}

TEST_F(CardsView, AnEmptyStateWrapsItsDescriptionWithin320Pixels) {
  Scene scene(R"(
Item {
  EmptyState {
    width: 600; height: 400
    kind: 2
    title: "正在读取各家 agent 的日志"
    description: "第一次大约需要 1 分钟，读完的会话会先出现在这里；之后每次有新的对话，列表会自己更新，不用再等。"
  }
}
)", QSize(600, 400));
  QQuickItem* description = scene.item("empty-description");
  ASSERT_TRUE(description);
  // The state is 600 px wide, yet the description is held to at most 320 px and, with this long
  // text, wraps onto more than one line.
  EXPECT_LE(description->width(), 320);
  EXPECT_GT(description->property("lineCount").toInt(), 1);
  EXPECT_EQ(description->property("horizontalAlignment").toInt(), Qt::AlignHCenter);
  const QRectF box = Scene::in_scene(description);
  // Its centre lies within 1 px of x = 300, the middle of the 600-px state, so the narrow block is
  // centred as well as its lines.
  EXPECT_NEAR(box.center().x(), 300, 1);
  EXPECT_EQ(Scene::in_scene(scene.item("empty-art")).width(), 72);
  // The scene sets no action, and the action element is hidden.
  EXPECT_FALSE(scene.item("empty-action")->isVisible());
}

// One comparison case: the pair given to MetricBlock, whether the change shows as a 22-px pill,
// the tone that picks its colours, and the exact text expected.
struct MetricCase {
  const char* comparison;  // "current, previous", or empty for none
  bool pill;
  const char* tone;  // "up", "down" or "muted"
  const char* text;
};

TEST_F(CardsView, MetricBlockComparisons) {
  // Traced through the cases: 11 against 10 is +10% and a pill, 10.04 against 10 is +0.4% as plain
  // muted text with no space after the arrow, and 201 against 200 is +0.5% and a pill again; a
  // previous value of 0 and a current value of 0 each give their own muted text.
  const MetricCase cases[] = {
      {"11, 10", true, "up", "▲ 10.0%"},    {"9, 10", true, "down", "▼ 10.0%"}, {"10.04, 10", false, "muted", "▲0.4%"},
      {"201, 200", true, "up", "▲ 0.5%"},  {"5, 0", false, "muted", "新"},      {"0, 5", false, "muted", "—"},
      {"", false, "none", ""},
  };
  for (const MetricCase& c : cases) {
    SCOPED_TRACE(c.comparison);
    std::string compare;
    // An empty comparison adds no properties, so hasComparison keeps the block's default.
    if (*c.comparison) {
      const std::string pair = c.comparison;
      // "11, 10" splits into "11" and " 10"; the leading space does no harm in the QML built here.
      const auto comma = pair.find(',');
      compare = "hasComparison: true; current: " + pair.substr(0, comma) + "; previous: " + pair.substr(comma + 1);
    }
    Scene scene("Item { MetricBlock { width: 400; label: \"今日 token\"; value: \"12.3 万\"; " + compare + " } }",
                QSize(420, 120));
    QQuickItem* change = scene.item("metric-change");
    QQuickItem* text = scene.item("metric-change-text");
    ASSERT_TRUE(change && text);
    // Only the empty case has tone "none"; there the change element must be hidden and nothing
    // else is checked.
    if (std::string(c.tone) == "none") {
      EXPECT_FALSE(change->isVisible());
      continue;
    }
    EXPECT_TRUE(change->isVisible());
    EXPECT_EQ(Scene::text(text), QString::fromUtf8(c.text));
    // A pill is 22 px high; plain text makes the change element exactly as high as its text.
    EXPECT_EQ(change->height(), c.pill ? 22 : text->height());
    const std::string tone = c.tone;
    const QColor want_text = tone == "up" ? theme().up() : tone == "down" ? theme().down() : theme().text_muted();
    // The muted tone has no background, so the change element's colour is transparent.
    const QColor want_bg = tone == "up" ? theme().up_bg() : tone == "down" ? theme().down_bg() : QColor(Qt::transparent);
    EXPECT_EQ(Scene::colour(text), want_text);
    EXPECT_EQ(Scene::colour(change), want_bg);
  }
}

TEST_F(CardsView, MetricBlockValuesSplitTheirUnit) {
  const struct {
    const char* value;
    const char* number;
    const char* unit;
  } cases[] = {{"12.3 万", "12.3", "万"}, {"1,234", "1,234", ""}, {"12 34", "12 34", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    Scene scene(std::string("Item { MetricBlock { width: 400; label: \"x\"; value: \"") + c.value + "\" } }",
                QSize(420, 100));
    EXPECT_EQ(Scene::text(scene.item("metric-number")), QString::fromUtf8(c.number));
    QQuickItem* unit = scene.item("metric-unit");
    // The unit element is visible exactly when a unit is expected.
    EXPECT_EQ(unit->isVisible(), *c.unit != 0);
    if (*c.unit) {
      EXPECT_EQ(Scene::text(unit), QString::fromUtf8(c.unit));
    }
    // No sub text, no sub element.
    EXPECT_FALSE(scene.item("metric-sub")->parentItem()->isVisible());
  }
}

TEST_F(CardsView, KpiTilesShareTheRowAndStackTheirLines) {
  Scene scene(R"(
Item {
  RowLayout {
    width: 600
    spacing: 12
    KpiTile { objectName: "t0"; label: "会话"; value: "1,234"; sub: "最近 7 天" }
    KpiTile { objectName: "t1"; label: "token"; value: "12.3"; unit: "万"; hasTooltip: true; tooltip: "输入与输出" }
    KpiTile { objectName: "t2"; label: "费用"; value: "$123,456,789,012,345.67" }
  }
}
)", QSize(620, 100));
  QQuickItem* t0 = scene.item("t0");
  QQuickItem* t1 = scene.item("t1");
  QQuickItem* t2 = scene.item("t2");
  ASSERT_TRUE(t0 && t1 && t2);
  // All three tiles get the same width in the 600-px row, even the one whose value is far too long
  // for it.
  EXPECT_DOUBLE_EQ(t0->width(), t1->width());
  EXPECT_DOUBLE_EQ(t1->width(), t2->width());
  EXPECT_EQ(t0->height(), 80);
  // The tooltip: the given one, else the sub text, else none.
  EXPECT_EQ(t0->property("tipText").toString(), "最近 7 天");
  EXPECT_EQ(t1->property("tipText").toString(), "输入与输出");
  EXPECT_EQ(t2->property("tipText").toString(), "");
  // The long value ends in "…" inside its tile.
  QQuickItem* value = scene.item("tile-value", t2);
  // The value is cut, and its right edge stays at least 12 px inside the tile's right edge, with
  // half a pixel of tolerance for rounding.
  EXPECT_TRUE(value->property("truncated").toBool());
  EXPECT_LE(Scene::in_scene(value).right(), Scene::in_scene(t2).right() - 12 + 0.5);
  // Label, value and sub line stack from the top, the last 8 px above the
  // bottom edge; the sub line is there even when empty.
  const QRectF tile = Scene::in_scene(t2);
  const QRectF label = Scene::in_scene(scene.item("tile-label", t2));
  const QRectF line = Scene::in_scene(scene.item("tile-value-line", t2));
  QQuickItem* sub_item = scene.item("tile-sub", t2);
  const QRectF sub = Scene::in_scene(sub_item);
  EXPECT_TRUE(sub_item->isVisible());
  // The label's top is 12 px below the tile's top, and the order is checked edge to edge, so any
  // two lines that overlap fail.
  EXPECT_EQ(label.top(), tile.top() + 12);
  EXPECT_LE(label.bottom(), line.top());
  EXPECT_LE(line.bottom(), sub.top());
  EXPECT_EQ(sub.bottom(), tile.bottom() - 8);
  // The tile background is the subtle background colour, and the unit element shows only on t1,
  // the one tile given a unit.
  EXPECT_EQ(Scene::colour(t0), theme().bg_subtle());
  EXPECT_TRUE(scene.item("tile-unit", t1)->isVisible());
  EXPECT_FALSE(scene.item("tile-unit", t0)->isVisible());
}

TEST_F(CardsView, StatTileSplitsItsValueAndShowsItsCaptionAsTooltip) {
  Scene scene(R"(
Item {
  RowLayout {
    width: 400
    StatTile { objectName: "s0"; label: "token"; valueText: "3.1 万"; caption: "修复构建" }
    StatTile { objectName: "s1"; label: "会话"; valueText: "42" }
  }
}
)", QSize(420, 100));
  QQuickItem* s0 = scene.item("s0");
  QQuickItem* s1 = scene.item("s1");
  // "3.1 万" splits into number and unit as MetricBlock's value does; s1's "42" has no unit, so its
  // unit element is hidden.
  EXPECT_EQ(Scene::text(scene.item("tile-value", s0)), "3.1");
  EXPECT_EQ(Scene::text(scene.item("tile-unit", s0)), "万");
  EXPECT_FALSE(scene.item("tile-unit", s1)->isVisible());
  // The caption becomes the tile's tooltip text; without a caption the tooltip text is empty.
  EXPECT_EQ(s0->property("tipText").toString(), "修复构建");
  EXPECT_EQ(s1->property("tipText").toString(), "");
}

TEST_F(CardsView, TableCellsPairPlansWithCells) {
  Scene scene(R"(
Item {
  TableColumns { id: three; ColumnPlan { kind: 1; width: 100 } ColumnPlan { kind: 2; width: 50 } ColumnPlan { kind: 0 } }
  TableColumns { id: mixed; ColumnPlan { kind: 0 } ColumnPlan { kind: 1; width: 88; rightAlign: true } ColumnPlan { kind: 0 } }
  TableColumns { id: one; ColumnPlan { kind: 0 } }
  Column {
    width: 400
    TableRow {
      objectName: "short"; width: 400
      TableCell { objectName: "cell-0"; columns: three; column: 0; Text { text: "a"; textFormat: Text.PlainText } }
      TableCell { objectName: "cell-1"; columns: three; column: 1; Text { text: "b"; textFormat: Text.PlainText } }
    }
    TableRow {
      objectName: "mixed"; width: 400
      TableCell { objectName: "cell-0"; columns: mixed; column: 0 }
      TableCell { objectName: "cell-1"; columns: mixed; column: 1; Text { objectName: "right"; text: "12"; textFormat: Text.PlainText } }
      TableCell { objectName: "cell-2"; columns: mixed; column: 2 }
    }
    TableRow {
      objectName: "long"; width: 400
      TableCell { objectName: "cell-0"; columns: one; column: 0 }
      TableCell { objectName: "cell-1"; columns: one; column: 1 }
    }
  }
}
)", QSize(420, 100));
  QQuickItem* row = scene.item("short");
  ASSERT_TRUE(row);
  // Table rows are 32 px high.
  EXPECT_EQ(row->height(), 32);
  // Kind 2 fills: its width is ignored, it takes what the fixed cell leaves.
  EXPECT_EQ(scene.item("cell-0", row)->width(), 100);
  // 400 - 100 - 12 = 288: only one 12-px gap is taken, so the third plan of `three`, which has no
  // cell in this row, adds no gap.
  EXPECT_EQ(scene.item("cell-1", row)->width(), 400 - 100 - 12);

  QQuickItem* mixed = scene.item("mixed");
  const qreal first = scene.item("cell-0", mixed)->width();
  EXPECT_EQ(scene.item("cell-1", mixed)->width(), 88);
  EXPECT_DOUBLE_EQ(first, scene.item("cell-2", mixed)->width());
  // Worked: 400 - 88 - 2 × 12 = 288, split evenly between the two kind-0 cells, 144 px each.
  EXPECT_DOUBLE_EQ(first, (400 - 88 - 24) / 2.0);
  // A right-aligned cell puts its content at its right edge.
  EXPECT_NEAR(Scene::in_scene(scene.item("right")).right(), Scene::in_scene(scene.item("cell-1", mixed)).right(), 0.5);

  // A cell without a plan is not shown, and the paired one takes the row.
  QQuickItem* longer = scene.item("long");
  EXPECT_FALSE(scene.item("cell-1", longer)->isVisible());
  EXPECT_EQ(scene.item("cell-0", longer)->width(), 400);
}

TEST_F(CardsView, AHeaderRowLaysItsTextsOutByTheSamePlans) {
  Scene scene(R"(
Item {
  TableColumns { id: cols; ColumnPlan { kind: 0 } ColumnPlan { kind: 1; width: 84; rightAlign: true } }
  FootnoteRow { objectName: "head"; width: 300; columns: cols; texts: ["标题", "token", "多余"] }
}
)", QSize(300, 30));
  QQuickItem* head = scene.item("head");
  // A header row is 24 px high, against 32 for a table row.
  EXPECT_EQ(head->height(), 24);
  EXPECT_EQ(scene.item("footnote-1", head)->width(), 84);
  // 300 - 84 - 12 = 204 for the kind-0 column; the third text has no plan, and its element is
  // hidden as a cell without a plan is.
  EXPECT_EQ(scene.item("footnote-0", head)->width(), 300 - 84 - 12);
  EXPECT_FALSE(scene.item("footnote-2", head)->isVisible());
}

TEST_F(CardsView, AClickableRowHoversAndAPlainOneDoesNot) {
  Scene scene(R"(
Item {
  TableColumns { id: cols; ColumnPlan {} }
  TableRow { objectName: "click"; y: 0; width: 200; clickable: true; TableCell { columns: cols; column: 0 } }
  TableRow { objectName: "plain"; y: 40; width: 200; TableCell { columns: cols; column: 0 } }
}
)", QSize(200, 80));
  // y = 16 lies inside the clickable row, which starts at y = 0.
  testing::move_to(scene.view(), QPointF(100, 16));
  // The view is grabbed again after each move, so the colours are read after the pointer has
  // moved.
  testing::grab(scene.view());
  EXPECT_EQ(Scene::colour(scene.item("click")), theme().bg_hover());
  // y = 56 lies in the plain row at y = 40, so the clickable row loses its hover colour, and the
  // plain row stays transparent even under the pointer.
  testing::move_to(scene.view(), QPointF(100, 56));
  testing::grab(scene.view());
  EXPECT_EQ(Scene::colour(scene.item("click")), QColor(Qt::transparent));
  EXPECT_EQ(Scene::colour(scene.item("plain")), QColor(Qt::transparent));
}

TEST_F(CardsView, ATitleLineShowsAndTooltipsLineFeedsAsSpaces) {
  // The C++ "\\n" reaches QML as the escape \n, so the title holds a real line feed, which both
  // the text element and the shown property turn into a space.
  Scene scene("Item { TitleLine { objectName: \"t\"; width: 300; title: \"修复\\n构建\"; dotColor: \"red\" } }",
              QSize(300, 30));
  EXPECT_EQ(Scene::text(scene.item("title-text")), "修复 构建");
  EXPECT_EQ(scene.item("t")->property("shown").toString(), "修复 构建");
}

TEST_F(CardsView, ListRowColoursBySelectedAndFocused) {
  const struct {
    bool selected, focused;
    // Each case names the Theme getters for the expected background and bar colours; nullptr means
    // a transparent background and a bar colour that is not checked.
    QColor (Theme::*background)() const;
    QColor (Theme::*bar)() const;
  } cases[] = {
      {true, true, &Theme::accent_bg, &Theme::accent},
      {true, false, &Theme::bg_selected, &Theme::ink},
      {false, true, nullptr, nullptr},
      {false, false, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    // std::to_string of a bool gives "1" or "0", so the trace reads "10" for a row that is
    // selected but not focused.
    SCOPED_TRACE(std::to_string(c.selected) + std::to_string(c.focused));
    Scene scene(std::string("Item { ListRow { objectName: \"r\"; y: 40; width: 300; rowHeight: 48; selected: ") +
                    (c.selected ? "true" : "false") + "; focused: " + (c.focused ? "true" : "false") + " } }",
                QSize(300, 100));
    // The pointer stays off the row, so no hover look.
    testing::move_to(scene.view(), QPointF(150, 10));
    testing::grab(scene.view());
    QQuickItem* row = scene.item("r");
    QQuickItem* bar = scene.item("row-bar", row);
    // rowHeight sets the row's height, 48 here.
    EXPECT_EQ(row->height(), 48);
    // An unselected row stays transparent whether it is focused or not, because the pointer is
    // away from it.
    EXPECT_EQ(Scene::colour(row), c.background ? (theme().*c.background)() : QColor(Qt::transparent));
    // The bar shows exactly when the row is selected, whatever its focus.
    EXPECT_EQ(bar->isVisible(), c.selected);
    if (c.bar) {
      EXPECT_EQ(Scene::colour(bar), (theme().*c.bar)());
    }
  }
}

TEST_F(CardsView, NavRowColoursMarksAndCounts) {
  Scene scene(R"(
Column {
  width: 240
  NavRow { objectName: "sf"; width: 240; mark: NavRow.IconMark; iconName: "check"; label: "全部"; selected: true; focused: true; hasCount: true; count: 12345 }
  NavRow { objectName: "s"; width: 240; mark: NavRow.IconMark; iconName: "check"; label: "星标"; selected: true }
  NavRow { objectName: "dot"; width: 240; mark: NavRow.DotMark; markColor: "#ff0000"; label: "Claude Code" }
  NavRow { objectName: "none"; width: 240; mark: NavRow.NoMark; label: "其他" }
}
)", QSize(240, 130));
  // Four 28-px rows end at y = 112, so the pointer at y = 125 is below all of them and no row
  // shows hover.
  testing::move_to(scene.view(), QPointF(120, 125));
  testing::grab(scene.view());
  QQuickItem* sf = scene.item("sf");
  QQuickItem* s = scene.item("s");
  QQuickItem* dot = scene.item("dot");
  QQuickItem* none = scene.item("none");
  ASSERT_TRUE(sf && s && dot && none);
  // Focus changes only a selected row: sf, selected and focused, takes accent_bg with an accent
  // icon; s, selected alone, takes bg_selected with the text colour; the unselected dot row stays
  // transparent with a muted icon colour.
  EXPECT_EQ(Scene::colour(sf), theme().accent_bg());
  EXPECT_EQ(Scene::colour(sf, "iconColor"), theme().accent());
  EXPECT_EQ(Scene::colour(s), theme().bg_selected());
  EXPECT_EQ(Scene::colour(s, "iconColor"), theme().text());
  EXPECT_EQ(Scene::colour(dot), QColor(Qt::transparent));
  EXPECT_EQ(Scene::colour(dot, "iconColor"), theme().text_muted());
  // A selected row's label uses the text colour, and an unselected row's label uses
  // text_secondary.
  EXPECT_EQ(Scene::colour(scene.item("nav-label", sf)), theme().text());
  EXPECT_EQ(Scene::colour(scene.item("nav-label", dot)), theme().text_secondary());
  // The count is grouped with commas, 12345 showing as "12,345"; s sets no hasCount, so its count
  // is hidden.
  EXPECT_EQ(Scene::text(scene.item("nav-count", sf)), "12,345");
  EXPECT_FALSE(scene.item("nav-count", s)->isVisible());
  EXPECT_TRUE(scene.item("nav-icon", sf)->isVisible());
  EXPECT_FALSE(scene.item("nav-icon", none)->isVisible());
  EXPECT_TRUE(scene.item("nav-dot", dot)->isVisible());
  // An empty slot keeps the labels aligned with those of marked rows.
  const qreal x = Scene::in_scene(scene.item("nav-label", sf)).left();
  EXPECT_EQ(Scene::in_scene(scene.item("nav-label", dot)).left(), x);
  EXPECT_EQ(Scene::in_scene(scene.item("nav-label", none)).left(), x);
  // The NoMark row's empty mark slot is 16 px wide.
  EXPECT_EQ(Scene::in_scene(scene.item("nav-mark", none)).width(), 16);
  EXPECT_EQ(sf->height(), 28);
}

TEST_F(CardsView, BarsAndMarks) {
  Scene scene(R"(
Column {
  width: 200
  ShareBar { objectName: "one"; width: 200; height: 8; weights: [3]; colors: ["#ff0000"] }
  ShareBar { objectName: "two"; width: 200; height: 8; weights: [0, 1]; colors: ["#ff0000", "#00ff00"] }
  ShareBar { objectName: "gapped"; width: 104; height: 8; gap: 2; weights: [1, 1]; colors: ["#ff0000", "#00ff00"] }
  ContextBar { objectName: "ctx"; width: 200; kinds: [0, 3]; counts: [50, 150]; total: 400 }
  StepBars { objectName: "steps"; step: 1 }
  GridMarks { objectName: "grid"; width: 160; height: 20 }
  DashedLine { objectName: "dashes"; height: 100; count: CardRules.dashCount(100) }
  MeterBar { objectName: "meter"; width: 100; fraction: 1.7 }
}
)", QSize(200, 270));
  QQuickItem* one = scene.item("share-0", scene.item("one"));
  // A single weight takes the whole 200 px, and both outer corners are rounded with radius 4.
  EXPECT_EQ(one->width(), 200);
  EXPECT_EQ(one->property("topLeftRadius").toDouble(), 4);
  EXPECT_EQ(one->property("bottomRightRadius").toDouble(), 4);
  QQuickItem* two = scene.item("two");
  // A zero weight still gets 2 px and the other segment takes the remaining 198; the corners where
  // the two segments meet are square.
  EXPECT_EQ(scene.item("share-0", two)->width(), 2);
  EXPECT_EQ(scene.item("share-1", two)->width(), 198);
  EXPECT_EQ(scene.item("share-0", two)->property("topRightRadius").toDouble(), 0);
  EXPECT_EQ(scene.item("share-1", two)->property("topLeftRadius").toDouble(), 0);
  QQuickItem* gapped = scene.item("gapped");
  // (104 - 2) / 2 = 51 px each, so the second segment starts after the first and the 2-px gap, at
  // 53, and ends at 104.
  EXPECT_EQ(scene.item("share-0", gapped)->width(), 51);
  EXPECT_EQ(Scene::in_scene(scene.item("share-1", gapped)).left(), 53);
  EXPECT_EQ(Scene::in_scene(scene.item("share-1", gapped)).right(), 104);

  QQuickItem* ctx = scene.item("ctx");
  // Each part is its count over the total of 400, scaled to 200 px: 50 gives 25 and 150 gives 75;
  // a part's colour comes from its kind, 3 here.
  EXPECT_EQ(scene.item("part-0", ctx)->width(), 25);
  EXPECT_EQ(scene.item("part-1", ctx)->width(), 75);
  EXPECT_EQ(Scene::colour(scene.item("part-1", ctx)), theme().contextPartColor(3));

  QQuickItem* steps = scene.item("steps");
  EXPECT_EQ(Scene::colour(scene.item("step-1", steps)), theme().ink());
  EXPECT_EQ(Scene::colour(scene.item("step-2", steps)), theme().ink());
  EXPECT_EQ(Scene::colour(scene.item("step-3", steps)), theme().bg_selected());

  QQuickItem* grid = scene.item("grid");
  // Mark 4 sits at 80, the middle of 160, and mark 8 at 159, one pixel inside the right edge.
  EXPECT_EQ(scene.item("grid-4", grid)->x(), 80);
  EXPECT_EQ(scene.item("grid-8", grid)->x(), 159);
  EXPECT_EQ(Scene::colour(scene.item("grid-0", grid)), theme().grid());

  // CardRules.dashCount(100) gives 15 dashes for a 100-px line.
  EXPECT_EQ(scene.item("dashes")->property("count").toInt(), 15);
  // A fraction of 1.7 fills the meter only up to its 100-px width.
  EXPECT_EQ(scene.item("meter-fill")->width(), 100);
}

TEST_F(CardsView, LegendEntriesFollowTheShorterList) {
  Scene scene(R"(
Item {
  LegendItems { objectName: "legend"; width: 400; labels: ["a", "b", "c"]; colors: ["#ff0000", "#00ff00"] }
  QuotaLegendItem { objectName: "quota"; y: 30; name: "Claude"; seriesColor: "#0000ff"; firstCaption: "5 小时"; firstValues: [41.6]; secondCaption: "7 天"; percentText: "12%" }
  ShareCostLine { objectName: "cost"; y: 60; agent: 0; name: "Claude Code"; shareText: "62%"; cost: 12.5 }
}
)", QSize(400, 90));
  QQuickItem* legend = scene.item("legend");
  // maybe() is used because the third entry must not exist: three labels and two colours make only
  // two entries.
  EXPECT_NE(scene.maybe("legend-1", legend), nullptr);
  EXPECT_EQ(scene.maybe("legend-2", legend), nullptr);
  // 41.6 is shown rounded to a whole "42%", and the parts are joined with " · ".
  EXPECT_EQ(Scene::text(scene.item("legend-label", scene.item("quota"))), "Claude · 5 小时 42% · 7 天 12%");
  // The cost 12.5 is printed with two decimals after a dollar sign.
  EXPECT_EQ(Scene::text(scene.item("share-cost-text")), "Claude Code 62% · $12.50");
}

}  // namespace
}  // namespace lumivore::controls
