/*
 * Turns the embedded PNG sheet into tray icons in two stages: decoding, checking and per-frame
 * black and white template images, which need no UI thread, then conversion of those images to
 * pixmap icons on the UI thread. Every step returns a Result, and the first failure stops the
 * whole chain with its text, so no partial set is produced.
 */
#include "tray/tray_sprite.h"

#include <QBuffer>
#include <QImageReader>
#include <QPixmap>

#include "assets/embedded.h"
#include "assets/tray_template.h"

namespace lumivore::tray {

using lumivore_core::fail;

lumivore_core::Result<QImage> decode_tray_sheet(QByteArrayView png) {
  // QBuffer works on a QByteArray, so the view is copied first.
  QByteArray bytes = png.toByteArray();
  QBuffer buffer(&bytes);
  QImageReader reader(&buffer, "PNG");
  QImage sheet;
  if (!reader.read(&sheet) || sheet.isNull()) return fail("tray sprite png");
  // The decoder widens grey, palette and 16-bit images alike, so the
  // header says what the file holds: IHDR comes first, its bit depth at
  // byte 24 and its colour type (6, RGBA) at byte 25.
  if (png.size() < 26 || png[24] != 8 || png[25] != 6) return fail("tray sprite must be RGBA");
  // Frames are square and side by side: 88×44 holds two, 30×44 fails width < height, and 100×44
  // leaves 12 pixels over. The height test also keeps the modulo away from zero.
  if (sheet.height() <= 0 || sheet.width() < sheet.height() || sheet.width() % sheet.height() != 0) {
    return fail("tray sprite size");
  }
  return sheet;
}

lumivore_core::Result<TrayImageSets> tray_image_sets(std::span<const assets::SpriteFrame> frames) {
  TrayImageSets sets;
  sets.black.reserve(frames.size());
  sets.white.reserve(frames.size());
  for (const assets::SpriteFrame& frame : frames) {
    // The side is cast to size_t before multiplying. A side of 0 with no bytes passes here and
    // fails when made into an image below.
    if (frame.rgba.size() != static_cast<std::size_t>(frame.side) * frame.side * 4) return fail("tray sprite frame");
    const QByteArrayView bytes(frame.rgba.data(), static_cast<qsizetype>(frame.rgba.size()));
    auto black = assets::tray_template_image(bytes, 0);
    auto white = assets::tray_template_image(bytes, 255);
    if (!black || !white) return fail("tray frame rgba");
    sets.black.push_back(std::move(*black));
    sets.white.push_back(std::move(*white));
  }
  // Reached with an empty span: with no frame there is no icon to show.
  if (sets.black.empty()) return fail("tray sprite frame");
  return sets;
}

TrayIconSets tray_icons_from(const TrayImageSets& images) {
  TrayIconSets sets;
  sets.black.reserve(images.black.size());
  sets.white.reserve(images.white.size());
  for (const QImage& image : images.black) sets.black.emplace_back(QPixmap::fromImage(image));
  for (const QImage& image : images.white) sets.white.emplace_back(QPixmap::fromImage(image));
  return sets;
}

lumivore_core::Result<TrayIconSets> tray_icon_sets(std::span<const assets::SpriteFrame> frames) {
  auto images = tray_image_sets(frames);
  if (!images) return fail(std::move(images).error());
  return tray_icons_from(*images);
}

lumivore_core::Result<TrayImageSets> embedded_tray_images() {
  const auto png = assets::load_asset(QStringLiteral("sprites/jelly.png"));
  if (!png) return fail("tray sprite png");
  auto sheet = decode_tray_sheet(*png);
  if (!sheet) return fail(std::move(sheet).error());
  const auto frames = assets::cut_frames(*sheet);
  return tray_image_sets(frames);
}

lumivore_core::Result<TrayIconSets> embedded_tray_icons() {
  auto images = embedded_tray_images();
  if (!images) return fail(std::move(images).error());
  return tray_icons_from(*images);
}

}  // namespace lumivore::tray
