#include "testing/shot.h"

#include <stdlib.h>

#include <string>

#include "jobs/pending.h"
#include "testing/harness.h"

namespace lumivore::testing {

lumivore_core::Result<std::filesystem::path> render_view(const ViewEntry& entry, bool dark,
                                                         const std::filesystem::path& data_dir,
                                                         const std::filesystem::path& out_dir) {
  const std::string mode = dark ? "dark" : "light";
  const std::string what = std::string(entry.name) + " (" + mode + ")";
  // The theme reads the appearance when its engine makes it.
  setenv("LUMIVORE_APPEARANCE", mode.c_str(), 1);
  MessageGuard guard;
  std::unique_ptr<QObject> model;
  QVariantMap properties;
  if (entry.make_model) {
    model = entry.make_model(data_dir);
    properties.insert(QStringLiteral("model"), QVariant::fromValue(model.get()));
  }
  auto view = load_view(entry.url(), properties, entry.size);
  if (!view) return lumivore_core::fail(std::move(view).error().context(what));
  if (!jobs::wait_until_idle()) return lumivore_core::fail(what + ": jobs still running after 10 s");
  const QImage image = grab(**view);
  if (!guard.messages().isEmpty()) {
    return lumivore_core::fail(what + ": " + guard.messages().join("; ").toStdString());
  }
  std::error_code ec;
  std::filesystem::create_directories(out_dir, ec);
  const std::filesystem::path path = out_dir / (std::string(entry.name) + "-" + mode + ".png");
  if (!image.save(QString::fromStdString(path.string()), "PNG")) return lumivore_core::fail("write " + path.string());
  return path;
}

}  // namespace lumivore::testing
