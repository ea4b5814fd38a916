/*
 * Runs a table of frame lengths and greys through tray_template_image and checks the side, every
 * colour channel and every alpha against the input bytes.
 */
#include "assets/tray_template.h"

#include <gtest/gtest.h>

namespace lumivore::assets {
namespace {

TEST(TrayTemplate, EveryPixelTakesTheGreyAndKeepsItsAlpha) {
  struct Case {
    const char* name;
    int bytes;
    std::uint8_t grey;
    int side;  // 0: no frame
  };
  // 1296 bytes is 18 × 18 × 4; 1300 adds one pixel and still gives side 18; 3 bytes hold no whole
  // pixel.
  const Case cases[] = {
      {"an 18 × 18 frame in black", 1296, 0, 18},
      {"a grey frame", 1296, 128, 18},
      {"a frame a little larger than its square", 1300, 255, 18},
      {"one pixel", 4, 7, 1},
      {"three bytes", 3, 0, 0},
      {"nothing", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QByteArray frame(c.bytes, '\0');
    // The bytes vary from pixel to pixel, so an alpha read from the wrong offset would not match.
    for (int i = 0; i < c.bytes; ++i) frame[i] = static_cast<char>((i * 37 + 11) & 0xff);
    const std::optional<QImage> image = tray_template_image(frame, c.grey);
    if (c.side == 0) {
      EXPECT_FALSE(image.has_value());
      continue;
    }
    ASSERT_TRUE(image.has_value());
    ASSERT_EQ(image->size(), QSize(c.side, c.side));
    const QImage rgba = image->convertToFormat(QImage::Format_RGBA8888);
    for (int y = 0; y < c.side; ++y) {
      const uchar* row = rgba.constScanLine(y);
      for (int x = 0; x < c.side; ++x) {
        const int at = (y * c.side + x) * 4;
        ASSERT_EQ(row[x * 4 + 0], c.grey) << x << "," << y;
        ASSERT_EQ(row[x * 4 + 1], c.grey);
        ASSERT_EQ(row[x * 4 + 2], c.grey);
        // Byte 3 of the input pixel at (x, y) is its alpha.
        ASSERT_EQ(row[x * 4 + 3], static_cast<uchar>(frame[at + 3])) << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace lumivore::assets
