// The settings page and the first-run guide over the demo data directory,
// for the screenshot tool and the load test: a Store with its own query
// thread, the page's and the guide's view models, and a quota snapshot
// read once so the preview shows its pills. Not part of the application.
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <filesystem>
#include <memory>
#include <thread>

#include "guide/onboarding.h"
#include "settings/settings_view.h"
#include "shell/store.h"

namespace lumivore::testing {

class SettingsSamples : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the view catalogue")
  Q_PROPERTY(lumivore::settings_view::SettingsView* page READ page CONSTANT)
  Q_PROPERTY(lumivore::onboarding::OnboardingView* guide READ guide CONSTANT)

 public:
  // `variant` picks the state shown: the guide's page (0..3), or for the
  // settings page whether the AI section is open and an error shows.
  SettingsSamples(const std::filesystem::path& data_dir, int variant);
  ~SettingsSamples() override;

  settings_view::SettingsView* page() const { return page_.get(); }
  onboarding::OnboardingView* guide() const { return guide_.get(); }

  static std::unique_ptr<QObject> make(const std::filesystem::path& data_dir, int variant);

 private:
  struct Back;
  std::unique_ptr<Back> back_;
  std::unique_ptr<settings_view::SettingsView> page_;
  std::unique_ptr<onboarding::OnboardingView> guide_;
};

}  // namespace lumivore::testing
