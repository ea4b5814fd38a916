/*
 * Tests the tray sheet path from PNG bytes to icons: each malformed sheet and frame stops with its
 * own text, a frame keeps only its alpha under black or white, and the embedded sheet yields 27
 * icons per set whether its images are made here or on another thread.
 */
#include "tray/tray_sprite.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <future>
#include <string>
#include <vector>

namespace lumivore::tray {
namespace {

// Encodes an image as PNG in memory so the decode cases start from real files.
QByteArray png_of(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, "PNG"));
  return bytes;
}

QImage filled(int w, int h, QImage::Format format) {
  QImage image(w, h, format);
  // A half-transparent colour, so the ARGB sheets carry real alpha.
  image.fill(QColor(10, 20, 30, 128));
  return image;
}

TEST(TraySheet, MalformedSheetsStopWithTheirText) {
  struct Case {
    const char* name;
    QByteArray png;
    const char* want;  // empty: decodes
  };
  // The cut-off file keeps the 8-byte signature and the 25-byte IHDR chunk within its 40 bytes, so
  // its header would pass and the decode itself fails. The RGB, grey and 16-bit sheets do decode;
  // only the header bytes reject them.
  const Case cases[] = {
      {"not an image", QByteArray("jelly"), "tray sprite png"},
      {"a cut-off file", png_of(filled(88, 44, QImage::Format_ARGB32)).left(40), "tray sprite png"},
      {"rgb", png_of(filled(88, 44, QImage::Format_RGB32)), "tray sprite must be RGBA"},
      {"grey", png_of(filled(88, 44, QImage::Format_Grayscale8)), "tray sprite must be RGBA"},
      {"16-bit rgba", png_of(filled(88, 44, QImage::Format_RGBA64)), "tray sprite must be RGBA"},
      {"narrower than a frame", png_of(filled(30, 44, QImage::Format_ARGB32)), "tray sprite size"},
      {"not whole frames", png_of(filled(100, 44, QImage::Format_ARGB32)), "tray sprite size"},
      {"two frames", png_of(filled(88, 44, QImage::Format_ARGB32)), ""},
  };
  for (const Case& c : cases) {
    const auto sheet = decode_tray_sheet(c.png);
    // An empty want marks the one case that must decode.
    if (*c.want == '\0') {
      ASSERT_TRUE(sheet.has_value()) << c.name << ": " << sheet.error().to_string();
      EXPECT_EQ(sheet->size(), QSize(88, 44)) << c.name;
    } else {
      ASSERT_FALSE(sheet.has_value()) << c.name;
      EXPECT_EQ(sheet.error().to_string(), c.want) << c.name;
    }
  }
}

TEST(TraySheet, BadFramesStopWithTheirText) {
  struct Case {
    const char* name;
    std::vector<assets::SpriteFrame> frames;
    const char* want;
  };
  // A 2-pixel side needs 16 bytes, one more than given; a side of 0 with no bytes passes the size
  // check and fails when made into an image.
  const Case cases[] = {
      {"no frame", {}, "tray sprite frame"},
      {"bytes short of the side", {{2, std::vector<std::uint8_t>(15)}}, "tray sprite frame"},
      {"no pixel", {{0, {}}}, "tray frame rgba"},
  };
  for (const Case& c : cases) {
    const auto sets = tray_icon_sets(c.frames);
    ASSERT_FALSE(sets.has_value()) << c.name;
    EXPECT_EQ(sets.error().to_string(), c.want) << c.name;
  }
}

TEST(TraySheet, FramesBecomeBlackAndWhiteIconsWithTheirAlpha) {
  // Pixel (0,0) is bytes 0 to 3, opaque red; (1,0) is bytes 4 to 7 with alpha 90; (0,1) stays all
  // zero.
  assets::SpriteFrame frame{2, std::vector<std::uint8_t>(16, 0)};
  frame.rgba[0] = 200;  // colour is dropped, alpha kept
  frame.rgba[3] = 255;
  frame.rgba[7] = 90;
  const auto sets = tray_icon_sets(std::vector{frame, frame});
  ASSERT_TRUE(sets.has_value()) << sets.error().to_string();
  ASSERT_EQ(sets->size(), 2u);
  for (const bool dark : {false, true}) {
    // Converted to RGBA8888 so pixelColor compares plain 8-bit channels.
    const QImage image = sets->icon(dark, 1).pixmap(2, 2).toImage().convertToFormat(QImage::Format_RGBA8888);
    const int grey = dark ? 255 : 0;
    EXPECT_EQ(image.pixelColor(0, 0), QColor(grey, grey, grey, 255)) << dark;
    EXPECT_EQ(image.pixelColor(1, 0).alpha(), 90) << dark;
    EXPECT_EQ(image.pixelColor(0, 1).alpha(), 0) << dark;
  }
}

TEST(TraySheet, TheEmbeddedSheetGivesTwentySevenIconsASet) {
  const auto sets = embedded_tray_icons();
  ASSERT_TRUE(sets.has_value()) << sets.error().to_string();
  EXPECT_EQ(sets->black.size(), 27u);
  EXPECT_EQ(sets->white.size(), 27u);
  EXPECT_EQ(sets->icon(false, 0).availableSizes().value(0), QSize(44, 44));
}

// A start decodes the sheet on another thread; the UI thread makes the icons.
TEST(TraySheet, TheSheetDecodedOnAnotherThreadMakesTheSameIcons) {
  // std::launch::async runs the decode on a thread of its own, as a start would.
  auto images = std::async(std::launch::async, embedded_tray_images).get();
  ASSERT_TRUE(images.has_value()) << images.error().to_string();
  ASSERT_EQ(images->black.size(), 27u);
  ASSERT_EQ(images->white.size(), 27u);
  const TrayIconSets from_thread = tray_icons_from(*images);
  const auto here = embedded_tray_icons();
  ASSERT_TRUE(here.has_value());
  // The first, middle and last of the 27 frames.
  for (const std::size_t frame : {std::size_t{0}, std::size_t{13}, std::size_t{26}}) {
    for (const bool dark : {false, true}) {
      EXPECT_EQ(from_thread.icon(dark, frame).pixmap(44, 44).toImage(), here->icon(dark, frame).pixmap(44, 44).toImage())
          << frame << dark;
    }
  }
}

}  // namespace
}  // namespace lumivore::tray
