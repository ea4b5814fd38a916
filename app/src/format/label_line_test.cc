/*
 * Checks the shaped label's single line, its one full-length colour format and its font, then the
 * empty text.
 */
#include "format/label_line.h"

#include <gtest/gtest.h>

#include <QTextLine>

namespace lumivore::ui {
namespace {

TEST(ShapeLabelLine, OneLineOneFormat) {
  QFont font;
  font.setPixelSize(12);
  const QString text = QStringLiteral("1.25 万 tokens across a long axis label that never wraps");
  const auto layout = shape_label_line(text, font, QColor(0x12, 0x34, 0x56));
  ASSERT_EQ(layout->lineCount(), 1);
  EXPECT_EQ(layout->lineAt(0).textLength(), text.size());
  // A natural width above 100 px at a 12 px font shows the text was really laid out, not just
  // counted.
  EXPECT_GT(layout->lineAt(0).naturalTextWidth(), 100);
  ASSERT_EQ(layout->formats().size(), 1);
  EXPECT_EQ(layout->formats()[0].start, 0);
  EXPECT_EQ(layout->formats()[0].length, text.size());
  EXPECT_EQ(layout->formats()[0].format.foreground().color(), QColor(0x12, 0x34, 0x56));
  EXPECT_EQ(layout->font().pixelSize(), 12);
}

TEST(ShapeLabelLine, EmptyTextIsAnEmptyLine) {
  const auto layout = shape_label_line(QString(), QFont(), Qt::black);
  // An empty text may give no line or one line. Both are accepted, and a line that exists must
  // have zero length and zero width.
  ASSERT_LE(layout->lineCount(), 1);
  if (layout->lineCount() == 1) {
    EXPECT_EQ(layout->lineAt(0).textLength(), 0);
    EXPECT_EQ(layout->lineAt(0).naturalTextWidth(), 0);
  }
}

}  // namespace
}  // namespace lumivore::ui
