#include "testing/gallery_controls_model.h"

#include "index/reader.h"
#include "jobs/run_job.h"

namespace lumivore::testing {
namespace {

constexpr int kAtLeast = 6;

struct Texts {
  QStringList titles;
  QStringList agents;
  QStringList projects;
};

// Fills a list up to six with "{stand-in} {n}".
QStringList padded(QStringList list, const QString& stand_in) {
  for (int n = static_cast<int>(list.size()) + 1; list.size() < kAtLeast; ++n) list.append(stand_in.arg(n));
  return list;
}

Texts read_texts(const std::filesystem::path& index_path) {
  Texts texts;
  auto db = lumivore_core::index::Reader::open(index_path);
  if (!db) return texts;
  auto sessions = db->sessions({.limit = 12});
  if (!sessions) return texts;
  for (const auto& session : *sessions) {
    // Titles are whitespace-simplified, kept only once each, and skipped when they end up empty;
    // projects are deduplicated the same way.
    const QString title = QString::fromStdString(session.title).simplified();
    if (!title.isEmpty() && !texts.titles.contains(title)) texts.titles.append(title);
    const QString agent = QString::fromUtf8(session.agent.display_name().data(),
                                            static_cast<qsizetype>(session.agent.display_name().size()));
    // Agent names are deduplicated but not checked for emptiness.
    if (!texts.agents.contains(agent)) texts.agents.append(agent);
    const QString project = QString::fromStdString(session.project);
    if (!project.isEmpty() && !texts.projects.contains(project)) texts.projects.append(project);
  }
  return texts;
}

}  // namespace

GalleryControlsModel::GalleryControlsModel(const std::filesystem::path& data_dir, QObject* parent)
    : QObject(parent),
      titles_(padded({}, QStringLiteral("会话 %1"))),
      agents_(padded({}, QStringLiteral("Agent %1"))),
      projects_(padded({}, QStringLiteral("project-%1"))) {
  const std::filesystem::path index_path = data_dir / "index.db";
  if (!std::filesystem::exists(index_path)) return;
  jobs::run_job(
      this, [index_path] { return read_texts(index_path); },
      [this](lumivore_core::Result<Texts> texts) {
        if (!texts) return;
        titles_ = padded(texts->titles, QStringLiteral("会话 %1"));
        agents_ = padded(texts->agents, QStringLiteral("Agent %1"));
        projects_ = padded(texts->projects, QStringLiteral("project-%1"));
        Q_EMIT changed();
      });
}

}  // namespace lumivore::testing
