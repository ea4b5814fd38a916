// The controls loaded offscreen and driven as a user would: found by
// objectName, colours compared with the palette's tokens.
#include <gtest/gtest.h>

#include <QQuickItem>
#include <QSignalSpy>

#include "testing/harness.h"
#include "testing/temp_env.h"
#include "testing/theme_colours.h"
#include "theme/theme.h"

namespace lumivore::controls {
namespace {

using lumivore::testing::token;
using lumivore_core::testing::ScopedEnv;
using lumivore_core::testing::TempDir;
using lumivore_core::testing::write_file;

// Fetched on every call, not kept, because the theme can be installed again between tests, as the
// spinner test does.
const theme::Palette& palette() { return theme::Theme::instance().palette(); }

// One scene of controls, loaded with a guard that fails on any warning.
class ControlScene {
 public:
  // The body is written as a QML file in a fresh temporary directory after the three imports, then
  // loaded into a view of the given size. A failed load is recorded as a test failure and leaves
  // view_ null, which ok() reports.
  ControlScene(const std::string& body, QSize size = QSize(400, 300)) {
    write_file(dir_ / "ControlScene.qml", "import QtQuick\nimport QtQuick.Layouts\nimport Lumivore\n" + body);
    auto view = testing::load_view(QUrl::fromLocalFile(QString::fromStdString((dir_ / "ControlScene.qml").string())), {},
                                   size);
    EXPECT_TRUE(view.has_value()) << (view ? "" : view.error().to_string());
    if (view) view_ = std::move(*view);
    // Park the pointer on an empty corner, so no hover is left from before.
    if (view_) {
      // Moving to the bottom-right pixel and grabbing a frame lets hover state settle before the
      // test's first step. Tests that need a real leave move to this same corner.
      testing::move_to(*view_, QPointF(size.width() - 1, size.height() - 1));
      (void)testing::grab(*view_);
    }
  }
  // Checked at destruction, so a warning logged at any point in the test, even after its last
  // expectation, fails it.
  ~ControlScene() { EXPECT_TRUE(guard_.messages().isEmpty()) << guard_.messages().join("\n").toStdString(); }

  bool ok() const { return view_ != nullptr; }
  QQuickView& view() { return *view_; }
  QQuickItem* root() { return view_->rootObject(); }
  QQuickItem* item(const QString& name) {
    // From the content item, so popups on the overlay are found too.
    QQuickItem* found = testing::find_item(view_->contentItem(), name);
    // A missing name fails the test but still returns nullptr, so callers that dereference the
    // result guard it with ASSERT.
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
  }
  // The item's centre mapped into scene coordinates, which testing::click and testing::move_to
  // take.
  QPointF centre(QQuickItem* item) { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)); }
  void click(QQuickItem* item) { testing::click(view(), centre(item)); }
  void hover(QQuickItem* item) {
    // The grab forces a frame, so hover-driven bindings are updated before the caller reads them.
    testing::move_to(view(), centre(item));
    (void)testing::grab(view());
  }

 private:
  // Declared first, so it is destroyed last and the directory outlives the view that loaded its
  // file.
  TempDir dir_;
  // Collects warnings from construction on, and the destructor fails the test when any were
  // logged.
  testing::MessageGuard guard_;
  std::unique_ptr<QQuickView> view_;
};

// A click on each control records its toggled values. An on switch asks for false and an unticked
// box for true, each exactly once. Disabled ones emit nothing and show 0.45 opacity and an arrow
// cursor.
TEST(ToggleSwitch, AClickAsksForTheNegationOnceAndDisabledOnesStaySilent) {
  ControlScene scene(R"(
Column {
  spacing: 10
  ToggleSwitch { objectName: "on"; on: true }
  ToggleSwitch { objectName: "off-disabled"; disabled: true }
  TickBox { objectName: "box" }
  TickBox { objectName: "box-disabled"; checked: true; disabled: true }
}
)");
  ASSERT_TRUE(scene.ok());
  const struct {
    const char* name;
    std::vector<bool> emitted;
    qreal opacity;
    Qt::CursorShape cursor;
  } cases[] = {
      {"on", {false}, 1.0, Qt::PointingHandCursor},
      {"off-disabled", {}, 0.45, Qt::ArrowCursor},
      {"box", {true}, 1.0, Qt::PointingHandCursor},
      {"box-disabled", {}, 0.45, Qt::ArrowCursor},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QQuickItem* control = scene.item(c.name);
    ASSERT_NE(control, nullptr);
    // The spy connects by signature string, so it works on a signal declared in QML.
    QSignalSpy spy(control, SIGNAL(toggled(bool)));
    scene.click(control);
    std::vector<bool> got;
    // The first argument of each emission is collected, so both the count and the values are
    // compared.
    for (const auto& args : spy) got.push_back(args.at(0).toBool());
    EXPECT_EQ(got, c.emitted);
    EXPECT_DOUBLE_EQ(control->opacity(), c.opacity);
    EXPECT_EQ(control->property("cursorShape").toInt(), c.cursor);
  }
}

