/*
 * Tests the frame cutter and the tinted sprites, over the shipped sheet and over synthetic sheets
 * whose bytes encode where they came from, so a wrong offset, index or channel shows up as a wrong
 * value. The cache test reads the process-wide cache, so it compares counts against an earlier
 * reading, not against fixed numbers.
 */
#include "assets/tinted_sprite.h"

#include <gtest/gtest.h>

#include "assets/sprite_frames.h"

namespace lumivore::assets {
namespace {

// A sheet of `count` frames of `side` whose pixel (x, y) has alpha x + y
// and red = its frame number, so every byte says where it came from.
QImage synthetic_sheet(int side, int count) {
  QImage sheet(side * count, side, QImage::Format_RGBA8888);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side * count; ++x) {
      // Red is the frame number, and alpha is ten times the column within the frame plus the row:
      // with side 3, pixel (7, 2) is frame 2 with alpha 12. RGBA8888 is unpremultiplied, so these
      // bytes read back unchanged.
      sheet.setPixelColor(x, y, QColor(x / side, 7, 9, (x % side) * 10 + y));
    }
  }
  return sheet;
}

TEST(SpriteFrames, TheShippedSheetCutsIntoTwentySevenSquares) {
  // 1188 / 44 gives the 27 frames checked next.
  ASSERT_EQ(sprite_sheet().size(), QSize(1188, 44));
  const auto frames = cut_frames(sprite_sheet());
  ASSERT_EQ(frames.size(), 27u);
  for (const SpriteFrame& frame : frames) {
    EXPECT_EQ(frame.side, 44u);
    EXPECT_EQ(frame.rgba.size(), 44u * 44u * 4u);
  }
}

TEST(SpriteFrames, RowKOfFrameIComesFromItsOffsetInTheSheet) {
  const auto frames = cut_frames(synthetic_sheet(3, 4));
  ASSERT_EQ(frames.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    for (int k = 0; k < 3; ++k) {
      for (int x = 0; x < 3; ++x) {
        // Pixel (x, k) of frame i starts at byte (k × 3 + x) × 4 of that frame's own 3 × 3 buffer.
        const std::uint8_t* px = &frames[i].rgba[(static_cast<std::size_t>(k) * 3 + x) * 4];
        EXPECT_EQ(px[0], i);
        EXPECT_EQ(px[3], x * 10 + k);
      }
    }
  }
  // A width that is not a whole number of frames drops the rest.
  EXPECT_EQ(cut_frames(synthetic_sheet(3, 4).copy(0, 0, 11, 3)).size(), 3u);
}

TEST(TintedSprite, IndexWrapsAndOneFrameSheetsGiveFrameZero) {
  const QImage sheet = synthetic_sheet(4, 27);
  const QColor tint(10, 20, 30);
  // With 27 frames, index 30 wraps to 30 mod 27 = 3.
  const QImage wrapped = tinted_sprite_from(sheet, tint, 30, 4);
  const QImage third = tinted_sprite_from(sheet, tint, 3, 4);
  EXPECT_EQ(wrapped, third);
  const QImage single = synthetic_sheet(4, 1);
  EXPECT_EQ(tinted_sprite_from(single, tint, 5, 4), tinted_sprite_from(single, tint, 0, 4));
}

TEST(TintedSprite, KeepsAlphaAndTakesTheTint) {
  const QImage sheet = synthetic_sheet(4, 2);
  const QImage frame = tinted_sprite_from(sheet, QColor(200, 100, 50), 1, 4);
  ASSERT_EQ(frame.size(), QSize(4, 4));
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      const QRgb px = frame.pixel(x, y);
      EXPECT_EQ(qAlpha(px), x * 10 + y);
      // The sheet's own red (the frame number), green 7 and blue 9 are gone; only the tint's bytes
      // remain.
      EXPECT_EQ(qRed(px), 200);
      EXPECT_EQ(qGreen(px), 100);
      EXPECT_EQ(qBlue(px), 50);
    }
  }
}

TEST(TintedSprite, ColoursWithTheSameBytesShareOneCacheEntry) {
  const QImage sheet = synthetic_sheet(2, 2);
  (void)tinted_sprite_from(sheet, QColor::fromRgbF(0.5f, 0.25f, 1.0f), 0, 2);
  const std::size_t after_first = tinted_sprite_cache_size();
  // 0.5 × 255 = 127.5 rounds to 128 either way; 0.2502 × 255 still 64.
  (void)tinted_sprite_from(sheet, QColor::fromRgbF(0.5005f, 0.2502f, 1.0f), 1, 2);
  EXPECT_EQ(tinted_sprite_cache_size(), after_first);
  (void)tinted_sprite_from(sheet, QColor::fromRgbF(0.6f, 0.25f, 1.0f), 0, 2);
  // 0.6 × 255 = 153 is a different red byte, so a second entry appears.
  EXPECT_EQ(tinted_sprite_cache_size(), after_first + 1);
  // 0x80 is 128, 0x40 is 0.25 × 255 = 63.75 rounded to 64, and 0xff is 255.
  EXPECT_EQ(sprite_colour_key(QColor::fromRgbF(0.5f, 0.25f, 1.0f)), 0x8040ffu);
}

TEST(TintedSprite, NoFramesGiveAnEmptySquare) {
  // A null QImage has no width, so it cuts into no frames.
  const QImage empty = tinted_sprite_from(QImage(), Qt::red, 0, 14);
  EXPECT_EQ(empty.size(), QSize(14, 14));
  EXPECT_EQ(qAlpha(empty.pixel(7, 7)), 0);
}

TEST(TintedSprite, TheShippedSheetScalesToTheAskedSize) {
  EXPECT_EQ(tinted_sprite(QColor(0, 0, 0), 0, 14).size(), QSize(14, 14));
  // 44 matches the frame's width, so that frame comes back unscaled, while 14 is scaled down.
  EXPECT_EQ(tinted_sprite(QColor(0, 0, 0), 0, 44).size(), QSize(44, 44));
}

}  // namespace
}  // namespace lumivore::assets
