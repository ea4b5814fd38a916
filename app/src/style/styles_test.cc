/*
 * Tests the font faces and the shared style values. The UI family must resolve to the installed
 * face. The digits of every number style, and of the timeline's fonts, must share one advance. The
 * Styles getters must carry their constants' sizes and weights. Heading sizes must follow the
 * level, and both list converters must keep order and return empty output for empty input. The
 * font checks measure the faces actually resolved on the running machine.
 */
#include "style/styles.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetricsF>

#include "style/fonts.h"

namespace lumivore::style {
namespace {

TEST(Fonts, TheUiFamilyResolvesToTheInstalledFace) {
  // QFontInfo reports the family actually matched, so this fails if a fallback face is used in
  // place of the named one.
  EXPECT_EQ(QFontInfo(ui_font(14)).family(), QString::fromLatin1(kUiFamily));
}

TEST(Fonts, DigitsShareOneAdvanceAtEveryNumberSize) {
  for (const NumberStyle& style : {kNum11Medium, kNum12, kNum12Medium, kNum14Medium, kNum20Medium, kNum32Semibold}) {
    const QFontMetricsF metrics(number_style_font(style));
    const qreal zero = metrics.horizontalAdvance(QLatin1Char('0'));
    // Each digit from 1 to 9 is measured against the advance of 0.
    for (char digit = '1'; digit <= '9'; ++digit) {
      EXPECT_DOUBLE_EQ(metrics.horizontalAdvance(QLatin1Char(digit)), zero) << style.size << " px, " << digit;
    }
  }
}

// The timeline's texts by how it sets them: the hour axis, the tooltip's
// period and its medium token count. A clock text is as wide at every hour.
TEST(Fonts, TheTimelineFiguresAreTabular) {
  Styles styles;
  // The token count's font is num12 reweighted to medium, with no constant of its own, so it is
  // built here and checked with the others.
  QFont tokens = styles.num12();
  tokens.setWeight(QFont::Medium);
  for (const QFont& font : {styles.num11_medium(), styles.num12(), tokens}) {
    const QFontMetricsF metrics(font);
    const qreal zero = metrics.horizontalAdvance(QLatin1Char('0'));
    for (char digit = '1'; digit <= '9'; ++digit) {
      EXPECT_DOUBLE_EQ(metrics.horizontalAdvance(QLatin1Char(digit)), zero) << font.pixelSize() << " px, " << digit;
    }
    // Both strings are five characters with the colon in the same place. Measuring them whole also
    // covers spacing between glyph pairs, which per-digit advances alone do not.
    EXPECT_DOUBLE_EQ(metrics.horizontalAdvance(QStringLiteral("00:00")), metrics.horizontalAdvance(QStringLiteral("18:47")));
  }
}

TEST(Styles, NumberStylesCarryTheirSizesAndWeights) {
  Styles styles;
  struct Case {
    QFont font;
    int size, weight;
  };
  for (const Case& c : {Case{styles.num11_medium(), 11, 500}, Case{styles.num12(), 12, 400}, Case{styles.num12_medium(), 12, 500},
                        Case{styles.num14_medium(), 14, 500},
                        Case{styles.num20_medium(), 20, 500}, Case{styles.num32_semibold(), 32, 600}}) {
    // The styles set their size in pixels, so pixelSize, not pointSize, carries it.
    EXPECT_EQ(c.font.pixelSize(), c.size);
    EXPECT_EQ(c.font.weight(), c.weight);
  }
  EXPECT_EQ(styles.num12_line_height(), 17);
  EXPECT_EQ(styles.num32_semibold_line_height(), 38);
}

TEST(Styles, HeadingSizeByLevel) {
  // Level 0 checks that a level below the range falls back to 14, like 4 and 6 above it.
  const std::pair<int, int> cases[] = {{1, 15}, {2, 15}, {3, 15}, {4, 14}, {6, 14}, {0, 14}};
  for (const auto& [level, size] : cases) EXPECT_EQ(heading_size(level), size) << level;
}

TEST(Styles, SegmentedOptionsKeepOrderAndNoOptionsGiveNone) {
  EXPECT_TRUE(segmented_options({}).empty());
  const auto options = segmented_options({{2, "日"}, {7, "周"}});
  // Values and labels come out paired and in the input order.
  EXPECT_EQ(options, (std::vector<SegmentedOption>{{2, "日"}, {7, "周"}}));
}

TEST(Styles, HighlightRangesPairEveryHitWithTheFormat) {
  QTextCharFormat format;
  format.setBackground(Qt::yellow);
  EXPECT_TRUE(highlight_ranges({}, format).isEmpty());
  const auto ranges = highlight_ranges({{0, 3}, {7, 2}}, format);
  ASSERT_EQ(ranges.size(), 2);
  // The second range is checked so that a per-hit start and length are shown, not just the first
  // hit.
  EXPECT_EQ(ranges[1].start, 7);
  EXPECT_EQ(ranges[1].length, 2);
  EXPECT_EQ(ranges[1].format.background().color(), QColor(Qt::yellow));
}

}  // namespace
}  // namespace lumivore::style