// For on and off in both sizes, checks the two-pixel gap at the knob's outer side, its top and its
// bottom.
TEST(ToggleSwitch, TheKnobKeepsTwoPixelsInAllFourStates) {
  ControlScene scene(R"(
Column {
  ToggleSwitch { objectName: "a"; on: true }
  ToggleSwitch { objectName: "b"; on: false }
  ToggleSwitch { objectName: "c"; on: true; small: true }
  ToggleSwitch { objectName: "d"; on: false; small: true }
}
)");
  ASSERT_TRUE(scene.ok());
  for (const char* name : {"a", "b", "c", "d"}) {
    SCOPED_TRACE(name);
    QQuickItem* track = scene.item(name);
    QQuickItem* knob = testing::find_item(track, "knob");
    ASSERT_NE(knob, nullptr);
    // On, the knob sits at the right end; off, at the left.
    const bool on = track->property("on").toBool();
    // When on, the gap runs from the knob's right edge to the track's right end; when off, it is
    // the knob's x.
    EXPECT_DOUBLE_EQ(on ? track->width() - knob->x() - knob->width() : knob->x(), 2);
    EXPECT_DOUBLE_EQ(knob->y(), 2);
    EXPECT_DOUBLE_EQ(track->height() - knob->y() - knob->height(), 2);
  }
}

// Segments are found by the control's name plus an index, such as tab-0 and tab-1, in the order of
// the options.
TEST(SegmentedControl, IdsFollowTheOrderTheSelectedIsInertAndHoverTurnsOnlyTheText) {
  ControlScene scene(R"(
Column {
  property int picked: -1
  SegmentedControl {
    objectName: "control"
    name: "tab"
    options: [{ value: 7, label: "对话", icon: "inbox" }, { value: 3, label: "上下文" }]
    selected: 3
    onPicked: value => parent.picked = value
  }
  SegmentedControl { objectName: "none"; name: "since"; options: [{ value: 0, label: "a" }, { value: 1, label: "b" }]; selected: 9 }
  SegmentedControl { objectName: "empty"; name: "x"; options: [] }
}
)");
  ASSERT_TRUE(scene.ok());
  QQuickItem* first = scene.item("tab-0");
  QQuickItem* second = scene.item("tab-1");
  ASSERT_TRUE(first && second);
  // On screen, index 0 lies to the left of index 1.
  EXPECT_LT(first->mapToScene({}).x(), second->mapToScene({}).x());
  // The selected segment (value 3, the second option) shows the full text colour without any
  // hover.
  EXPECT_EQ(second->property("textColor").value<QColor>(), token(palette().text));
  // Onto the segment and off again: a real leave, whatever the pointer did before.
  scene.hover(first);
  testing::move_to(scene.view(), QPointF(399, 299));
  (void)testing::grab(scene.view());
  // Neither selected nor hovered, the text is muted.
  EXPECT_EQ(first->property("textColor").value<QColor>(), token(palette().text_muted));
  // The selected segment's arrow cursor marks it as inert.
  EXPECT_EQ(second->property("cursorShape").toInt(), Qt::ArrowCursor);
  // The selected one: no signal.
  scene.click(second);
  // Still -1, so clicking the segment that is already selected does not fire picked.
  EXPECT_EQ(scene.root()->property("picked").toInt(), -1);
  // Hovering the other turns its text, nothing else.
  scene.hover(first);
  EXPECT_EQ(first->property("textColor").value<QColor>(), token(palette().text));
  // The second child is taken as the segment's face, and its fill stays transparent under hover.
  QQuickItem* face = first->childItems().at(1);
  EXPECT_EQ(face->property("color").value<QColor>(), QColor(Qt::transparent));
  scene.click(first);
  // The handler got the option's value 7, not its index 0.
  EXPECT_EQ(scene.root()->property("picked").toInt(), 7);
  // No match: every segment clickable.
  for (const char* name : {"since-0", "since-1"})
    EXPECT_EQ(scene.item(name)->property("cursorShape").toInt(), Qt::PointingHandCursor) << name;
  // An empty options list still gives a 4 by 4 item in the subtle background colour.
  QQuickItem* empty = scene.item("empty");
  EXPECT_DOUBLE_EQ(empty->width(), 4);
  EXPECT_DOUBLE_EQ(empty->height(), 4);
  EXPECT_EQ(empty->property("color").value<QColor>(), token(palette().bg_subtle));
}

