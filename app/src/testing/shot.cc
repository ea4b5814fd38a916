/*
 * Renders one catalogue entry in a chosen mode and writes it as a PNG. render_view sets
 * LUMIVORE_APPEARANCE and installs a fresh theme. It then either calls the entry's picture
 * function or loads its QML with an optional model, waits for jobs and grabs the window. Any
 * message the MessageGuard holds turns the result into a failure. save_picture names the file from
 * the entry and the mode.
 */
#include "testing/shot.h"

#include <stdlib.h>

#include <chrono>
#include <memory>
#include <string>

#include "jobs/pending.h"
#include "testing/harness.h"
#include "theme/theme.h"

namespace lumivore::testing {

namespace {

// For an entry named "tooltips" in dark mode this writes <out_dir>/tooltips-dark.png. A failure to
// create the directory is ignored and only shows up as the save's "write <path>" error.
lumivore_core::Result<std::filesystem::path> save_picture(const QImage& image, const ViewEntry& entry,
                                                          const std::string& mode,
                                                          const std::filesystem::path& out_dir) {
  std::error_code ec;
  std::filesystem::create_directories(out_dir, ec);
  const std::filesystem::path path = out_dir / (std::string(entry.name) + "-" + mode + ".png");
  if (!image.save(QString::fromStdString(path.string()), "PNG")) return lumivore_core::fail("write " + path.string());
  return path;
}

}  // namespace

lumivore_core::Result<std::filesystem::path> render_view(const ViewEntry& entry, bool dark,
                                                         const std::filesystem::path& data_dir,
                                                         const std::filesystem::path& out_dir) {
  const std::string mode = dark ? "dark" : "light";
  const std::string what = std::string(entry.name) + " (" + mode + ")";
  // A theme reads the appearance when it is made.
  setenv("LUMIVORE_APPEARANCE", mode.c_str(), 1);
  theme::Theme::install(std::make_unique<theme::NoDesktopSettings>());
  MessageGuard guard;
  if (entry.picture) {
    auto picture = entry.picture(data_dir, dark);
    if (!picture) return lumivore_core::fail(std::move(picture).error().context(what));
    if (!guard.messages().isEmpty()) {
      return lumivore_core::fail(what + ": " + guard.messages().join("; ").toStdString());
    }
    return save_picture(*picture, entry, mode, out_dir);
  }
  // The model is declared before the view, so it is destroyed after it and outlives the QML that
  // points at it.
  std::unique_ptr<QObject> model;
  QVariantMap properties;
  if (entry.make_model) {
    model = entry.make_model(data_dir);
    properties.insert(QStringLiteral("model"), QVariant::fromValue(model.get()));
  }
  auto view = load_view(entry.url(), properties, entry.size);
  if (!view) return lumivore_core::fail(std::move(view).error().context(what));
  // Waits at most 10 s for jobs to go idle, passing entry.held_jobs along, so the picture shows a
  // settled state.
  if (!jobs::wait_until_idle(std::chrono::seconds(10), entry.held_jobs)) return lumivore_core::fail(what + ": jobs still running after 10 s");
  const QImage image = grab(**view);
  // The messages are checked after the grab, so a warning raised while rendering fails the shot as
  // well as one raised while loading.
  if (!guard.messages().isEmpty()) {
    return lumivore_core::fail(what + ": " + guard.messages().join("; ").toStdString());
  }
  return save_picture(image, entry, mode, out_dir);
}

}  // namespace lumivore::testing
