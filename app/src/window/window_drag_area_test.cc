/*
 * Sends real mouse input through a shown window that holds two bands, one at the top and one 100
 * pixels lower. Their window requests are recorded instead of carried out. Each test checks
 * drag_pending() and the recorded calls, and TearDown fails if guard_ collected any messages
 * during the test.
 */
#include "window/window_drag_area.h"

#include <gtest/gtest.h>

#include <QQuickWindow>
#include <QTest>

#include <string>
#include <vector>

#include "testing/harness.h"

namespace lumivore::window {
namespace {

// Records what the band asks of the window instead of moving it.
class RecordingBand : public WindowDragArea {
 public:
  using WindowDragArea::WindowDragArea;
  std::vector<std::string> calls;

 protected:
  void start_window_move() override { calls.push_back("move"); }
  void toggle_maximised() override { calls.push_back("maximise"); }
};

class WindowDragAreaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_.resize(400, 200);
    first_.setParentItem(window_.contentItem());
    first_.setSize(QSizeF(400, 40));
    second_.setParentItem(window_.contentItem());
    second_.setY(100);
    second_.setSize(QSizeF(400, 40));
    window_.show();
    // Waits until the window is exposed so the input the tests send reaches the bands.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
  }
  void TearDown() override { EXPECT_TRUE(guard_.messages().isEmpty()) << guard_.messages().join("\n").toStdString(); }

  QQuickWindow window_;
  RecordingBand first_;
  RecordingBand second_;
  testing::MessageGuard guard_;
};

using Calls = std::vector<std::string>;

TEST_F(WindowDragAreaTest, PressAndReleaseDoNothingAndALaterMoveNeither) {
  testing::press(window_, {20, 20});
  testing::release(window_, {20, 20});
  // The release has already disarmed the band, so a move with no button held records nothing.
  testing::move_to(window_, {30, 20});
  EXPECT_EQ(first_.calls, Calls{});
  EXPECT_FALSE(first_.drag_pending());
}

TEST_F(WindowDragAreaTest, PressThenMovesStartOneSystemMove) {
  testing::press(window_, {20, 20});
  EXPECT_TRUE(first_.drag_pending());
  testing::move_to(window_, {30, 22});
  testing::move_to(window_, {40, 24});
  testing::release(window_, {40, 24});
  EXPECT_EQ(first_.calls, Calls{"move"});
}

TEST_F(WindowDragAreaTest, DoubleClickTogglesMaximisedOnceAndNoMoveFollows) {
  // The double click's second press clears the flag, so the move that follows records no "move".
  testing::double_click(window_, {20, 20});
  EXPECT_FALSE(first_.drag_pending());
  testing::move_to(window_, {30, 20});
  EXPECT_EQ(first_.calls, Calls{"maximise"});
}

TEST_F(WindowDragAreaTest, ALostGrabClearsTheFlag) {
  testing::press(window_, {20, 20});
  ASSERT_TRUE(first_.drag_pending());
  // Taking the grab away triggers mouseUngrabEvent, which clears the flag even though no release
  // arrived.
  first_.ungrabMouse();
  EXPECT_FALSE(first_.drag_pending());
  testing::move_to(window_, {30, 20});
  EXPECT_EQ(first_.calls, Calls{});
}

TEST_F(WindowDragAreaTest, EachBandKeepsItsOwnFlag) {
  testing::press(window_, {20, 20});
  EXPECT_TRUE(first_.drag_pending());
  EXPECT_FALSE(second_.drag_pending());
  testing::release(window_, {20, 20});
  // y 120 falls within the second band, which spans 100 to 140, so only that band is armed.
  testing::press(window_, {20, 120});
  EXPECT_FALSE(first_.drag_pending());
  EXPECT_TRUE(second_.drag_pending());
  testing::release(window_, {20, 120});
  EXPECT_EQ(first_.calls, Calls{});
  EXPECT_EQ(second_.calls, Calls{});
}

}  // namespace
}  // namespace lumivore::window