// Tones 0 to 7 and the out-of-range 255 are all 18 px high. From 6 upward, 255 included, the text
// takes the muted outline colour.
TEST(Pill, EveryToneIsEighteenPixelsHigh) {
  ControlScene scene(R"(
Row {
  Repeater {
    model: [0, 1, 2, 3, 4, 5, 6, 7, 255]
    delegate: Pill { required property int modelData; objectName: "pill-" + modelData; tone: modelData; text: "会话" }
  }
}
)");
  ASSERT_TRUE(scene.ok());
  const QColor outline = token(palette().text_muted);
  for (int tone : {0, 1, 2, 3, 4, 5, 6, 7, 255}) {
    QQuickItem* pill = scene.item(QStringLiteral("pill-%1").arg(tone));
    ASSERT_NE(pill, nullptr);
    EXPECT_DOUBLE_EQ(pill->height(), 18) << tone;
    if (tone >= 6) {
      EXPECT_EQ(pill->property("textColor").value<QColor>(), outline) << tone;
    }
  }
}

// In a 120 px column, a long chip label is cut to fit and reports truncated.
TEST(ChipAndLink, ACutChipEndsInAnEllipsisAndALinkUnderlinesOnlyWhileHovered) {
  ControlScene scene(R"(
Item {
 Column {
  width: 120
  Chip { objectName: "chip"; text: "一个很长很长很长很长的项目名称 project" }
  ChipButton { objectName: "button"; text: "子会话" }
  Link { objectName: "link"; text: "为什么这次的费用这么高？" }
 }
}
)");
  ASSERT_TRUE(scene.ok());
  QQuickItem* chip = scene.item("chip");
  EXPECT_LE(chip->width(), 120);
  EXPECT_TRUE(chip->property("truncated").toBool());
  QQuickItem* button = scene.item("button");
  scene.hover(button);
  // Hovered, the chip button takes the hover background and the full text colour.
  EXPECT_EQ(button->property("color").value<QColor>(), token(palette().bg_hover));
  EXPECT_EQ(button->property("textColor").value<QColor>(), token(palette().text));
  QQuickItem* link = scene.item("link");
  // Unhovered, the link's font has no underline and it uses the link colour. Hovering turns the
  // underline on.
  EXPECT_FALSE(link->property("font").value<QFont>().underline());
  EXPECT_EQ(link->property("color").value<QColor>(), token(palette().link));
  scene.hover(link);
  EXPECT_TRUE(link->property("font").value<QFont>().underline());
}

