#include "testing/view_catalogue.h"

#include <array>

#include "testing/ai_samples.h"
#include "testing/ask_samples.h"
#include "testing/gallery_controls_model.h"
#include "testing/gallery_markdown.h"
#include "testing/card_samples.h"
#include "testing/dashboard_demo.h"
#include "testing/gallery_charts.h"
#include "testing/drag_ghost_samples.h"
#include "testing/gallery_model.h"
#include "testing/tray_picture.h"
#include "testing/overview_sample.h"
#include "testing/settings_samples.h"

namespace lumivore::testing {

QUrl ViewEntry::url() const {
  return QUrl(QStringLiteral("qrc:/qt/qml/Lumivore/") + QString::fromUtf8(qml.data(), qml.size()));
}

std::span<const ViewEntry> view_catalogue() {
  static const std::array entries{
      ViewEntry{"tokens", "testing/TokenSheet.qml", QSize(1280, 1800), {}},
      // The four sections below, one above the other.
      ViewEntry{"gallery", "controls/Gallery.qml", QSize(1280, 4280),
                [](const std::filesystem::path& data_dir) { return std::make_unique<GalleryModel>(data_dir); }},
      ViewEntry{"gallery-controls", "controls/gallery/GalleryControls.qml", QSize(1280, 1240),
                [](const std::filesystem::path& data) { return std::make_unique<GalleryControlsModel>(data); }},
      ViewEntry{"gallery-markdown", "controls/gallery/GalleryMarkdown.qml", QSize(1200, 840),
                GalleryMarkdownModel::make},
      ViewEntry{"gallery-cards", "controls/gallery/GalleryCards.qml", QSize(1280, 1300),
                [](const std::filesystem::path& data_dir) { return std::make_unique<CardSamples>(data_dir); }},
      ViewEntry{"gallery-charts", "controls/gallery/GalleryCharts.qml", QSize(1280, 900), &GalleryChartsModel::make},
      ViewEntry{"main-window", "testing/MainWindowSheet.qml", QSize(1280, 820), {}},
      ViewEntry{"tray", "", QSize(), {}, render_tray_picture},
      ViewEntry{"drag-ghost", "testing/DragGhostSheet.qml", QSize(320, 600), &DragGhostSamples::make},
      // The page as the detail pane of a 1480 px window holds it.
      ViewEntry{"overview", "overview/OverviewPage.qml", QSize(920, 1700),
                [](const std::filesystem::path& data) { return make_overview_sample(data, OverviewSample::AllTime); }},
      ViewEntry{"overview-7", "overview/OverviewPage.qml", QSize(920, 1700),
                [](const std::filesystem::path& data) { return make_overview_sample(data, OverviewSample::LastWeek); }},
      ViewEntry{"overview-empty", "overview/OverviewPage.qml", QSize(920, 400),
                [](const std::filesystem::path& data) { return make_overview_sample(data, OverviewSample::Empty); }},
      // The page as it stands beside the sidebar.
      ViewEntry{"dashboard", "dashboard/Dashboard.qml", QSize(1060, 1260),
                [](const std::filesystem::path& data) { return dashboard_demo(data); }},
      ViewEntry{"dashboard-quota-today", "dashboard/Dashboard.qml", QSize(1060, 1260),
                [](const std::filesystem::path& data) { return dashboard_demo(data, 0); }},
      ViewEntry{"dashboard-quota-week", "dashboard/Dashboard.qml", QSize(1060, 1260),
                [](const std::filesystem::path& data) { return dashboard_demo(data, 1); }},
      // The settings page with sources and the missing list open, then the
      // AI section set and the page with an error line.
      ViewEntry{"settings", "testing/SettingsSheet.qml", QSize(1060, 1760),
                [](const std::filesystem::path& d) { return SettingsSamples::make(d, 10); }},
      ViewEntry{"settings-ai", "testing/SettingsSheet.qml", QSize(1060, 1760),
                [](const std::filesystem::path& d) { return SettingsSamples::make(d, 11); }},
      ViewEntry{"settings-error", "testing/SettingsSheet.qml", QSize(1060, 900),
                [](const std::filesystem::path& d) { return SettingsSamples::make(d, 12); }},
      // The guide's four pages: the quota page with Claude's consent, the AI
      // page with the no-agent help.
      ViewEntry{"guide", "testing/GuideSheet.qml", QSize(1060, 720),
                [](const std::filesystem::path& d) { return SettingsSamples::make(d, 0); }},
      ViewEntry{"guide-quota", "testing/GuideSheet.qml", QSize(1060, 720),
                [](const std::filesystem::path& d) { return SettingsSamples::make(d, 1); }},
      ViewEntry{"guide-ai", "testing/GuideSheet.qml", QSize(1060, 720),
                [](const std::filesystem::path& d) { return SettingsSamples::make(d, 2); }},
      ViewEntry{"guide-done", "testing/GuideSheet.qml", QSize(1060, 720),
                [](const std::filesystem::path& d) { return SettingsSamples::make(d, 3); }},
      ViewEntry{"ai-setup", "testing/AiSetupSheet.qml", QSize(1240, 960), &AiSamples::make},
      ViewEntry{"ai-form", "testing/AiFormSheet.qml", QSize(480, 220), &AiSamples::make},
      // The ask page as it stands beside the sidebar.
      ViewEntry{"ask", "ask/AskPage.qml", QSize(1060, 1000),
                [](const std::filesystem::path& d) { return make_ask_sample(d, AskSample::Answered); }},
      ViewEntry{"ask-empty", "ask/AskPage.qml", QSize(1060, 620),
                [](const std::filesystem::path& d) { return make_ask_sample(d, AskSample::Empty); }},
      ViewEntry{"ask-unconfigured", "ask/AskPage.qml", QSize(1060, 620),
                [](const std::filesystem::path& d) { return make_ask_sample(d, AskSample::Unconfigured); }},
  };
  return entries;
}

const ViewEntry* find_view(std::string_view name) {
  for (const ViewEntry& entry : view_catalogue()) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

}  // namespace lumivore::testing
