// The status item's icons: the embedded sprite sheet decoded for the tray
// and made into two whole sets of icons, black for light desktops and white
// for dark ones. The sheet is part of the program, so a sheet that breaks
// its rules is a build fault and stops the start.
#pragma once

#include <QByteArrayView>
#include <QIcon>
#include <QImage>

#include <span>
#include <vector>

#include "assets/sprite_frames.h"
#include "base/error.h"

namespace lumivore::tray {

// An 8-bit RGBA PNG of square frames side by side. Fails with "tray sprite
// png", "tray sprite must be RGBA" or "tray sprite size".
lumivore_core::Result<QImage> decode_tray_sheet(QByteArrayView png);

struct TrayIconSets {
  std::vector<QIcon> black;  // light desktops
  std::vector<QIcon> white;  // dark desktops

  const QIcon& icon(bool dark, std::size_t frame) const { return (dark ? white : black)[frame]; }
  std::size_t size() const { return black.size(); }
};

// The two sets as images, which any thread may make; pixmaps and icons
// belong to the UI thread.
struct TrayImageSets {
  std::vector<QImage> black;
  std::vector<QImage> white;
};

// Fails with "tray sprite frame" for a frame that is not side × side × 4
// bytes and "tray frame rgba" for one that makes no image.
lumivore_core::Result<TrayImageSets> tray_image_sets(std::span<const assets::SpriteFrame> frames);

// On the UI thread.
TrayIconSets tray_icons_from(const TrayImageSets& images);

// tray_image_sets, then tray_icons_from.
lumivore_core::Result<TrayIconSets> tray_icon_sets(std::span<const assets::SpriteFrame> frames);

// The embedded sheet decoded and cut into both sets of images, on any
// thread, so a start can do it beside its other work.
lumivore_core::Result<TrayImageSets> embedded_tray_images();

// All the steps over the embedded sheet.
lumivore_core::Result<TrayIconSets> embedded_tray_icons();

}  // namespace lumivore::tray