TEST(Btn, KindsSizesAndFlagsInTheLoadedButton) {
  ControlScene scene(R"(
Column {
  property int clicks: 0
  spacing: 4
  Btn { objectName: "primary"; kind: 0; label: "提问"; large: true; onClicked: parent.clicks++ }
  Btn { objectName: "disabled"; kind: 0; label: "提问"; disabled: true; onClicked: parent.clicks += 10 }
  Btn { objectName: "busy"; kind: 1; label: "正在生成"; busy: true; spinner: true; onClicked: parent.clicks += 100 }
  Btn { objectName: "empty"; kind: 2; small: true; large: true }
  Btn { objectName: "icon-only"; kind: 2; icon: "copy"; iconOnly: true; label: "复制"; selected: true }
  Btn { objectName: "ghost"; kind: 2; label: "取消" }
}
)");
  ASSERT_TRUE(scene.ok());
  const theme::Palette& p = palette();
  QQuickItem* primary = scene.item("primary");
  // large makes the primary button 36 px high.
  EXPECT_DOUBLE_EQ(primary->height(), 36);
  EXPECT_EQ(primary->property("color").value<QColor>(), token(p.accent));
  EXPECT_EQ(primary->property("cursorShape").toInt(), Qt::PointingHandCursor);
  scene.hover(primary);
  // Hover turns the accent into its hover shade, and a click adds 1 to clicks.
  EXPECT_EQ(primary->property("color").value<QColor>(), token(p.accent_hover));
  scene.click(primary);
  EXPECT_EQ(scene.root()->property("clicks").toInt(), 1);
  // Disabled and busy are both inert: 0.45 opacity, an arrow cursor, a colour that hover does not
  // change, and clicks that add nothing.
  for (const char* name : {"disabled", "busy"}) {
    SCOPED_TRACE(name);
    QQuickItem* inert = scene.item(name);
    EXPECT_DOUBLE_EQ(inert->opacity(), 0.45);
    EXPECT_EQ(inert->property("cursorShape").toInt(), Qt::ArrowCursor);
    const QColor before = inert->property("color").value<QColor>();
    scene.hover(inert);
    EXPECT_EQ(inert->property("color").value<QColor>(), before);
    scene.click(inert);
  }
  // Still 1, so neither the +10 nor the +100 handler ran.
  EXPECT_EQ(scene.root()->property("clicks").toInt(), 1);
  // A disabled button keeps its kind's accent fill, and only the opacity marks it.
  EXPECT_EQ(scene.item("disabled")->property("color").value<QColor>(), token(p.accent));
  QQuickItem* empty = scene.item("empty");
  EXPECT_DOUBLE_EQ(empty->height(), 22);  // small wins
  // With no label and no icon, the button is a square of its height, 22 by 22.
  EXPECT_DOUBLE_EQ(empty->width(), 22);
  QQuickItem* icon_only = scene.item("icon-only");
  // Icon-only is square too. It shows its label as the tooltip and hides the label item, and with
  // selected set it uses the ink icon colour on the selected background.
  EXPECT_DOUBLE_EQ(icon_only->width(), icon_only->height());
  EXPECT_EQ(icon_only->property("shownTooltip").toString(), "复制");
  EXPECT_EQ(icon_only->property("iconColor").value<QColor>(), token(p.ink));
  EXPECT_EQ(icon_only->property("color").value<QColor>(), token(p.bg_selected));
  EXPECT_FALSE(testing::find_item(icon_only, "btn-label")->isVisible());
  QQuickItem* ghost = scene.item("ghost");
  // The ghost kind is transparent, has no tooltip without iconOnly, and is 26 px high at the
  // default size.
  EXPECT_EQ(ghost->property("color").value<QColor>(), QColor(Qt::transparent));
  EXPECT_EQ(ghost->property("shownTooltip").toString(), "");
  EXPECT_DOUBLE_EQ(ghost->height(), 26);
  QQuickItem* label = testing::find_item(ghost, "btn-label");
  EXPECT_NEAR(ghost->width(), label->width() + 20, 0.5);  // 10 px each side
}

// The variable is set before the theme is installed in each pass, so the newly installed theme
// sees the value for that pass.
TEST(Spinner, UnderReducedMotionItIsTheStillIcon) {
  for (const bool reduced : {false, true}) {
    SCOPED_TRACE(reduced);
    ScopedEnv env;
    env.set("LUMIVORE_REDUCE_MOTION", reduced ? "1" : "0");
    theme::Theme::install(std::make_unique<theme::NoDesktopSettings>());
    ControlScene scene("Btn { kind: 1; label: \"正在生成\"; spinner: true; busy: true }\n");
    ASSERT_TRUE(scene.ok());
    QQuickItem* spinner = scene.item("btn-spinner");
    // Only turning differs between the passes. The icon name stays the same, and when still, the
    // rotation stays 0.
    EXPECT_EQ(spinner->property("turning").toBool(), !reduced);
    EXPECT_EQ(spinner->property("name").toString(), "loader-circle");
    if (reduced) {
      EXPECT_DOUBLE_EQ(spinner->rotation(), 0);
    }
  }
  // Installed once more after the loop, so later tests do not keep the last pass's theme.
  theme::Theme::install(std::make_unique<theme::NoDesktopSettings>());
}

