#include "testing/view_catalogue.h"

#include <array>
#include <cctype>

#include "testing/ai_samples.h"
#include "testing/ask_samples.h"
#include "testing/gallery_controls_model.h"
#include "testing/gallery_markdown.h"
#include "testing/card_samples.h"
#include "testing/context_samples.h"
#include "testing/dashboard_demo.h"
#include "testing/detail_samples.h"
#include "testing/gallery_charts.h"
#include "testing/drag_ghost_samples.h"
#include "testing/gallery_model.h"
#include "testing/tray_picture.h"
#include "testing/journal_sample.h"
#include "testing/overview_sample.h"
#include "testing/settings_samples.h"
#include "testing/workbench_sample.h"

namespace lumivore::testing {

QUrl ViewEntry::url() const {
  return QUrl(QStringLiteral("qrc:/qt/qml/Lumivore/") + QString::fromUtf8(qml.data(), qml.size()));
}

std::span<const ViewEntry> view_catalogue() {
  static const std::array entries{
      ViewEntry{"tokens", "Testing/TokenSheet.qml", QSize(1280, 1800), {}},
      // The four sections below, one above the other.
      ViewEntry{"gallery", "Testing/Gallery.qml", QSize(1280, 4280),
                [](const std::filesystem::path& data_dir) { return std::make_unique<GalleryModel>(data_dir); }},
      ViewEntry{"gallery-controls", "Testing/gallery/GalleryControls.qml", QSize(1280, 1240),
                [](const std::filesystem::path& data) { return std::make_unique<GalleryControlsModel>(data); }},
      ViewEntry{"gallery-markdown", "Testing/gallery/GalleryMarkdown.qml", QSize(1200, 840),
                GalleryMarkdownModel::make},
      ViewEntry{"gallery-cards", "Testing/gallery/GalleryCards.qml", QSize(1280, 1300),
                [](const std::filesystem::path& data_dir) { return std::make_unique<CardSamples>(data_dir); }},
      ViewEntry{"gallery-charts", "Testing/gallery/GalleryCharts.qml", QSize(1280, 900), &GalleryChartsModel::make},
      ViewEntry{"main-window", "Testing/MainWindowSheet.qml", QSize(1280, 820), {}},
      ViewEntry{"tray", "", QSize(), {}, render_tray_picture},
      // The plain tooltip, open, short and wrapped.
      ViewEntry{"tooltips", "Testing/TooltipSheet.qml", QSize(480, 240), {}},
      ViewEntry{"drag-ghost", "Testing/DragGhostSheet.qml", QSize(320, 600), &DragGhostSamples::make},
      // The page as the detail pane of a 1480 px window holds it.
      ViewEntry{"overview", "overview/OverviewPage.qml", QSize(920, 1700),
                [](const std::filesystem::path& data) { return make_overview_sample(data, OverviewSample::AllTime); }},
      ViewEntry{"overview-7", "overview/OverviewPage.qml", QSize(920, 1700),
                [](const std::filesystem::path& data) { return make_overview_sample(data, OverviewSample::LastWeek); }},
      ViewEntry{"overview-empty", "overview/OverviewPage.qml", QSize(920, 400),
                [](const std::filesystem::path& data) { return make_overview_sample(data, OverviewSample::Empty); }},
      // The page beside the sidebar of a 1480 px window.
      ViewEntry{"journal", "journal/JournalPage.qml", QSize(1260, 2600),
                [](const std::filesystem::path& data) { return make_journal_sample(data, JournalSample::Day); }},
      // Narrow: the tiles in two rows, the timeline by 6 hours, one badge.
      ViewEntry{"journal-narrow", "journal/JournalPage.qml", QSize(820, 2800),
                [](const std::filesystem::path& data) { return make_journal_sample(data, JournalSample::Day); }},
      ViewEntry{"journal-pending", "journal/JournalPage.qml", QSize(1260, 500),
                [](const std::filesystem::path& data) { return make_journal_sample(data, JournalSample::Pending); }},
      ViewEntry{"journal-week", "journal/JournalPage.qml", QSize(1260, 1400),
                [](const std::filesystem::path& data) { return make_journal_sample(data, JournalSample::Week); }},
      ViewEntry{"journal-empty", "journal/JournalPage.qml", QSize(1260, 600),
                [](const std::filesystem::path& data) { return make_journal_sample(data, JournalSample::Empty); }},
      // A day without a report: its report being written (the run is held
      // while the page shows), then failed.
      ViewEntry{"journal-report-running", "journal/JournalPage.qml", QSize(1260, 1000),
                [](const std::filesystem::path& data) { return make_journal_sample(data, JournalSample::ReportRunning); },
                {}, 1},
      ViewEntry{"journal-report-failed", "journal/JournalPage.qml", QSize(1260, 1000),
                [](const std::filesystem::path& data) { return make_journal_sample(data, JournalSample::ReportFailed); }},
      // The page as it stands beside the sidebar.
      ViewEntry{"dashboard", "dashboard/Dashboard.qml", QSize(1060, 1260),
                [](const std::filesystem::path& data) { return dashboard_demo(data); }},
      ViewEntry{"dashboard-quota-today", "dashboard/Dashboard.qml", QSize(1060, 1260),
                [](const std::filesystem::path& data) { return dashboard_demo(data, 0); }},
      ViewEntry{"dashboard-quota-week", "dashboard/Dashboard.qml", QSize(1060, 1260),
                [](const std::filesystem::path& data) { return dashboard_demo(data, 1); }},
      // The settings page with sources and the missing list open, then the
      // AI section set and the page with an error line.
      ViewEntry{"settings", "Testing/SettingsSheet.qml", QSize(1060, 1760),
                [](const std::filesystem::path& d) { return SettingsSamples::make(d, 10); }},
      ViewEntry{"settings-ai", "Testing/SettingsSheet.qml", QSize(1060, 1760),
                [](const std::filesystem::path& d) { return SettingsSamples::make(d, 11); }},
      ViewEntry{"settings-error", "Testing/SettingsSheet.qml", QSize(1060, 900),
                [](const std::filesystem::path& d) { return SettingsSamples::make(d, 12); }},
      // The guide's four pages: the quota page with Claude's consent, the AI
      // page with a tested choice, and the AI page with the no-agent help.
      ViewEntry{"guide", "Testing/GuideSheet.qml", QSize(1060, 720),
                [](const std::filesystem::path& d) { return SettingsSamples::make(d, 0); }},
      ViewEntry{"guide-quota", "Testing/GuideSheet.qml", QSize(1060, 720),
                [](const std::filesystem::path& d) { return SettingsSamples::make(d, 1); }},
      ViewEntry{"guide-ai", "Testing/GuideSheet.qml", QSize(1060, 720),
                [](const std::filesystem::path& d) { return SettingsSamples::make(d, 2); }},
      ViewEntry{"guide-done", "Testing/GuideSheet.qml", QSize(1060, 720),
                [](const std::filesystem::path& d) { return SettingsSamples::make(d, 3); }},
      ViewEntry{"guide-ai-none", "Testing/GuideSheet.qml", QSize(1060, 720),
                [](const std::filesystem::path& d) { return SettingsSamples::make(d, 4); }},
      ViewEntry{"ai-setup", "Testing/AiSetupSheet.qml", QSize(1240, 960), &AiSamples::make},
      ViewEntry{"ai-form", "Testing/AiFormSheet.qml", QSize(480, 220), &AiSamples::make},
      // The workbench over the demo index: the sessions page with the
      // sidebar, the sidebar, the list pane, a search with hits, one
      // without, and the first scan with nothing listed yet.
      ViewEntry{"workbench", "Testing/WorkbenchSheet.qml", QSize(1280, 820),
                [](const std::filesystem::path& d) { return WorkbenchSample::make(d, WorkbenchScene::List); }},
      ViewEntry{"sidebar", "Testing/SidebarSheet.qml", QSize(220, 820),
                [](const std::filesystem::path& d) { return WorkbenchSample::make(d, WorkbenchScene::List); }},
      ViewEntry{"list-pane", "Testing/ListPaneSheet.qml", QSize(340, 820),
                [](const std::filesystem::path& d) { return WorkbenchSample::make(d, WorkbenchScene::List); }},
      ViewEntry{"list-hits", "Testing/ListPaneSheet.qml", QSize(340, 820),
                [](const std::filesystem::path& d) { return WorkbenchSample::make(d, WorkbenchScene::Hits); }},
      ViewEntry{"list-no-hit", "Testing/ListPaneSheet.qml", QSize(340, 820),
                [](const std::filesystem::path& d) { return WorkbenchSample::make(d, WorkbenchScene::NoHits); }},
      ViewEntry{"list-first-scan", "Testing/WorkbenchSheet.qml", QSize(1280, 820),
                [](const std::filesystem::path& d) { return WorkbenchSample::make(d, WorkbenchScene::FirstScan); }},
      // The context tab's body at the detail pane's width: the session with
      // a compaction at the call before it, the longest one at its last
      // call, and a session without calls.
      ViewEntry{"context", "Testing/ContextSheet.qml", QSize(920, 1220),
                [](const std::filesystem::path& d) { return ContextSamples::make(d, ContextSampleKind::Compaction); }},
      ViewEntry{"context-long", "Testing/ContextSheet.qml", QSize(920, 1220),
                [](const std::filesystem::path& d) { return ContextSamples::make(d, ContextSampleKind::Longest); }},
      ViewEntry{"context-empty", "Testing/ContextSheet.qml", QSize(920, 400),
                [](const std::filesystem::path& d) { return ContextSamples::make(d, ContextSampleKind::Empty); }},
      // The detail pane as a 1,480 px window holds it (1,100 px when narrow).
      ViewEntry{"detail", "Testing/DetailSheet.qml", QSize(920, 900),
                [](const std::filesystem::path& d) { return DetailSamples::make(d, DetailSamples::Variant::Conversation); }},
      ViewEntry{"detail-narrow", "Testing/DetailSheet.qml", QSize(540, 900),
                [](const std::filesystem::path& d) { return DetailSamples::make(d, DetailSamples::Variant::Conversation); }},
      ViewEntry{"detail-review", "Testing/DetailSheet.qml", QSize(920, 900),
                [](const std::filesystem::path& d) { return DetailSamples::make(d, DetailSamples::Variant::Review); }},
      ViewEntry{"detail-empty", "Testing/DetailSheet.qml", QSize(920, 600),
                [](const std::filesystem::path& d) { return DetailSamples::make(d, DetailSamples::Variant::Empty); }},
      ViewEntry{"transcript-tools", "Testing/DetailSheet.qml", QSize(920, 1000),
                [](const std::filesystem::path& d) { return DetailSamples::make(d, DetailSamples::Variant::Tools); }},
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

std::string view_test_name(std::size_t index) {
  std::string name(view_catalogue()[index].name);
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

}  // namespace lumivore::testing
