/*
 * Turns the sprite sheet into per-colour icon frames: each frame keeps its own alpha, and every
 * pixel takes the tint's red, green and blue. Frames for one sheet and colour key are built once
 * under a process-wide mutex and then shared through a shared_ptr, so later calls with the same
 * pair only look them up. tinted_sprite_from picks a frame by wrapped index and scales it to the
 * asked size; tinted_sprite does the same over the shipped sheet.
 */
#include "assets/tinted_sprite.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "assets/sprite_frames.h"

namespace lumivore::assets {
namespace {

using Frames = std::vector<QImage>;

std::uint32_t channel_byte(float channel) {
  // std::round rounds halves away from zero, so 0.5 × 255 = 127.5 gives 128; out-of-range channels
  // clamp to 0 or 255.
  return static_cast<std::uint32_t>(std::clamp(std::round(channel * 255.0f), 0.0f, 255.0f));
}

// Frames in the tint, in the UI framework's byte order: blue, green, red,
// then the frame's alpha.
Frames tint_frames(const QImage& sheet, std::uint32_t key) {
  Frames out;
  for (const SpriteFrame& frame : cut_frames(sheet)) {
    const int side = static_cast<int>(frame.side);
    QImage image(side, side, QImage::Format_ARGB32);
    for (int y = 0; y < side; ++y) {
      auto* line = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
      for (int x = 0; x < side; ++x) {
        const std::uint32_t alpha = frame.rgba[(static_cast<std::size_t>(y) * side + x) * 4 + 3];
        // Format_ARGB32 stores each pixel as one unpremultiplied 0xAARRGGBB word, so the key's
        // 0xRRGGBB goes in whole and only the alpha varies from pixel to pixel.
        line[x] = (alpha << 24) | key;
      }
    }
    out.push_back(std::move(image));
  }
  return out;
}

struct Cache {
  std::mutex mutex;
  // Keyed by the sheet's identity too, so test sheets never mix with ours.
  std::map<std::pair<qint64, std::uint32_t>, std::shared_ptr<const Frames>> entries;
};

Cache& cache() {
  static Cache instance;
  return instance;
}

std::shared_ptr<const Frames> frames_for(const QImage& sheet, std::uint32_t key) {
  Cache& c = cache();
  std::lock_guard lock(c.mutex);
  // A new pair default-constructs a null slot here. The lock stays held while the slot is filled,
  // so two callers with the same pair build the frames only once.
  auto& slot = c.entries[{sheet.cacheKey(), key}];
  if (!slot) slot = std::make_shared<const Frames>(tint_frames(sheet, key));
  return slot;
}

}  // namespace

std::uint32_t sprite_colour_key(const QColor& colour) {
  const QColor rgb = colour.toRgb();
  return channel_byte(rgb.redF()) << 16 | channel_byte(rgb.greenF()) << 8 | channel_byte(rgb.blueF());
}

QImage tinted_sprite_from(const QImage& sheet, const QColor& colour, int index, int size) {
  const std::shared_ptr<const Frames> frames = frames_for(sheet, sprite_colour_key(colour));
  const int edge = std::max(size, 1);
  if (frames->empty()) {
    QImage empty(edge, edge, QImage::Format_ARGB32);
    empty.fill(Qt::transparent);
    return empty;
  }
  const int count = static_cast<int>(frames->size());
  // Negative indices wrap as well: -1 with 27 frames gives ((-1 % 27) + 27) % 27 = 26, and 30
  // gives 3.
  const int chosen = count >= 2 ? ((index % count) + count) % count : 0;
  const QImage& frame = (*frames)[static_cast<std::size_t>(chosen)];
  // A frame already at the asked width goes back as it is; any other width is scaled smoothly to
  // edge × edge.
  if (frame.width() == edge) return frame;
  return frame.scaled(edge, edge, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage tinted_sprite(const QColor& colour, int index, int size) {
  return tinted_sprite_from(sprite_sheet(), colour, index, size);
}

std::size_t tinted_sprite_cache_size() {
  Cache& c = cache();
  std::lock_guard lock(c.mutex);
  return c.entries.size();
}

}  // namespace lumivore::assets