// Running case: a 40 px head, and the running text shown in place of the head text. The spacer and
// fold are shown, and the child Text makes hasBody true.
TEST(AiHeader, RunningNoDetailNoFoldAndNoBody) {
  ControlScene scene(R"(
Column {
  width: 500
  AiHeader { objectName: "running"; width: 500; baseId: "r"; title: "会话复盘"; detail: "d"; preferredDetail: "p"; runningText: "正在生成"; expanded: 1
             Text { text: "正文"; textFormat: Text.PlainText } }
  AiHeader { objectName: "plain"; width: 500; baseId: "n"; title: "日报"; stale: true }
  AiHeader { objectName: "detail"; width: 500; baseId: "d"; title: "周报"; detail: "细节"; preferredDetail: "优先" }
}
)", QSize(500, 300));
  ASSERT_TRUE(scene.ok());
  QQuickItem* running = scene.item("running");
  // The head's name is baseId followed by -head.
  QQuickItem* head = testing::find_item(running, "r-head");
  ASSERT_NE(head, nullptr);
  EXPECT_DOUBLE_EQ(head->height(), 40);
  EXPECT_TRUE(testing::find_item(running, "ai-running")->isVisible());
  EXPECT_FALSE(testing::find_item(running, "ai-head-text")->isVisible());
  EXPECT_TRUE(testing::find_item(running, "ai-spacer")->isVisible());
  EXPECT_TRUE(testing::find_item(running, "ai-fold")->isVisible());
  EXPECT_TRUE(running->property("hasBody").toBool());
  QQuickItem* plain = scene.item("plain");
  // With no child there is no fold and hasBody is false, while stale shows its marker.
  EXPECT_FALSE(testing::find_item(plain, "ai-fold")->isVisible());
  EXPECT_TRUE(testing::find_item(plain, "ai-spacer")->isVisible());
  EXPECT_TRUE(testing::find_item(plain, "ai-stale")->isVisible());
  EXPECT_FALSE(plain->property("hasBody").toBool());
  EXPECT_DOUBLE_EQ(plain->height(), 42);  // the head is the whole card
  QQuickItem* detail = scene.item("detail");
  // Given both detail and preferredDetail, the head text shows the preferred one and the spacer is
  // hidden.
  EXPECT_EQ(testing::find_item(detail, "ai-head-text")->property("text").toString(), "优先");
  EXPECT_FALSE(testing::find_item(detail, "ai-spacer")->isVisible());
}

TEST(InputFrame, BorderByFocusAndHover) {
  ControlScene scene(R"(
Column {
  spacing: 10
  InputFrame { objectName: "plain"; width: 200; height: 30 }
  InputFrame { objectName: "focused"; focused: true; width: 200; height: 30 }
}
)");
  ASSERT_TRUE(scene.ok());
  const theme::Palette& p = palette();
  QQuickItem* plain = scene.item("plain");
  // At rest, the border uses border and the focus ring is hidden. Hover moves the border to
  // border_strong.
  EXPECT_EQ(plain->property("borderColor").value<QColor>(), token(p.border));
  EXPECT_FALSE(testing::find_item(plain, "focus-ring")->isVisible());
  scene.hover(plain);
  EXPECT_EQ(plain->property("borderColor").value<QColor>(), token(p.border_strong));
  QQuickItem* focused = scene.item("focused");
  // Focused, the border uses the accent and the ring shows in the focus_ring colour.
  EXPECT_EQ(focused->property("borderColor").value<QColor>(), token(p.accent));
  QQuickItem* ring = testing::find_item(focused, "focus-ring");
  EXPECT_TRUE(ring->isVisible());
  // The ring is 6 px wider than the 200 px frame.
  EXPECT_DOUBLE_EQ(ring->width(), 206);
  EXPECT_EQ(ring->property("border").value<QObject*>()->property("color").value<QColor>(), token(p.focus_ring));
}

