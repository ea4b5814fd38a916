/*
 * Reads assets from the resource folder under kAssetRoot. Each picture lives in a function-local
 * LazyImage, so only the first caller decodes it and every later caller gets the same QImage.
 * decode counts every call in a process-wide atomic, which decoded_images reports.
 */
#include "assets/embedded.h"

#include <QDirIterator>
#include <QFile>

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <string_view>

#include "format/clock.h"
#include "model/agent.h"

namespace lumivore::assets {
namespace {

std::atomic<int> decodes{0};

QImage decode(const QString& path) {
  decodes.fetch_add(1, std::memory_order_relaxed);
  QImage image(QString::fromLatin1(kAssetRoot) + path, "PNG");
  // Q_ASSERT_X fires only in debug builds; otherwise a missing picture comes back null.
  Q_ASSERT_X(!image.isNull(), "decode", qPrintable(path));
  return image;
}

QString logo_path(lumivore_core::model::Agent agent) {
  const std::string_view id = agent.id();
  return QStringLiteral("images/logos/") + QString::fromLatin1(id.data(), id.size()) + QStringLiteral(".png");
}

// One picture, decoded by the first caller; concurrent first callers wait.
struct LazyImage {
  std::once_flag once;
  QImage image;

  const QImage& get(const QString& path) {
    // call_once makes concurrent first callers wait until the image is assigned.
    std::call_once(once, [&] { image = decode(path); });
    return image;
  }
};

}  // namespace

std::optional<QByteArray> load_asset(const QString& path) {
  QFile file(QString::fromLatin1(kAssetRoot) + path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return file.readAll();
}

QStringList asset_paths(const QString& prefix) {
  const QString root = QString::fromLatin1(kAssetRoot);
  QStringList paths;
  QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    // Strips the root so the paths match what load_asset takes.
    const QString path = it.next().mid(root.size());
    if (path.startsWith(prefix)) paths.append(path);
  }
  // Byte order, as the paths are compared as UTF-8.
  std::sort(paths.begin(), paths.end(), [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
  // std::unique drops only adjacent equals, so it depends on the sort before it.
  paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
  return paths;
}

const QImage& brand_image() {
  static LazyImage image;
  return image.get(QStringLiteral("images/brand.png"));
}

const QImage& agent_logo(int agent) {
  using lumivore_core::model::Agent;
  static std::array<LazyImage, Agent::kCount> logos;
  // A negative value becomes kCount, past the last agent, and so falls back like any other
  // out-of-range one. The tests check that -1 and 12 both give ordinal 0's logo.
  const auto chosen = Agent::from_ordinal(agent < 0 ? Agent::kCount : static_cast<std::size_t>(agent)).value_or(Agent::Claude);
  return logos[chosen.ordinal()].get(logo_path(chosen));
}

const QImage& illustration(int kind) {
  static std::array<LazyImage, 8> images;
  // Any kind outside 0 to 6 loads kind-7.png, so 9 and -1 share one slot.
  const int chosen = kind >= 0 && kind < 7 ? kind : 7;
  return images[static_cast<std::size_t>(chosen)].get(QStringLiteral("images/illustrations/kind-%1.png").arg(chosen));
}

int decoded_images() { return decodes.load(std::memory_order_relaxed); }

std::chrono::steady_clock::time_point animation_epoch() {
  // Through the application's clock, so a pinned clock gives every frame
  // the same phase.
  static const std::chrono::steady_clock::time_point epoch = lumivore::ui::steady_now();
  return epoch;
}

}  // namespace lumivore::assets
