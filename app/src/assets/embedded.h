// The pictures the application carries in its resources: icons by path,
// the brand image, the twelve agent logos and the eight illustrations.
// Images are decoded on first use, once per process, thread-safely.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace lumivore::assets {

// The resource folder every asset path is relative to.
inline constexpr char kAssetRoot[] = ":/qt/qml/Lumivore/assets/";

// The bytes of an asset by path ("icons/download.svg"); none when missing.
std::optional<QByteArray> load_asset(const QString& path);

// Every asset path starting with `prefix`, sorted bytewise, no duplicates.
QStringList asset_paths(const QString& prefix);

// 256 × 256.
const QImage& brand_image();
// 128 × 128, by the agent's ordinal; any other value gives Claude's.
const QImage& agent_logo(int agent);
// 320 × 320; kinds 7 and above (and below 0) share the eighth.
const QImage& illustration(int kind);

// How many embedded pictures were decoded so far in this process: each at
// most once, however many views show it.
int decoded_images();

// The instant of the first call, from which pulsing marks measure time.
std::chrono::steady_clock::time_point animation_epoch();

}  // namespace lumivore::assets