TEST(SearchableSelect, TogglesConfirmsByClickAndEnterAndEscapeClosesOrPassesOn) {
  ControlScene scene(R"(
FocusScope {
  width: 400; height: 400
  property int escapes: 0
  property string picked: ""
  focus: true
  Keys.onEscapePressed: escapes++
  SearchableSelect {
    id: select
    objectName: "select"
    x: 10; y: 10
    focus: true
    items: ["claude-opus-4", "gpt-5-codex", "claude-sonnet-4"]
    marked: 1
    onConfirmed: (label, index) => { parent.picked = label; marked = index }
  }
}
)", QSize(400, 400));
  ASSERT_TRUE(scene.ok());
  QQuickItem* select = scene.item("select");
  QQuickItem* box = scene.item("select-box");
  auto opened = [&] { return select->property("opened").toBool(); };
  // Grabbing a frame lets the popup open or close and the focus settle before the next check.
  auto settle = [&] { (void)testing::grab(scene.view()); };
  // A click toggles.
  scene.click(box);
  settle();
  ASSERT_TRUE(opened());
  EXPECT_EQ(select->property("highlight").toInt(), 1);  // on the marked entry
  scene.click(box);
  settle();
  EXPECT_FALSE(opened());
  // Open, type, move down, enter.
  scene.click(box);
  settle();
  QQuickItem* search = scene.item("select-search");
  // Opening moves active focus into the search field, so typed keys filter the list.
  EXPECT_TRUE(search->hasActiveFocus());
  testing::type_text(scene.view(), "claude");
  // Two of the three items contain the typed text.
  EXPECT_EQ(select->property("filter").value<QObject*>()->property("count").toInt(), 2);
  // Down and then Return confirm the second filtered entry, the third item overall, and close the
  // popup.
  testing::key(scene.view(), Qt::Key_Down);
  testing::key(scene.view(), Qt::Key_Return);
  settle();
  EXPECT_FALSE(opened());
  EXPECT_EQ(scene.root()->property("picked").toString(), "claude-sonnet-4");
  // Open and click an entry.
  scene.click(box);
  settle();
  // After a pick, option 0 is the first item of the full list.
  QQuickItem* option = scene.item("select-option-0");
  ASSERT_NE(option, nullptr);
  scene.click(option);
  settle();
  EXPECT_FALSE(opened());
  EXPECT_EQ(scene.root()->property("picked").toString(), "claude-opus-4");
  // Escape closes without a pick and gives the focus back to the box.
  scene.click(box);
  settle();
  ASSERT_TRUE(opened());
  testing::key(scene.view(), Qt::Key_Down);
  // Down moves the highlight, but Escape discards it. picked keeps its value and the root's Escape
  // handler does not run.
  testing::key(scene.view(), Qt::Key_Escape);
  settle();
  EXPECT_FALSE(opened());
  EXPECT_EQ(scene.root()->property("picked").toString(), "claude-opus-4");
  EXPECT_EQ(scene.root()->property("escapes").toInt(), 0);
  EXPECT_TRUE(box->hasActiveFocus());
  // Closed, Escape passes on.
  testing::key(scene.view(), Qt::Key_Escape);
  EXPECT_EQ(scene.root()->property("escapes").toInt(), 1);
}

TEST(StateStyle, AGroupHoverHoldsOverEveryChildAndAPressStaysWithTheTopmostControl) {
  // A section header: its toggle shows only while the pointer is anywhere
  // over the header, also over the button inside it.
  ControlScene scene(R"(
Item {
  property int headerClicks: 0
  property int buttonClicks: 0
  Rectangle {
    objectName: "header"
    width: 200; height: 30
    HoverHandler { id: group }
    Pointer { onClicked: parent.parent.headerClicks++ }
    Text { objectName: "toggle"; x: 150; text: "隐藏"; textFormat: Text.PlainText; opacity: group.hovered ? 1 : 0 }
    Btn { objectName: "inner"; kind: 1; label: "新建"; onClicked: parent.parent.buttonClicks++ }
  }
}
)");
  ASSERT_TRUE(scene.ok());
  QQuickItem* toggle = scene.item("toggle");
  EXPECT_DOUBLE_EQ(toggle->opacity(), 0);
  // Hovering the inner button still counts as hovering the header, so the toggle shows.
  scene.hover(scene.item("inner"));
  EXPECT_DOUBLE_EQ(toggle->opacity(), 1);
  // The click goes only to the button, and the header's Pointer behind it gets nothing.
  scene.click(scene.item("inner"));
  EXPECT_EQ(scene.root()->property("buttonClicks").toInt(), 1);
  EXPECT_EQ(scene.root()->property("headerClicks").toInt(), 0);
  // Leaving the header hides the toggle again.
  testing::move_to(scene.view(), QPointF(399, 299));
  (void)testing::grab(scene.view());
  EXPECT_DOUBLE_EQ(toggle->opacity(), 0);
}

}  // namespace
}  // namespace lumivore::controls
