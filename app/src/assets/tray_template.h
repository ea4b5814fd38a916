// The status item's template frames: one sprite frame in a single grey,
// its transparency kept, as an image for the tray icon.
#pragma once

#include <QByteArrayView>
#include <QImage>

#include <cstdint>
#include <optional>

namespace lumivore::assets {

// `frame` is RGBA, 4 bytes a pixel, square; every whole pixel's red, green
// and blue become `grey`. The side is floor(√(bytes / 4)); none when that
// leaves no pixel.
std::optional<QImage> tray_template_image(QByteArrayView frame, std::uint8_t grey);

}  // namespace lumivore::assets
