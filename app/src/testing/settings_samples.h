// The settings page and the first-run guide over the demo data directory,
// for the screenshot tool and the load test: a Store with its own query
// thread, the page's and the guide's view models, and a quota snapshot
// read once so the preview shows its pills. Not part of the application.
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <filesystem>
#include <memory>

#include "guide/onboarding.h"
#include "settings/settings_view.h"
#include "shell/window_ai.h"
#include "store/store.h"
#include "testing/sample_store.h"

namespace lumivore::testing {

class SettingsSamples : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the view catalogue")
  Q_PROPERTY(lumivore::settings_view::SettingsView* page READ page CONSTANT)
  Q_PROPERTY(lumivore::onboarding::OnboardingView* guide READ guide CONSTANT)
  // Their AI forms, over an entity whose probe finds the sample agents.
  Q_PROPERTY(lumivore::shell::SettingsAi* pageAi READ page_ai CONSTANT)
  Q_PROPERTY(lumivore::shell::GuideAi* guideAi READ guide_ai CONSTANT)

 public:
  // `variant` picks the state shown: the guide's page (0..3; 4 the AI page
  // with no agent found), or for the settings page (10..12) whether the AI
  // section is set and an error shows.
  SettingsSamples(const std::filesystem::path& data_dir, int variant);
  ~SettingsSamples() override;

  settings_view::SettingsView* page() const { return page_.get(); }
  onboarding::OnboardingView* guide() const { return guide_.get(); }
  shell::SettingsAi* page_ai() const { return page_ ? shell::SettingsAi::of(*page_) : nullptr; }
  shell::GuideAi* guide_ai() const { return guide_ ? shell::GuideAi::of(*guide_) : nullptr; }

  static std::unique_ptr<QObject> make(const std::filesystem::path& data_dir, int variant);

 private:
  struct Back;
  std::unique_ptr<Back> back_;
  std::unique_ptr<settings_view::SettingsView> page_;
  std::unique_ptr<onboarding::OnboardingView> guide_;
};

}  // namespace lumivore::testing
